// The two wall clocks: the system's, and a virtual one for headless runs.
#pragma once

#include "platform/culture/culture.h"

namespace engine {
class Engine;
}

namespace carsim::culture {

// The system clock in the system's time zone (TZ, else /etc/localtime).
class SystemWallClock final : public WallClock {
public:
    LocalTime now() override;
};

// Starts at a fixed local date and time when the engine starts and runs with
// the engine's real (clock) time, so a headless run on the virtual engine
// clock sees the same dates every time. Scenarios and tests move it.
class VirtualWallClock final : public WallClock {
public:
    // 2025-03-10 10:00:00, a Monday morning.
    static LocalTime defaultStart();

    explicit VirtualWallClock(engine::Engine& e, LocalTime start = defaultStart());
    LocalTime now() override;
    // From now on the clock reads `t` and runs on from there.
    void set(LocalTime t);
    // Moves the clock by `d` (negative: back, as a player setting the device clock back).
    void advance(std::chrono::milliseconds d);

private:
    std::chrono::milliseconds sinceLaunch() const;
    engine::Engine& engine_;
    LocalTime start_;
};

}  // namespace carsim::culture
