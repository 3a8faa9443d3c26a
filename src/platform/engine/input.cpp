/*
 * Turns queued input events into the state that game code asks about. The queue functions only
 * record events; beginFrame clears the previous frame's edges, ages the touches and then replays
 * the queue in order, so later events see the effect of earlier ones. Each press or release sets a
 * frame edge and a step edge: beginFrame clears the first, endFixedStep the second. Key names are
 * translated to and from KeyCode here as well.
 */
#include "platform/engine/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

// Indexed by KeyCode value, so the order must match the enum. The assert below catches a missing
// name but not two swapped ones.
constexpr std::string_view kNames[] = {
    "None", "Escape", "Space", "Return", "Backspace", "Tab",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "LeftControl",
};
static_assert(std::size(kNames) == static_cast<size_t>(KeyCode::Count));

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
    struct Alias { std::string_view name; KeyCode key; };
    static constexpr Alias kAliases[] = {
        {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow}, {"enter", KeyCode::Return}, {"esc", KeyCode::Escape},
    };
    for (const auto& a : kAliases)
        if (iequals(a.name, name)) return a.key;
    // Starts at 1, so "None" yields nullopt instead of a key.
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (iequals(kNames[i], name)) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view keyName(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "None";
}

float Input::GetAxis(std::string_view name) const {
    // A value set through queueAxis wins over the keys and stays until it is queued again; even a
    // queued 0 keeps "Horizontal" at 0 while D is held.
    if (auto it = axes_.find(name); it != axes_.end()) return it->second;
    auto pair = [this](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        // Opposite keys cancel, and two keys for the same side count once: D with RightArrow gives
        // 1, D with A gives 0.
        float v = 0;
        if (GetKey(pos1) || GetKey(pos2)) v += 1;
        if (GetKey(neg1) || GetKey(neg2)) v -= 1;
        return v;
    };
    if (name == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    if (name == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    if (name == "Mouse X") return mouseDelta_.x * 0.1f;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
    return 0;
}

void Input::queueKey(KeyCode k, bool down) {
    Event e;
    e.key = k;
    e.down = down;
    queue_.push_back(std::move(e));
}

void Input::queueAxis(std::string name, float value) {
    // Clamp would let NaN through, since its comparisons with NaN are false. Infinity also becomes
    // 0 here, not 1.
    if (!std::isfinite(value)) value = 0;
    Event e;
    e.kind = Event::Axis;
    e.axis = std::move(name);
    e.value = std::clamp(value, -1.0f, 1.0f);
    queue_.push_back(std::move(e));
}

void Input::queueTap(Vec2 position) {
    Event e;
    e.kind = Event::Tap;
    e.pos = position;
    queue_.push_back(e);
}

void Input::queueMouse(Vec2 position, int button, bool down) {
    Event e;
    e.kind = Event::Mouse;
    e.pos = position;
    // setMouseButton indexes three-element arrays without a check, so the range is enforced here:
    // button 7 is stored as 2.
    e.button = std::clamp(button, 0, 2);
    e.down = down;
    queue_.push_back(e);
}

void Input::queuePointerDown(Vec2 position) { queuePointer(Event::PointerDown, position); }
void Input::queuePointerMove(Vec2 position) { queuePointer(Event::PointerMove, position); }
void Input::queuePointerUp(Vec2 position) { queuePointer(Event::PointerUp, position); }

void Input::queuePointer(Event::Kind kind, Vec2 position) {
    Event e;
    e.kind = kind;
    e.pos = position;
    queue_.push_back(e);
}

// Only a change of state makes an edge, so a repeated down while the button is held sets nothing
// new.
void Input::setMouseButton(int button, bool down) {
    if (down && !mouseHeld_[button]) mouseDown_[button] = stepMouseDown_[button] = true;
    if (!down && mouseHeld_[button]) mouseUp_[button] = stepMouseUp_[button] = true;
    mouseHeld_[button] = down;
}

// The result points into touches_, so it must not be kept across a push_back.
Touch* Input::pointerTouch() {
    for (auto& t : touches_)
        if (t.fingerId == pointerFinger_) return &t;
    return nullptr;
}

void Input::endFixedStep() {
    inStep_ = false;
    stepDown_.fill(false);
    stepUp_.fill(false);
    stepMouseDown_.fill(false);
    stepMouseUp_.fill(false);
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    // Touches that ended last frame go; a held pointer stays (stationary
    // unless it moves again), taps end after one frame.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    // A tap thus reads Began in one frame and Ended in the next, and is erased in the one after.
    for (auto& t : touches_) t.phase = t.fingerId == pointerFinger_ ? TouchPhase::Stationary : TouchPhase::Ended;
    // The pointer's movement this frame; a finger landing somewhere is not a movement.
    mouseDelta_ = {};
    auto moveTo = [this](Vec2 p) {
        // Sums over all moves in the frame: x going from 10 to 15 to 12 adds 5 and then -3, a
        // delta of 2.
        mouseDelta_ = {mouseDelta_.x + p.x - mouse_.x, mouseDelta_.y + p.y - mouse_.y};
        mouse_ = p;
    };

    for (const auto& e : queue_) {
        switch (e.kind) {
        case Event::Key: {
            size_t i = idx(e.key);
            // A press and release queued for the same frame set both edges and leave held_ false,
            // so a quick key press is still noticed.
            if (e.down && !held_[i]) down_[i] = stepDown_[i] = true;
            if (!e.down && held_[i]) up_[i] = stepUp_[i] = true;
            held_[i] = e.down;
            break;
        }
        case Event::Axis: axes_[e.axis] = e.value; break;
        case Event::Tap: touches_.push_back({nextFinger_++, e.pos, TouchPhase::Began}); break;
        case Event::Mouse:
            moveTo(e.pos);
            setMouseButton(e.button, e.down);
            break;
        case Event::PointerDown:
            mouse_ = e.pos;
            // A second down while the pointer is held only moves the mouse position; the first
            // touch and its finger id stay.
            if (pointerHeld()) break;
            pointerFinger_ = nextFinger_++;
            touches_.push_back({pointerFinger_, e.pos, TouchPhase::Began});
            setMouseButton(0, true);
            break;
        case Event::PointerMove:
            moveTo(e.pos);
            if (Touch* t = pointerTouch()) {
                t->position = e.pos;
                // Began is kept for its whole frame, so a finger that lands and moves at once is
                // still seen as new.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        case Event::PointerUp:
            moveTo(e.pos);
            if (Touch* t = pointerTouch()) {
                t->position = e.pos;
                t->phase = TouchPhase::Ended;
            }
            // Cleared only after pointerTouch has used it. Finger ids count up from 0, so -1
            // matches no touch.
            pointerFinger_ = -1;
            setMouseButton(0, false);
            break;
        }
    }
    queue_.clear();
}

std::shared_ptr<InputSource> DefaultBackend<InputSource>::create(Engine&) { return std::make_shared<HeadlessInput>(); }

}  // namespace engine
