// The rects of the user interface on a screen of a given size.
//
// Each canvas (an object with a Canvas, or the root of a tree that carries
// widgets without one, with the Canvas defaults) covers the screen. Below it,
// an object with a RectTransform takes the rect its anchors and offsets give
// within its parent's rect. An object without one is placed by these
// fallback rules, so that a screen nobody has laid out yet is still usable:
//   - a panel (an object marked "panel") fills what its parent's flow has
//     left free below the cells placed before it; a grouping object without
//     a widget of its own fills its parent and its children join its flow;
//   - a widget (Image, Text, Slider, Button) takes the next cell of its
//     panel's flow: cells run left to right from the panel's top-left corner
//     and wrap (a button or image 200 × 56, a slider 320 × 36, a text a whole
//     line), whether or not the objects are active, so nothing moves when a
//     sibling is shown;
//   - anything below a widget fills that widget (a button's label, a lock
//     icon on a list entry).
// A Slider's fillRect is stretched from the slider's left edge to its value,
// and an object's Transform scale (a punch animation) scales its rect about
// its centre. Coordinates are screen pixels with (0, 0) the bottom-left corner.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class Scene;

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bottom-left and top-right corners

    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    // Overlap of the interiors: rects that only touch do not overlap.
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // Whether this rect lies within `o`, allowing `slack` pixels of rounding.
    bool within(const Rect& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
};

struct UiNode {
    GameObject* object = nullptr;
    Rect rect;
    float scale = 1;          // the canvas's reference pixels to screen pixels
    int canvas = 0;           // index of the node's canvas in drawing order
    bool visible = false;     // active in the hierarchy under an enabled canvas
    bool flowed = false;      // placed by the fallback flow
    bool laidOut = false;     // has a RectTransform of its own
    int parent = -1;          // index of the parent's node, -1 for a canvas
};

class UiLayout {
public:
    // Lays out every user interface of `scenes`, later scenes drawing over
    // earlier ones at equal sorting order. Inactive objects get rects too
    // (validation checks panels that are hidden at load).
    void build(std::span<Scene* const> scenes, float width, float height);
    // The scenes the player sees (shownScenes) at the size of e.screen().
    void build(Engine& e);

    float width() const { return width_; }
    float height() const { return height_; }
    // Every object of every canvas, in drawing order: canvases by sorting
    // order, each in tree order (a parent before its children).
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* find(const GameObject* go) const;
    // The topmost visible node under `p` that takes the pointer: an enabled
    // Image that is not fully transparent, a Button or a Slider. Null when the
    // pointer is over the world.
    const UiNode* hit(Vec2 p) const;

private:
    struct Flow;
    void layoutCanvas(GameObject& root, const Canvas* canvas, bool canvasEnabled);
    UiNode node(GameObject& go, int parent, bool visible) const;
    void layoutNode(GameObject& go, int parent, Rect parentRect, Flow* flow, bool insideWidget, bool visible);

    std::vector<UiNode> nodes_;
    float width_ = 0, height_ = 0;
    float scale_ = 1;
    int canvasIndex_ = 0;
};

// Whether an object carries a widget the layout places (Image, Text, Slider, Button).
bool isWidget(const GameObject& go);

// The loaded scenes the player sees, bottom first: the active scene, then
// the objects kept across scene changes.
std::vector<Scene*> shownScenes(Engine& e);

}  // namespace engine
