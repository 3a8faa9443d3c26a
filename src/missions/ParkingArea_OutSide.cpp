/*
 * Holds the player's contact with one border in a flag that ParkingArea_Handler polls in Update; a
 * single border reading true is enough to hold off completion.
 */
#include "missions/ParkingArea_OutSide.h"

#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(ParkingArea_OutSide)

void ParkingArea_OutSide::declare(engine::Class<ParkingArea_OutSide>& c) { c.field("isTrue", &ParkingArea_OutSide::isTrue); }

void ParkingArea_OutSide::OnEnable() { isTrue = false; }

void ParkingArea_OutSide::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player")) isTrue = true;
}

void ParkingArea_OutSide::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) isTrue = false;
}

}  // namespace carsim
