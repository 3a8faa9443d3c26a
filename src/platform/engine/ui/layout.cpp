/*
 * Turns scene trees into a flat list of screen rects. build gathers the canvas roots, sorts them
 * into drawing order and walks each tree depth first, appending an object's node before its
 * children, so a parent index always points backwards. scale_ and canvasIndex_ are set per canvas
 * and copied into its nodes. A Flow cursor travels down the recursion by pointer, so plain
 * grouping objects and their siblings advance the same one. find and hit read the list as the last
 * build left it.
 */
#include "platform/engine/ui/layout.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/widgets.h"

namespace engine {
namespace {

// Fallback flow, in reference pixels.
constexpr float kPad = 16, kGap = 10;
constexpr float kCellW = 200, kCellH = 56;
constexpr float kSliderW = 320, kSliderH = 36;
constexpr float kTextLineH = 40;

// Stops at a Canvas, whose widgets belong to that canvas, so only widgets that no canvas would lay
// out make this true.
bool widgetOutsideCanvas(const GameObject& go) {
    if (go.GetComponent<Canvas>()) return false;
    if (isWidget(go)) return true;
    for (const auto& c : go.children())
        if (widgetOutsideCanvas(*c)) return true;
    return false;
}

struct CanvasRoot {
    GameObject* object;
    const Canvas* canvas;  // null: a tree with widgets and no canvas
};

void collectCanvases(GameObject& go, std::vector<CanvasRoot>& out) {
    if (const Canvas* c = go.GetComponent<Canvas>()) {
        // Returning here also skips the whole subtree, including any screen canvas nested below.
        if (c->renderMode == Canvas::RenderMode::WorldSpace) return;  // in the world, not on the screen
        out.push_back({&go, c});
    }
    // A nested canvas becomes a root of its own, listed after its ancestor; layoutNode skips it
    // when it walks the outer tree.
    for (const auto& child : go.children()) collectCanvases(*child, out);
}

// Offsets scale with the canvas, anchors do not. With a parent 1280 wide, both x anchors 0.5,
// offsets -120 and 120 and s = 1.5, x runs from 640 - 180 = 460 to 640 + 180 = 820.
Rect anchored(const Rect& p, const RectTransform& rt, float s) {
    return {p.x0 + rt.anchorMin.x * p.width() + rt.offsetMin.x * s,
            p.y0 + rt.anchorMin.y * p.height() + rt.offsetMin.y * s,
            p.x0 + rt.anchorMax.x * p.width() + rt.offsetMax.x * s,
            p.y0 + rt.anchorMax.y * p.height() + rt.offsetMax.y * s};
}

}  // namespace

bool isWidget(const GameObject& go) {
    for (const auto& c : go.components()) {
        // Matched by the identity of the class object, with no walk up base classes.
        const ClassInfo& cls = c->classInfo();
        if (&cls == &Image::staticClass() || &cls == &Text::staticClass() || &cls == &Slider::staticClass() ||
            &cls == &Button::staticClass())
            return true;
    }
    return false;
}

// A cursor that fills an area with rows of cells. Its members are screen pixels with y pointing
// up, so top falls as rows are added.
struct UiLayout::Flow {
    Rect area;
    float s = 1;
    float x = 0, top = 0, rowH = 0;

    Flow(Rect a, float scale) : area(a), s(scale), x(a.x0 + kPad * scale), top(a.y1 - kPad * scale), lowest(a.y1) {}

    void newLine() {
        // A row without cells costs no height, so a line break straight after another leaves no
        // extra gap.
        if (rowH > 0) top -= rowH + kGap * s;
        x = area.x0 + kPad * s;
        rowH = 0;
    }
    // The top of what is left below the cells placed so far.
    float lowest;  // bottom of the cells placed so far

