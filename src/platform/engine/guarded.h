// The one guard at every place the engine calls game code (lifecycle
// messages, per-frame hooks, physics messages, button clicks, routines,
// Invoke, SDK callbacks). Whatever the game throws, std::exception or not, is
// logged with the component and the hook, and the frame goes on: no
// exception leaves the frame loop.
#pragma once

#include <exception>
#include <string_view>

namespace engine {

class Component;
class Log;

// "Exception in <Class>.<hook> on '<path>': <what>" on the component's engine
// log, <what> being what() of a std::exception, else "unknown exception".
void logUncaught(Component& c, std::string_view hook, const std::exception_ptr& e);
// "<where>: <what>", for game code that belongs to no component (callbacks of a platform SDK).
void logUncaught(Log& log, std::string_view where, const std::exception_ptr& e);

// `owner` is the component whose hook runs, or the Log for game code that
// belongs to no component.
template <class Owner, class F>
void guarded(Owner& owner, std::string_view hook, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        logUncaught(owner, hook, std::current_exception());
    }
}

}  // namespace engine
