/*
 * Paces frames against the steady clock: each tick moves the due time on by one step, sleeps until
 * then and returns the fixed step, not the time measured.
 */
#include "platform/window/paced_clock.h"

#include <cmath>
#include <thread>

namespace window {

namespace {
constexpr int kFramesBehindBeforeRestart = 4;
constexpr size_t kKeptTimes = 1 << 20;  // about five hours of frames
}  // namespace

// A zero, negative or non-finite step falls back to 1/60 s.
PacedClock::PacedClock(double step) : step_(std::isfinite(step) && step > 0 ? step : 1.0 / 60.0) {}

double PacedClock::tick() {
    Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        next_ = now;
    } else {
        if (work_.size() < kKeptTimes) work_.push_back(std::chrono::duration<float>(now - lastStart_).count());
        next_ += std::chrono::duration_cast<Clock::duration>(step_);
        // At 1/60 s, being up to about 67 ms late keeps the schedule, and the following ticks
        // return without sleeping until it is met.
        if (now > next_ + kFramesBehindBeforeRestart * step_) next_ = now;  // fell behind: no rush to catch up
        std::this_thread::sleep_until(next_);
        now = Clock::now();
        if (intervals_.size() < kKeptTimes) intervals_.push_back(std::chrono::duration<float>(now - lastStart_).count());
    }
    lastStart_ = now;
    return step_.count();
}

}  // namespace window