    // The top of what is left below the cells placed so far.
    float freeTop() const { return lowest < area.y1 ? lowest - kGap * s : area.y1; }
    // Takes reference pixels and returns screen pixels. In a 1280 × 720 area at scale 1, buttons
    // start at x 16, 226, 436, 646 and 856; a sixth at 1066 would end at 1266, past the limit of
    // 1264, so it wraps and top drops from 704 to 638. The x > left test keeps a cell too wide for
    // the area at the start of its line.
    Rect next(float w, float h, bool wholeLine) {
        w *= s;
        h *= s;
        const float left = area.x0 + kPad * s;
        if (wholeLine) {
            if (x > left) newLine();
            // The width passed in is ignored; the floor of one pixel keeps the rect from inverting
            // in a very narrow area.
            w = std::max(area.width() - 2 * kPad * s, 1.0f);
        } else if (x > left && x + w > area.x1 - kPad * s) {
            newLine();
        }
        Rect r{x, top - h, x + w, top};
        lowest = std::min(lowest, r.y0);
        x += w + kGap * s;
        rowH = std::max(rowH, h);
        if (wholeLine) newLine();
        return r;
    }
};

std::vector<Scene*> shownScenes(Engine& e) {
    std::vector<Scene*> out;
    if (Scene* s = e.scenes().activeScene()) out.push_back(s);
    out.push_back(&e.scenes().persistentScene());
    return out;
}

void UiLayout::build(Engine& e) {
    const std::vector<Scene*> scenes = shownScenes(e);
    build(scenes, static_cast<float>(e.screen().width), static_cast<float>(e.screen().height));
}

void UiLayout::build(std::span<Scene* const> scenes, float width, float height) {
    nodes_.clear();
    width_ = width;
    height_ = height;
    std::vector<CanvasRoot> roots;
    for (Scene* scene : scenes) {
        if (!scene) continue;
        for (const auto& r : scene->roots()) {
            // Pushed before the canvases nested in the same tree, so at equal sorting order its
            // loose widgets draw beneath them.
            if (!r->GetComponent<Canvas>() && widgetOutsideCanvas(*r)) roots.push_back({r.get(), nullptr});
            collectCanvases(*r, roots);
        }
    }
    // The sort must be stable: equal orders keep the scene and tree order in which the roots were
    // collected. A root without a canvas sorts as 0.
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasRoot& a, const CanvasRoot& b) {
        return (a.canvas ? a.canvas->sortingOrder : 0) < (b.canvas ? b.canvas->sortingOrder : 0);
    });
    canvasIndex_ = 0;
    for (const auto& r : roots) {
        layoutCanvas(*r.object, r.canvas, !r.canvas || r.canvas->enabled());
        ++canvasIndex_;
    }
}

UiNode UiLayout::node(GameObject& go, int parent, bool visible) const {
    UiNode n;
    n.object = &go;
    n.scale = scale_;
    n.canvas = canvasIndex_;
    n.visible = visible;
    n.parent = parent;
    return n;
}

void UiLayout::layoutCanvas(GameObject& root, const Canvas* canvas, bool canvasEnabled) {
    static const Canvas kDefaults;
    scale_ = (canvas ? canvas : &kDefaults)->scaleFor(width_, height_);
    Rect screen{0, 0, width_, height_};
    bool visible = canvasEnabled;
    // The root may be a canvas nested under other objects, so its ancestors count too; below it,
    // layoutNode only adds each object's own flag.
    for (GameObject* g = &root; g && visible; g = g->parent()) visible = g->activeSelf();
    UiNode n = node(root, -1, visible);
    n.rect = screen;
    nodes_.push_back(n);
    int self = static_cast<int>(nodes_.size()) - 1;
    Flow flow(screen, scale_);
    for (const auto& c : root.children()) layoutNode(*c, self, screen, &flow, false, visible);
}

