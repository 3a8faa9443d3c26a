// A steady yaw of 100 degrees per second of game time about the world up
// axis, pitch and roll held as they were when the scene started (a display
// turning on its stand).
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace carsim {

class Rotate : public engine::Behaviour {
    CARSIM_COMPONENT(Rotate, engine::Behaviour)

public:
    static void declare(engine::Class<Rotate>& c);
    Rotate() = default;
    Rotate(const Rotate&) = default;

    static constexpr float kDegreesPerSecond = 100.0f;

    engine::Vec3 angle{};  // world Euler angles (pitch, yaw, roll), degrees; taken at start

    void Start() override;
    void Update() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
