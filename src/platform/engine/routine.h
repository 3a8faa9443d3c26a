// Timed routines as C++20 coroutines.
//
//   engine::Routine LoadingManager::Delay() {
//       co_await engine::WaitForSeconds{5};   // game time: stops while timeScale is 0
//       loading = true;
//   }
//   StartCoroutine(Delay());
//
// A started routine runs at once up to its first wait, then resumes in the
// routines phase of later frames. It ends when its behaviour's object is
// deactivated or destroyed (its frame is destroyed, locals included).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Behaviour;
class Time;
struct OpInfo;

struct WaitForSeconds { float seconds; };          // game (scaled) time
struct WaitForSecondsRealtime { float seconds; };  // real time, runs while paused
struct NextFrame {};                               // the next frame's routines phase

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Scaled, Realtime, Frame };
        Wait wait = Wait::None;
        double until = 0;
        uint64_t frame = 0;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle release() { Handle h = h_; h_ = nullptr; return h; }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Owns every running routine and pending Invoke of one engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    void start(Behaviour& owner, Routine&& routine);
    void stopAll(Behaviour& owner);
    void invoke(Behaviour& owner, const OpInfo& op, float delay);
    void cancelInvoke(Behaviour& owner, const std::string* opName);  // null = all
    bool isInvoking(const Behaviour& owner, const std::string& opName) const;

    // Resumes the routines and fires the invokes that are due.
    void run();
    size_t routineCount() const;

    // The time source of the routine currently running (for its waits).
    static const Time* currentTime();
    static uint64_t currentFrame();

private:
    struct Entry {
        Routine::Handle handle;
        Behaviour* owner;
        ObjectId ownerId;
        bool running = false;
        bool stopped = false;
    };
    struct PendingInvoke {
        Behaviour* owner;
        ObjectId ownerId;
        const OpInfo* op;
        double due;
        bool cancelled = false;
    };
    bool resume(size_t index);  // false when it ended
    void finish(size_t index);

    const Time& time_;
    std::vector<Entry> entries_;
    std::vector<PendingInvoke> invokes_;
};

}  // namespace engine
