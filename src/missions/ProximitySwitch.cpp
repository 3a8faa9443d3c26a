#include "missions/ProximitySwitch.h"

#include "core/steps.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(ProximitySwitch)

void ProximitySwitch::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player") && inside_.enter(other)) steps::setActive(switched(), true);
}

void ProximitySwitch::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player") && inside_.exit(other)) steps::setActive(switched(), false);
}

}  // namespace carsim
