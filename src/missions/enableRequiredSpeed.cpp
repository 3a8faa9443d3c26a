/*
 * Forwards the event named EnableRequiredSpeed to the shared warning handler's ShowRequiredSpeed,
 * and drops it when no handler instance exists.
 */
#include "missions/enableRequiredSpeed.h"

#include "missions/SpeedCamFailedAnimHandler.h"

namespace carsim {

CARSIM_REGISTER(enableRequiredSpeed)

void enableRequiredSpeed::declare(engine::Class<enableRequiredSpeed>& c) { c.op("EnableRequiredSpeed", &enableRequiredSpeed::EnableRequiredSpeed); }

void enableRequiredSpeed::EnableRequiredSpeed() {
    if (auto* h = SpeedCamFailedAnimHandler::instance.get()) h->ShowRequiredSpeed();
}

}  // namespace carsim
