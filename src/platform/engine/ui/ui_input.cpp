/*
 * Decides for each pointer or key event whether a widget takes it or Input gets it. A press finds
 * its target in a fresh layout and stores it as the grab; moves and the release then act on that
 * grab, wherever the pointer has gone, and only a held button is hit-tested again on release. The
 * layout and its frame stamp are shared with the hit test installed in Input, so rebuilding for an
 * event also refreshes that answer.
 */
#include "platform/engine/ui/ui_input.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace engine {
namespace {

// A component the pointer holds: Press and Release without arguments.
Component* holdControl(const GameObject& go) {
    for (const auto& c : go.components()) {
        const OpInfo* press = c->classInfo().op("Press");
        const OpInfo* release = c->classInfo().op("Release");
        // Both operations must exist and take no argument, because callOp later passes an empty
        // one.
        if (c->isLive() && press && release && press->arg == ArgKind::None && release->arg == ArgKind::None)
            return c.get();
    }
    return nullptr;
}

// A component the pointer turns: SetAngle(degrees).
Component* dial(const GameObject& go) {
    for (const auto& c : go.components()) {
        const OpInfo* set = c->classInfo().op("SetAngle");
        if (c->isLive() && set && set->arg == ArgKind::Float) return c.get();
    }
    return nullptr;
}

void callOp(Component& c, const char* op, OpArg arg = {}) {
    if (const OpInfo* o = c.classInfo().op(op)) o->call(c, arg);
}

bool clickable(const Button* b) { return b && b->isLive() && b->interactable; }

}  // namespace

UiInput::UiInput(Engine& e) : engine_(e) {
    e.input().setUiHitTest([this](Vec2 p) { return overUi(p); });
}

// The installed hit test captures this object, so it has to be removed before the object goes.
UiInput::~UiInput() { engine_.input().setUiHitTest(nullptr); }

// Rebuilds on each call and returns the one shared layout, so node pointers must not be kept
// across another call.
const UiLayout& UiInput::layout() {
    layout_.build(engine_);
    layoutFrame_ = engine_.time().frameCount();
    return layout_;
}

bool UiInput::overUi(Vec2 p) {
    // Game code may ask many times a frame: one layout per frame serves them.
    if (layoutFrame_ != engine_.time().frameCount()) layout();
    return layout_.hit(p) != nullptr;
}

void UiInput::slide(Slider& s, const UiNode& n, Vec2 p) {
    // With a rect from x 100 to 300 and the pointer at 150, f is 0.25, and a range of 0 to 10 gets
    // 2.5. A rect without width gives the minimum.
    const float f = n.rect.width() > 0 ? std::clamp((p.x - n.rect.x0) / n.rect.width(), 0.0f, 1.0f) : 0.0f;
    s.setValue(s.minValue() + f * (s.maxValue() - s.minValue()));
}

// Going from straight above the centre to straight right of it changes the result from -90 to 0, a
// turn of +90.
float UiInput::dialAngle(Vec2 p) const {
    const Vec2 c = grabbedRect_.center();
    // Clockwise on the screen is positive: a wheel turned right steers right.
    return -std::atan2(p.y - c.y, p.x - c.x) * kRadToDeg;
}

UiInput::Target UiInput::targetAt(Vec2 p) {
    const UiLayout& l = layout();
    // The widget hit, or the nearest interactive one it belongs to (a label on a button).
    for (const UiNode* n = l.hit(p); n; n = n->parent >= 0 ? &l.nodes()[static_cast<size_t>(n->parent)] : nullptr) {
        const GameObject& go = *n->object;
        // On one object a button comes before a hold control, then a dial, then a slider. A button
        // that cannot be clicked is passed over, and the search goes on to the other components
        // and the parents.
        if (auto* b = go.GetComponent<Button>(); clickable(b)) return {Grab::Button, b, n->rect};
        if (Component* c = holdControl(go)) return {Grab::Control, c, n->rect};
        if (Component* c = dial(go)) return {Grab::Dial, c, n->rect};
        if (auto* s = go.GetComponent<Slider>(); s && s->isLive()) return {Grab::Slider, s, n->rect};
    }
    return {};
}

