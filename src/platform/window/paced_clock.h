// The window's clock: every frame is one fixed step of game time (1/60 s),
// as the headless virtual clock's, so a recorded session replays exactly;
// tick() waits until that step's moment of real time has come, which paces
// the frames to the display. A frame that runs late is not caught up: the
// schedule starts again from now, and the game runs a little slower.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/engine/time.h"

namespace window {

class PacedClock final : public engine::Clock {
public:
    explicit PacedClock(double step = 1.0 / 60.0);

    double tick() override;  // waits for the next frame's start; returns the step

    // Seconds each frame took between its tick and the next one (the game's
    // frame, drawing and presenting), and between the starts of frames.
    const std::vector<float>& workTimes() const { return work_; }
    const std::vector<float>& intervals() const { return intervals_; }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> step_;
    Clock::time_point next_, lastStart_;
    bool started_ = false;
    std::vector<float> work_, intervals_;
};

}  // namespace window
