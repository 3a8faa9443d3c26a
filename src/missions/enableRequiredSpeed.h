// Animation-event receiver of the speed-camera warning: at its point of the
// warning animation, the warning display shows the required speed.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class enableRequiredSpeed : public engine::Behaviour {
    CARSIM_COMPONENT(enableRequiredSpeed, engine::Behaviour)

public:
    static void declare(engine::Class<enableRequiredSpeed>& c);
    enableRequiredSpeed() = default;
    enableRequiredSpeed(const enableRequiredSpeed&) = default;

    // Skipped while the warning display has not started.
    void EnableRequiredSpeed();
};

}  // namespace carsim
