// Animation-event receiver of the speed-camera warning: at its point of the
// warning animation, the warning display shows the vehicle's speed.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class enableCurrentSpeed : public engine::Behaviour {
    CARSIM_COMPONENT(enableCurrentSpeed, engine::Behaviour)

public:
    static void declare(engine::Class<enableCurrentSpeed>& c);
    enableCurrentSpeed() = default;
    enableCurrentSpeed(const enableCurrentSpeed&) = default;

    // Skipped while the warning display has not started.
    void EnableCurrentSpeed();
};

}  // namespace carsim
