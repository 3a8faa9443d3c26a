// Game and real time of the frame loop.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/engine/services.h"

namespace engine {

// Where frame durations come from. The virtual clock advances a fixed step per
// frame, so a headless run with the same input is the same run.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds of real time since the previous call (the first call gives 0 or one step).
    virtual double tick() = 0;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double frameStep = 1.0 / 60.0) : step_(frameStep) {}
    double tick() override { return step_; }
    void setStep(double s) {
        if (std::isfinite(s) && s > 0) step_ = s;  // a frame always takes some time
    }
    double step() const { return step_; }

private:
    double step_;
};

class RealClock final : public Clock {
public:
    double tick() override {
        auto now = std::chrono::steady_clock::now();
        double d = started_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
        last_ = now;
        started_ = true;
        return d;
    }

private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
};

// The default clock follows EngineOptions: virtual unless asked for real time.
template <>
struct DefaultBackend<Clock> {
    static std::shared_ptr<Clock> create(Engine& e);
};

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;   // seconds of game time per physics step
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  // a longer frame counts as this long
    static constexpr int kMaxFixedStepsPerFrame = 8;  // the rest of a very long frame is dropped

    float timeScale() const { return timeScale_; }
    // Negative or non-finite scales are bad input from game code; they clamp to 0.
    void setTimeScale(float s);

    // Scaled seconds of this frame; inside a fixed step (FixedUpdate, physics
    // messages) the fixed step itself, so per-step code never sees frame time.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real, this frame
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    double time() const { return time_; }                    // scaled seconds since launch
    double unscaledTime() const { return unscaledTime_; }    // real seconds since launch
    double realtimeSinceStartup() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Frame loop only.
    void beginFrame(double realDelta);
    int fixedStepsDue();  // consumes the accumulator
    void beginFixedStep() { inFixedStep_ = true; fixedTime_ += kFixedDeltaTime; }
    void endFixedStep() { inFixedStep_ = false; }

private:
    float timeScale_ = 1.0f;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    double accumulator_ = 0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
