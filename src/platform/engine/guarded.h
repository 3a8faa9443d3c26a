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

// "Exception in <Class>.<hook> on '<path>': <what>" on the component's engine log.
void logUncaught(Component& c, std::string_view hook, std::string_view what);
// The same for an exception in flight (what() of a std::exception, else "unknown exception").
void logUncaught(Component& c, std::string_view hook, const std::exception_ptr& e);
// For game code that belongs to no component (callbacks of a platform SDK).
void logUncaught(Log& log, std::string_view where, const std::exception_ptr& e);

template <class F>
void guarded(Component& c, std::string_view hook, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        logUncaught(c, hook, std::current_exception());
    }
}

template <class F>
void guarded(Log& log, std::string_view where, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        logUncaught(log, where, std::current_exception());
    }
}

}  // namespace engine
