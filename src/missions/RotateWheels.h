// Spins a wheel about its own x axis at 1000 degrees per second, on the
// physics clock. The vehicle switches it off when it becomes active; the
// garage's tire-smoke panel switches it on for the rear wheels of the shown
// vehicle.
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace carsim {

class RotateWheels : public engine::Behaviour {
    CARSIM_COMPONENT(RotateWheels, engine::Behaviour)

public:
    static void declare(engine::Class<RotateWheels>& c);
    RotateWheels() = default;
    RotateWheels(const RotateWheels&) = default;

    static constexpr float kDegreesPerSecond = 1000.0f;

    engine::Ref<engine::Transform> Wheel;

    void FixedUpdate() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
