/*
 * Lays the scenes out at the given size and reports problems in two passes over the nodes. The
 * first reports widgets reaching off the screen and collects the interactable controls, each with
 * the node of its panel. The second compares those controls pairwise within a panel. Nothing is
 * drawn or changed in the scenes; problems is only appended to.
 */
#include "platform/engine/ui/layout_check.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/game_object.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/widgets.h"

namespace engine {
namespace {

// A button, or an on-screen control held by a finger (Press and Release).
bool interactable(const GameObject& go) {
    // A Button settles the answer alone; the operations of other components are not consulted.
    if (const auto* b = go.GetComponent<Button>()) return b->interactable && b->enabled();
    for (const auto& c : go.components())
        if (c->enabled() && c->classInfo().op("Press") && c->classInfo().op("Release")) return true;
    return false;
}

std::string rectText(const Rect& r) { return fmt::format("x {:.0f}..{:.0f}, y {:.0f}..{:.0f}", r.x0, r.x1, r.y0, r.y1); }

}  // namespace

void checkLayout(std::span<Scene* const> scenes, float width, float height, std::vector<std::string>& problems) {
    UiLayout layout;
    layout.build(scenes, width, height);
    const auto& nodes = layout.nodes();
    const Rect screen{0, 0, width, height};
    const std::string size = fmt::format("{:.0f} \u00d7 {:.0f}", width, height);

    struct Control {
        size_t node;
        int panel;
    };
    std::vector<Control> controls;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        // An empty rect covers nothing, such as a slider's fill at its minimum value.
        if (!isWidget(*n.object) || n.rect.width() <= 0 || n.rect.height() <= 0) continue;
        if (!n.rect.within(screen))
            problems.push_back(fmt::format("{}: outside the {} screen ({})", n.object->path(), size, rectText(n.rect)));
        if (!interactable(*n.object)) continue;
        // Its panel, if it shows whenever the panel does.
        int panel = static_cast<int>(i);
        bool shown = true;
        // Climbs to the nearest panel above the control, or to the canvas. The break comes before
        // the activity test, so a panel hidden at load still has its controls checked, while an
        // inactive object between the two drops the control.
        for (int p = static_cast<int>(i); p >= 0; p = nodes[static_cast<size_t>(p)].parent) {
            const GameObject& g = *nodes[static_cast<size_t>(p)].object;
            panel = p;
            if (g.isPanel && p != static_cast<int>(i)) break;
            if (!g.activeSelf()) shown = false;
        }
        if (shown) controls.push_back({i, panel});
    }
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b) {
            // Controls of different panels may overlap freely, as the panels need not show
            // together.
            if (controls[a].panel != controls[b].panel) continue;
            const UiNode& x = nodes[controls[a].node];
            const UiNode& y = nodes[controls[b].node];
            if (!x.rect.overlaps(y.rect)) continue;
            problems.push_back(fmt::format("{}: {} and {} overlap at {}", nodes[static_cast<size_t>(controls[a].panel)].object->path(),
                                           x.object->name, y.object->name, size));
        }
}

}  // namespace engine
