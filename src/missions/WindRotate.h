// Wind-driven blades (a wind turbine's rotor, a windmill's sails) turning
// about their own x axis at 200 degrees per second of game time.
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class WindRotate : public engine::Behaviour {
    CARSIM_COMPONENT(WindRotate, engine::Behaviour)

public:
    static void declare(engine::Class<WindRotate>& c);
    WindRotate() = default;
    WindRotate(const WindRotate&) = default;

    static constexpr float kDegreesPerSecond = 200.0f;

    void Update() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
