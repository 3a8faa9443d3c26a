/*
 * Holds the player's presence in a flag that ParkingArea_Handler polls in Update; the bay
 * completes only when this flag is true and the four border flags are false.
 */
#include "missions/ParkingArea_Inside.h"

#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(ParkingArea_Inside)

void ParkingArea_Inside::declare(engine::Class<ParkingArea_Inside>& c) { c.field("isTrue", &ParkingArea_Inside::isTrue); }

void ParkingArea_Inside::OnEnable() { isTrue = false; }

void ParkingArea_Inside::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player")) isTrue = true;
}

void ParkingArea_Inside::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) isTrue = false;
}

}  // namespace carsim
