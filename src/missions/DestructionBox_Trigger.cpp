/*
 * Reacts to the player hitting one box: adds to the current mission's count and reports completion
 * to the gameplay controller. Mission and controller are looked up at each hit and either may be
 * null; the box still goes off.
 */
#include "missions/DestructionBox_Trigger.h"

#include "gameplay/Gameplay_Handler.h"
#include "missions/DestructionMission.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(DestructionBox_Trigger)

void DestructionBox_Trigger::declare(engine::Class<DestructionBox_Trigger>&) {}

void DestructionBox_Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::Engine& e = engine();
    // Off first: the box cannot count twice.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->setEnabled(false);
    DestructionMission* mission = DestructionMission::instance.get();
    if (mission)
        if (auto* burst = mission->DestructionParticles.get())
            e.Instantiate(*burst, transform().position(), transform().rotation());
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    engine::AudioSource* hit = gh ? gh->PointBoxAudio.get() : nullptr;
    // A hit while the last one still sounds starts the sound over.
    if (hit && hit->isPlaying()) hit->Stop();
    if (mission) mission->totalBoxesDestroyed += 1;
    if (hit) hit->Play();
    // Counted after the increment above: with five entries in the list, the fifth hit completes
    // the mission.
    if (mission && gh && mission->totalBoxesDestroyed >= static_cast<int>(mission->DestructionBoxes.size()))
        gh->DestructionMissionCompleted();
    // Switched off, not destroyed, so that RestoreBoxes can stand the same box up again.
    gameObject()->SetActive(false);
}

}  // namespace carsim