UiInput::Outcome UiInput::pointerDown(Vec2 p) {
    if (grab_ != Grab::None) pointerUp(p);  // a lost release: let go first
    const Target t = targetAt(p);
    // Stored before the switch, since the slider case goes through pointerMove, which reads the
    // grab and its rect.
    grab_ = t.grab;
    grabbed_ = t.component;
    grabbedRect_ = t.rect;
    switch (t.grab) {
    case Grab::None:
        engine_.input().queuePointerDown(p);
        return {Taken::Game};
    case Grab::Button: return {Taken::Pressed};
    case Grab::Control: callOp(*t.component, "Press"); break;
    case Grab::Dial:
        dialStart_ = dialAngle(p);
        dialTurn_ = 0;
        break;
    case Grab::Slider: pointerMove(p); break;
    }
    return {Taken::Widget};
}

UiInput::Outcome UiInput::pointerMove(Vec2 p) {
    Component* c = grabbed_.get();
    switch (grab_) {
    case Grab::None: break;
    case Grab::Button: return {Taken::Pressed};
    case Grab::Control: return {Taken::Widget};
    case Grab::Slider:
        if (auto* s = dynamic_cast<Slider*>(c)) {
            UiNode n;
            n.rect = grabbedRect_;
            slide(*s, n, p);
        }
        return {Taken::Widget};
    case Grab::Dial:
        // Pressed at 170 degrees and moved to -170, the raw change of -340 is taken as +20, its
        // nearest equivalent, and added to the total.
        if (c) {
            // Unwrapped, so a wheel can turn past half a turn.
            float step = std::remainder(dialAngle(p) - dialStart_ - dialTurn_, 360.0f);
            dialTurn_ += step;
            callOp(*c, "SetAngle", dialTurn_);
        }
        return {Taken::Widget};
    }
    engine_.input().queuePointerMove(p);
    return {Taken::Game};
}

UiInput::Outcome UiInput::pointerUp(Vec2 p) {
    const Grab grab = grab_;
    Component* c = grabbed_.get();
    // Cleared before any operation runs, so one that sends events back here finds nothing held.
    grab_ = Grab::None;
    grabbed_ = nullptr;
    switch (grab) {
    case Grab::None: break;
    case Grab::Button: {
        // A click only when the pointer comes up on the button it went down on.
        auto* b = dynamic_cast<Button*>(c);
        const UiLayout& l = layout();
        for (const UiNode* n = l.hit(p); n && b; n = n->parent >= 0 ? &l.nodes()[static_cast<size_t>(n->parent)] : nullptr) {
            // Compares objects up the parent chain, so a release on the button's label still
            // counts.
            if (n->object != b->gameObject()) continue;
            if (!clickable(b)) break;
            GameObject* go = b->gameObject();
            b->Click();
            return {Taken::Click, go};
        }
        return {Taken::Pressed};
    }
    case Grab::Control:
        if (c) callOp(*c, "Release");
        return {Taken::Widget};
    case Grab::Dial:
        if (c) callOp(*c, "SetAngle", 0.0f);
        return {Taken::Widget};
    case Grab::Slider: return {Taken::Widget};
    }
    engine_.input().queuePointerUp(p);
    return {Taken::Game};
}

UiInput::Outcome UiInput::tap(Vec2 p) {
    // A tap that meets no widget is queued as one tap instead of a press and a release.
    if (targetAt(p).grab == Grab::None) {
        engine_.input().queueTap(p);
        return {Taken::Game};
    }
    const Outcome down = pointerDown(p);
    const Outcome up = pointerUp(p);
    return up.taken == Taken::Click ? up : down;
}

UiInput::Outcome UiInput::key(KeyCode k, bool down) {
    // The release of a key that clicked a button is the button's too.
    if (!down && takenKeys_.erase(k)) return {Taken::Pressed};
    if (down) {
        const UiLayout& l = layout();
        // Walks from the last node back, so of two buttons sharing a key the later node gets it.
        for (auto it = l.nodes().rbegin(); it != l.nodes().rend(); ++it) {
            if (!it->visible) continue;
            auto* b = it->object->GetComponent<Button>();
            if (!clickable(b) || b->shortcut.empty() || keyFromName(b->shortcut) != k) continue;
            GameObject* go = it->object;
            takenKeys_.insert(k);
            b->Click();
            return {Taken::Click, go};
        }
    }
    engine_.input().queueKey(k, down);
    return {Taken::Game};
}

}  // namespace engine
