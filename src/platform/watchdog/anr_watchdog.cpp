/*
 * Times the main thread's frames from a second thread. beginFrame publishes the frame's start time
 * and endFrame resets it to 0; the watching thread polls that value and, once it is older than the
 * limit, queues the stall and calls the callback. The engine's log is written on the main thread,
 * when endFrame empties the queue. The frame times are atomics, while the queue, the callback, the
 * stop flag and the last reported start are shared under m_.
 */
#include "platform/watchdog/anr_watchdog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/native/native_bridge.h"

namespace carsim::watchdog {

namespace {

// Seconds with at most millisecond digits, in the shortest form ("5", "7.25").
std::string seconds(double s) { return fmt::format("{}", std::round(s * 1000.0) / 1000.0); }

}  // namespace

AnrWatchdog::AnrWatchdog(engine::Engine& e) : engine_(e) {
    onStall_ = [](const Stall& s) {
        std::fputs(fmt::format("carsim: ANR watchdog: the main thread has not finished frame {} within {} s\n", s.frame,
                               seconds(s.limitSeconds))
                       .c_str(),
                   stderr);
    };
}

AnrWatchdog::~AnrWatchdog() {
    {
        // Setting stop_ under the mutex means the thread cannot miss it between checking its
        // condition and going to sleep. The join comes after the lock is released, because the
        // thread needs m_ to leave its loop.
        std::lock_guard lk(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AnrWatchdog::registerPlugin(native::HeadlessNativeBridge& bridge, engine::Engine& e) {
    // A weak pointer, so the bridge neither keeps the watchdog alive nor calls into a destroyed
    // one; the operations then do nothing.
    std::weak_ptr<AnrWatchdog> wd = e.sharedService<AnrWatchdog>();
    auto op = [wd](void (AnrWatchdog::*f)()) {
        return [wd, f] {
            if (auto w = wd.lock()) ((*w).*f)();
        };
    };
    bridge.addClass(kNativeClass, {{"create", op(&AnrWatchdog::create)},
                                   {"start", op(&AnrWatchdog::start)},
                                   {"generateANROnMainThreadTEST", op(&AnrWatchdog::generateANROnMainThreadTEST)}});
}

void AnrWatchdog::configure(const Settings& s) {
    if (!std::isfinite(s.frameLimitSeconds) || s.frameLimitSeconds <= 0) {
        engine_.log().warning("ANR watchdog: a frame limit must be a positive number of seconds; keeping " +
                              seconds(limitSeconds_.load()) + " s");
        return;
    }
    // The watching thread reads the limit again at every poll, so a change also works while it is
    // running.
    limitSeconds_ = s.frameLimitSeconds;
}

void AnrWatchdog::onStall(std::function<void(const Stall&)> f) {
    std::lock_guard lk(m_);
    onStall_ = std::move(f);
}

void AnrWatchdog::create() { created_ = true; }

void AnrWatchdog::start() {
    if (!created_) {
        engine_.log().warning("ANR watchdog: \"start\" before \"create\"; not watching");
        return;
    }
    // A joinable thread is already watching, and assigning over it would end the program.
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { watch(); });
}

void AnrWatchdog::generateANROnMainThreadTEST() {
    if (running()) blockNextFrame_ = true;
}

int64_t AnrWatchdog::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AnrWatchdog::beginFrame() {
    if (!running()) return;
    frame_.store(engine_.time().frameCount(), std::memory_order_relaxed);
    // The steady clock is not affected by changes to the wall clock.
    const int64_t start = std::max<int64_t>(nowNs(), 1);  // 0 means "between frames"
    // Stored after frame_ with release order, so a watcher that sees this start also sees its
    // frame number.
    frameStartNs_.store(start, std::memory_order_release);
    if (!blockNextFrame_) return;
    blockNextFrame_ = false;
    auto bound = std::chrono::duration<double>(limitSeconds_.load() + 10.0);
    std::unique_lock lk(m_);
    // With a limit of 5 s this waits at most 15 s. Waiting releases m_, which the watching thread
    // needs to report the stall; a shutdown ends the wait as well.
    noticed_.wait_for(lk, bound, [&] { return reportedStartNs_ == start || stop_; });
}

void AnrWatchdog::endFrame() {
    const int64_t start = frameStartNs_.exchange(0, std::memory_order_acq_rel);
    // Ordinary frames leave here without taking the lock.
    if (!hasNoticed_.load(std::memory_order_acquire)) return;
    std::vector<Noticed> noticed;
    {
        std::lock_guard lk(m_);
        noticed.swap(pending_);
        hasNoticed_ = false;
    }
    const int64_t end = nowNs();
    for (const Noticed& n : noticed) {
        std::string line =
            fmt::format("ANR: frame {} did not finish within {} s", n.stall.frame, seconds(n.stall.limitSeconds));
        // A stall may be queued just after its frame ended and then gets logged by a later one.
        // Its start no longer matches, so no duration is given.
        if (n.frameStartNs == start && start != 0)
            line += " (the main thread was blocked for " + seconds((end - start) / 1e9) + " s)";
        engine_.log().error(line);
    }
}

void AnrWatchdog::watch() {
    std::unique_lock lk(m_);
    while (!stop_) {
        const double limit = limitSeconds_.load();
        // Often enough to notice a stall soon after the limit, rarely enough to cost nothing.
        auto poll = std::chrono::duration<double>(std::clamp(limit / 8.0, 0.001, 0.25));
        wake_.wait_for(lk, poll, [&] { return stop_; });
        if (stop_) break;
        const int64_t start = frameStartNs_.load(std::memory_order_acquire);
        // Skips the time between frames, a frame already reported and one still within the limit.
        // A long stall is thus counted once, not at every poll.
        if (start == 0 || start == reportedStartNs_ || nowNs() - start < static_cast<int64_t>(limit * 1e9)) continue;
        reportedStartNs_ = start;
        Noticed n{{frame_.load(std::memory_order_relaxed), limit}, start};
        pending_.push_back(n);
        hasNoticed_ = true;
        ++stalls_;
        auto report = onStall_;
        // The callback runs on a copy and without the lock, so it may take its time or set a new
        // callback without blocking the main thread on m_.
        lk.unlock();
        if (report) report(n.stall);
        noticed_.notify_all();
        lk.lock();
    }
}

}  // namespace carsim::watchdog
