// Where a user-interface object sits on the screen.
//
// A Canvas marks the root of a user interface: its rect is the whole screen,
// and its offsets are reference pixels, scaled to the real screen so that a
// layout made for 1280 × 720 keeps its proportions on a 19.5:9 phone. Below
// it, each object's RectTransform places it within its parent's rect:
//
//   anchorMin, anchorMax  fractions of the parent's rect, (0, 0) its
//                         bottom-left corner and (1, 1) its top-right;
//   offsetMin, offsetMax  reference pixels from those anchor points to this
//                         rect's bottom-left and top-right corners.
//
// Equal anchors pin a fixed-size rect to a point of the parent (a button at
// the bottom centre: anchors (0.5, 0), offsets (-120, 24) and (120, 88));
// spread anchors stretch it with the parent (a full-width top bar: anchors
// (0, 1) and (1, 1), offsets (0, -64) and (0, 0)). Objects without a
// RectTransform are placed by the layout's fallback rules (layout.h).
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace engine {

class RectTransform final : public Component {
    CARSIM_COMPONENT(RectTransform, Component)

public:
    static void declare(Class<RectTransform>& c);
    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    // By default a rect fills its parent.
    Vec2 anchorMin{0, 0}, anchorMax{1, 1};
    Vec2 offsetMin{0, 0}, offsetMax{0, 0};

    void validate(std::vector<std::string>& problems) const override;
};

// The root of a user interface. Canvases draw in ascending sortingOrder (the
// loading screen over the menu); equal orders in scene order.
class Canvas final : public Behaviour {
    CARSIM_COMPONENT(Canvas, Behaviour)

public:
    static void declare(Class<Canvas>& c);
    Canvas() = default;
    Canvas(const Canvas&) = default;

    // A world-space canvas is part of the world (a sign over the road, its
    // text set by the game), never a layer of the screen's interface.
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{1280, 720};
    // 0 scales the interface with the screen's width, 1 with its height; a
    // landscape game matches height, so a wider phone gets more room at the sides.
    float matchWidthOrHeight = 1.0f;
    int sortingOrder = 0;

    // Reference pixels to screen pixels on a w × h screen.
    float scaleFor(float w, float h) const;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace engine

CARSIM_ENUM(engine::Canvas::RenderMode, "ScreenSpaceOverlay", "WorldSpace")
