// The player's pointer and keys as the user interface sees them first.
//
// A window or a scenario hands every pointer event and key here, between
// frames. What lands on an interactive widget of the laid-out interface is
// the widget's: a button clicks when the pointer goes down and comes up on
// it, an on-screen control (a component with Press and Release, such as a
// pedal) is held while the pointer is, a slider follows the pointer, a dial
// (a component with SetAngle) turns with it and springs back. A key clicks
// the topmost button on screen whose shortcut it is. Everything else goes on
// to Input for the game, which asks Input::IsPointerOverUI about it.
// Screen positions are pixels of engine.screen(), (0, 0) bottom-left.
#pragma once

#include <set>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/layout.h"

namespace engine {

class Button;
class Component;
class Engine;
class GameObject;
class Slider;

class UiInput : public Service {
public:
    explicit UiInput(Engine& e);
    ~UiInput();
    UiInput(const UiInput&) = delete;
    UiInput& operator=(const UiInput&) = delete;

    // What became of an event.
    enum class Taken {
        Game,     // passed on to Input
        Widget,   // a control, slider or dial acted on it
        Pressed,  // held by a button until the pointer comes up; no effect yet
        Click,    // a button was clicked (on the pointer's release, or a shortcut)
    };
    struct Outcome {
        Taken taken = Taken::Game;
        GameObject* button = nullptr;  // Click: the button's object
    };

    Outcome pointerDown(Vec2 p);
    Outcome pointerMove(Vec2 p);
    Outcome pointerUp(Vec2 p);
    // A touch that begins and ends at once.
    Outcome tap(Vec2 p);
    Outcome key(KeyCode k, bool down);

    // The interface laid out at the screen's size as it stands now.
    const UiLayout& layout();

private:
    enum class Grab { None, Button, Control, Slider, Dial };
    struct Target {
        Grab grab = Grab::None;
        Component* component = nullptr;
        Rect rect;
    };
    Target targetAt(Vec2 p);
    bool overUi(Vec2 p);
    void slide(Slider& s, const UiNode& n, Vec2 p);
    float dialAngle(Vec2 p) const;

    Engine& engine_;
    UiLayout layout_;
    uint64_t layoutFrame_ = ~0ull;  // the frame the hit test's layout is of
    Grab grab_ = Grab::None;
    Ref<Component> grabbed_;   // the button, control, slider or dial held
    Rect grabbedRect_;
    float dialStart_ = 0, dialTurn_ = 0;  // degrees
    std::set<KeyCode> takenKeys_;         // keys down that clicked a button
};

}  // namespace engine
