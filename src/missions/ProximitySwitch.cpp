/*
 * Turns enter, exit and disable events into switching one object, acting only when the record of
 * vehicles inside reports a change.
 */
#include "missions/ProximitySwitch.h"

#include "core/steps.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(ProximitySwitch)

void ProximitySwitch::OnDisable() {
    // With no vehicle inside, the object is left as it is.
    if (inside_.empty()) return;
    inside_.clear();
    steps::setActive(switched(), false);
}

void ProximitySwitch::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player") && inside_.enter(other)) steps::setActive(switched(), true);
}

void ProximitySwitch::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player") && inside_.exit(other)) steps::setActive(switched(), false);
}

}  // namespace carsim
