#include "missions/CheckpointTrigger_Parkour.h"

#include "gameplay/Gameplay_Handler.h"
#include "missions/ParkourMission.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(CheckpointTrigger_Parkour)

void CheckpointTrigger_Parkour::declare(engine::Class<CheckpointTrigger_Parkour>&) {}

void CheckpointTrigger_Parkour::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    // The vehicle's other collider may report in the same step; the
    // checkpoint is already taken (its object goes off below, and an object
    // switched off hears no more of this step's reports).
    if (auto* box = GetComponent<engine::BoxCollider>()) box->setEnabled(false);
    if (auto* course = ParkourMission::instance.get()) course->CurrentCheckpoint += 1;
    if (auto* gh = Gameplay_Handler::instance.get())
        if (auto* sfx = gh->itemSoundEffect.get()) sfx->PlayOneShot(gh->CheckPoint);
    gameObject()->SetActive(false);
}

}  // namespace carsim
