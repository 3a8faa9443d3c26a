// Keys, axes, touches and the mouse. Events are queued by a window, a
// scenario or a test and take effect at the start of the next frame, so the
// "went down this frame" queries hold for exactly one frame. Asked inside a
// physics step they hold for exactly one step instead: frames and steps do
// not pair up (60 frames to 50 steps a second), so a press in a frame that
// runs no step is kept for the next step, and of two steps in one frame only
// the first sees it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/services.h"

namespace engine {

enum class KeyCode {
    None, Escape, Space, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, LeftControl,
    Count
};

std::optional<KeyCode> keyFromName(std::string_view name);  // "F5", "space", "up", "W" ...
std::string_view keyName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    bool GetKey(KeyCode k) const { return held_[idx(k)]; }
    bool GetKeyDown(KeyCode k) const { return (inStep_ ? stepDown_ : down_)[idx(k)]; }
    bool GetKeyUp(KeyCode k) const { return (inStep_ ? stepUp_ : up_)[idx(k)]; }

    // "Horizontal" and "Vertical" come from the arrow/WASD keys, "Mouse X" and
    // "Mouse Y" from the pointer's movement this frame (0.1 per pixel, as a
    // desktop mouse), unless set directly.
    float GetAxis(std::string_view name) const;

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    Vec2 mousePosition() const { return mouse_; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && (inStep_ ? stepMouseDown_ : mouseDown_)[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && (inStep_ ? stepMouseUp_ : mouseUp_)[b]; }

    // Whether the pointer (the mouse, pointer 0) is over an element of the
    // user interface, as the front end that lays the interface out sees it.
    // Without one (headless runs) nothing is under the pointer.
    bool IsPointerOverUI() const { return uiHitTest_ && uiHitTest_(mouse_); }
    void setUiHitTest(std::function<bool(Vec2 screenPosition)> test) { uiHitTest_ = std::move(test); }

    // Queue input for the next frame.
    void queueKey(KeyCode k, bool down);
    void queueAxis(std::string name, float value);  // clamped to -1..1
    void queueTap(Vec2 position);                   // a touch that begins now and ends next frame
    void queueMouse(Vec2 position, int button, bool down);
    // The primary pointer, a finger on a phone: it goes down, moves while
    // held and comes up, over as many frames as the player takes (a drag).
    // It is touch 0 while held and mouse button 0, as a phone reports it.
    void queuePointerDown(Vec2 position);
    void queuePointerMove(Vec2 position);
    void queuePointerUp(Vec2 position);
    bool pointerHeld() const { return pointerFinger_ >= 0; }

    // Frame loop only.
    void beginFrame();
    void beginFixedStep() { inStep_ = true; }
    // The step has seen what went down or up since the previous one.
    void endFixedStep();

private:
    static size_t idx(KeyCode k) { return static_cast<size_t>(k); }
    struct Event {
        enum Kind { Key, Axis, Tap, Mouse, PointerDown, PointerMove, PointerUp } kind = Key;
        KeyCode key = KeyCode::None;
        bool down = false;
        std::string axis;
        float value = 0;
        Vec2 pos;
        int button = 0;
    };
    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::map<std::string, float, std::less<>> axes_;
    std::vector<Touch> touches_;
    std::vector<Event> queue_;
    void queuePointer(Event::Kind kind, Vec2 position);
    void setMouseButton(int button, bool down);
    Touch* pointerTouch();

    Vec2 mouse_, mouseDelta_;
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    // What went down or up since the last physics step ended.
    std::array<bool, kKeys> stepDown_{}, stepUp_{};
    std::array<bool, 3> stepMouseDown_{}, stepMouseUp_{};
    bool inStep_ = false;
    int nextFinger_ = 0;
    int pointerFinger_ = -1;  // the held pointer's touch, or -1
    std::function<bool(Vec2)> uiHitTest_;
};

// Where device input comes from: a window's keyboard, mouse and touch
// screen. Polled once at the start of every frame, before that frame's input
// takes effect; it hands over what happened since the last poll through
// Input's queue functions, as scenarios and tests do.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Input& input) = 0;
};

// Headless: there are no devices, so input is only what scenarios and tests queue.
class HeadlessInput final : public InputSource {
public:
    void poll(Input&) override {}
};

template <>
struct DefaultBackend<InputSource> {
    static std::shared_ptr<InputSource> create(Engine& e);
};

}  // namespace engine
