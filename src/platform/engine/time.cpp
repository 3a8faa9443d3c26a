#include "platform/engine/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::setTimeScale(float s) {
    timeScale_ = (std::isfinite(s) && s > 0.0f) ? s : 0.0f;
}

void Time::beginFrame(double realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(realDelta);
    unscaledTime_ += realDelta;
    double capped = std::min(realDelta, static_cast<double>(kMaximumDeltaTime));
    double scaled = capped * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    accumulator_ += scaled;
}

int Time::fixedStepsDue() {
    // A small tolerance keeps 1/60 s frames from drifting a step late after
    // rounding; the steps themselves are always exactly kFixedDeltaTime.
    constexpr double kEps = 1e-9;
    int steps = 0;
    while (accumulator_ + kEps >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        accumulator_ -= kFixedDeltaTime;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame && accumulator_ >= kFixedDeltaTime) accumulator_ = 0;
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

}  // namespace engine