// Chooses the rect, appends the node, then recurses. visible is only recorded and never affects
// placement. flow is null inside a widget, where nothing takes cells.
void UiLayout::layoutNode(GameObject& go, int parent, Rect parentRect, Flow* flow, bool insideWidget, bool visible) {
    if (go.GetComponent<Canvas>()) return;  // laid out as a canvas of its own
    visible = visible && go.activeSelf();
    const RectTransform* rt = go.GetComponent<RectTransform>();
    const bool widget = isWidget(go);
    UiNode n = node(go, parent, visible);
    n.laidOut = rt != nullptr;
    if (rt) {
        n.rect = anchored(parentRect, *rt, scale_);
    } else if (go.isPanel && flow && !insideWidget) {
        // A panel takes what its parent's flow has left free below.
        n.rect = parentRect;
        // The clamp gives a panel no height once the flow has run past the parent's bottom. The
        // panel does not advance the flow, so sibling panels can receive the same area.
        n.rect.y1 = std::clamp(flow->freeTop(), parentRect.y0, parentRect.y1);
    } else if (insideWidget || go.isPanel || !widget || !flow) {
        n.rect = parentRect;
    } else if (go.GetComponent<Slider>()) {
        n.rect = flow->next(kSliderW, kSliderH, false);
        n.flowed = true;
    } else if (const Text* t = go.GetComponent<Text>(); t && !go.GetComponent<Button>() && !go.GetComponent<Image>()) {
        // The line grows with the font: size 20 gives 30 and is raised to 40, size 40 gives 60.
        n.rect = flow->next(0, std::max(kTextLineH, static_cast<float>(t->fontSize) * 1.5f), true);
        n.flowed = true;
    } else {
        n.rect = flow->next(kCellW, kCellH, false);
        n.flowed = true;
    }
    // A slider's fill runs from its left edge to the value.
    if (parent >= 0) {
        // Replaces the rect chosen above, even one from a RectTransform. With a range of 0 to 10,
        // a value of 2.5 fills a quarter of the slider; an empty range fills nothing.
        if (const Slider* s = nodes_[static_cast<size_t>(parent)].object->GetComponent<Slider>();
            s && s->fillRect.get() == &go) {
            const Rect& sr = nodes_[static_cast<size_t>(parent)].rect;
            float span = s->maxValue() - s->minValue();
            float f = span > 0 ? std::clamp((s->value() - s->minValue()) / span, 0.0f, 1.0f) : 0.0f;
            n.rect = {sr.x0, sr.y0, sr.x0 + f * sr.width(), sr.y1};
        }
    }
    // Applied after the flow has reserved the unscaled cell, so a scale animation does not shift
    // the neighbours.
    Vec3 k = go.transform().localScale();
    if (k.x != 1 || k.y != 1) {
        Vec2 c = n.rect.center();
        float hw = n.rect.width() * 0.5f * k.x, hh = n.rect.height() * 0.5f * k.y;
        n.rect = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
    }
    nodes_.push_back(n);
    // Kept as an index because the recursion appends to nodes_, which can move its elements.
    const int self = static_cast<int>(nodes_.size()) - 1;
    const Rect r = n.rect;
    // A panel lays its contents out even when it has a background image of its own.
    if ((rt || go.isPanel) && !(insideWidget || (widget && !go.isPanel))) {
        Flow own(r, scale_);
        for (const auto& c : go.children()) layoutNode(*c, self, r, &own, false, visible);
        return;
    }
    if (widget || insideWidget) {
        for (const auto& c : go.children()) layoutNode(*c, self, r, nullptr, true, visible);
        return;
    }
    for (const auto& c : go.children()) layoutNode(*c, self, r, flow, false, visible);
}

// The pointer leads into nodes_, so it does not outlive the next build.
const UiNode* UiLayout::find(const GameObject* go) const {
    for (const auto& n : nodes_)
        if (n.object == go) return &n;
    return nullptr;
}

const UiNode* UiLayout::hit(Vec2 p) const {
    // Backwards through drawing order, so the topmost node wins. Text alone lets the pointer
    // through to what lies beneath, while an icon over a button is returned as its own node.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->visible || !it->rect.contains(p)) continue;
        const GameObject& go = *it->object;
        if (const auto* b = go.GetComponent<Button>(); b && b->enabled()) return &*it;
        if (const auto* s = go.GetComponent<Slider>(); s && s->enabled()) return &*it;
        if (const auto* img = go.GetComponent<Image>(); img && img->enabled() && img->color.a > 0) return &*it;
    }
    return nullptr;
}

}  // namespace engine
