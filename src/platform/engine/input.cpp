#include "platform/engine/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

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
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (iequals(kNames[i], name)) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view keyName(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "None";
}

float Input::GetAxis(std::string_view name) const {
    if (auto it = axes_.find(name); it != axes_.end()) return it->second;
    auto pair = [this](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        float v = 0;
        if (GetKey(pos1) || GetKey(pos2)) v += 1;
        if (GetKey(neg1) || GetKey(neg2)) v -= 1;
        return v;
    };
    if (name == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    if (name == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    return 0;
}

void Input::queueKey(KeyCode k, bool down) {
    Event e;
    e.key = k;
    e.down = down;
    queue_.push_back(std::move(e));
}

void Input::queueAxis(std::string name, float value) {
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
    e.button = std::clamp(button, 0, 2);
    e.down = down;
    queue_.push_back(e);
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    // Touches that ended last frame go; the rest become stationary.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches_) t.phase = TouchPhase::Ended;  // taps last one frame

    for (const auto& e : queue_) {
        switch (e.kind) {
        case Event::Key: {
            size_t i = idx(e.key);
            if (e.down && !held_[i]) down_[i] = true;
            if (!e.down && held_[i]) up_[i] = true;
            held_[i] = e.down;
            break;
        }
        case Event::Axis: axes_[e.axis] = e.value; break;
        case Event::Tap: touches_.push_back({nextFinger_++, e.pos, TouchPhase::Began}); break;
        case Event::Mouse:
            mouse_ = e.pos;
            if (e.down && !mouseHeld_[e.button]) mouseDown_[e.button] = true;
            if (!e.down && mouseHeld_[e.button]) mouseUp_[e.button] = true;
            mouseHeld_[e.button] = e.down;
            break;
        }
    }
    queue_.clear();
}

std::shared_ptr<InputSource> DefaultBackend<InputSource>::create(Engine&) { return std::make_shared<HeadlessInput>(); }

}  // namespace engine
