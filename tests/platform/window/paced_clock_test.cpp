// The window's clock: every frame is the same fixed step, and a frame is
// never begun before its moment of real time; a stall is not caught up.
// Only lower bounds on real time are checked, which a loaded machine can
// only make longer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window/paced_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(PacedClock, EveryFrameIsOneStepAndNoneStartsEarly) {
    window::PacedClock clock(1.0 / 120);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(clock.tick(), 1.0 / 120);  // the first too, as the headless clock's
    EXPECT_GE(since(start), 6.0 / 120 - 1e-3);
    EXPECT_EQ(clock.intervals().size(), 6u);
    EXPECT_EQ(clock.workTimes().size(), 6u);
}

TEST(PacedClock, AStallIsNotCaughtUpWithARushOfFrames) {
    window::PacedClock clock(1.0 / 100);
    clock.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // fifteen frames late
    clock.tick();
    const Clock::time_point after = Clock::now();
    for (int i = 0; i < 3; ++i) clock.tick();
    EXPECT_GE(since(after), 3.0 / 100 - 1e-3);  // still a step apart, not at once
    EXPECT_GE(clock.workTimes()[0], 0.15f);      // the stall shows as the frame's own time
}

TEST(PacedClock, ANonsenseStepIsASixtiethOfASecond) {
    EXPECT_DOUBLE_EQ(window::PacedClock(0).tick(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(window::PacedClock(-1).tick(), 1.0 / 60);
}

}  // namespace
