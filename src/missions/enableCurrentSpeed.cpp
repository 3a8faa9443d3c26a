/*
 * Passes the animation event on to the shared warning handler, looked up at each call, and does
 * nothing without one.
 */
#include "missions/enableCurrentSpeed.h"

#include "missions/SpeedCamFailedAnimHandler.h"

namespace carsim {

CARSIM_REGISTER(enableCurrentSpeed)

void enableCurrentSpeed::declare(engine::Class<enableCurrentSpeed>& c) { c.op("EnableCurrentSpeed", &enableCurrentSpeed::EnableCurrentSpeed); }

void enableCurrentSpeed::EnableCurrentSpeed() {
    if (auto* h = SpeedCamFailedAnimHandler::instance.get()) h->ShowCurrentSpeed();
}

}  // namespace carsim
