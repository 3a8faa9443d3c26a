#include "missions/Reset_Trigger.h"

#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(Reset_Trigger)

void Reset_Trigger::declare(engine::Class<Reset_Trigger>&) {}

void Reset_Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    // Both colliders of a vehicle may report in one step; the switch happens
    // at the end of the frame, and one is enough.
    engine::SceneManager& scenes = engine().scenes();
    if (!scenes.switchPending()) scenes.LoadScene("Gameplay");
}

}  // namespace carsim
