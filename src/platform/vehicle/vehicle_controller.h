// An arcade vehicle on a rigid body: throttle, brake, reverse and steering,
// a top speed, and gears derived from speed. Driven by the keyboard axes,
// the on-screen controls of the current mobile mode, or a scenario; not
// while the driving camera circles it in its intro mode.
#pragma once

#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"

namespace vehicle {

class VehicleController final : public engine::Behaviour {
    CARSIM_COMPONENT(VehicleController, engine::Behaviour)

public:
    static void declare(engine::Class<VehicleController>& c);
    VehicleController() = default;
    VehicleController(const VehicleController&) = default;

    float maxSpeed = 180.0f;           // km/h
    float maxReverseSpeed = 40.0f;     // km/h
    float acceleration = 12.0f;        // m/s^2 at full throttle
    float brakeDeceleration = 25.0f;   // m/s^2 at full brake
    float coastDeceleration = 2.0f;    // m/s^2 with no pedal
    float steerDegreesPerSecond = 70.0f;
    int gears = 6;
    bool canControl = true;
    engine::Ref<engine::AudioSource> engineSound;

    // Signed speed along the vehicle's forward axis, m/s, as of the last step.
    float forwardSpeed() const { return forwardSpeed_; }
    float speedKmh() const;
    // "1".."gears", "N" or "R".
    std::string gearLabel() const;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    float forwardSpeed_ = 0;
    float throttle_ = 0, brake_ = 0;
};

}  // namespace vehicle
