/*
 * Turns the player's entry into a mission offer on the gameplay controller. Both trigger events
 * ask offer() which panel and index the flags select, so leaving hides the same panel that
 * entering showed as long as the flags stay unchanged. The controller carries the result onward:
 * entry stores the index and this object there.
 */
#include "missions/MissionTrigger.h"

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(MissionTrigger)

void MissionTrigger::declare(engine::Class<MissionTrigger>& c) {
    c.field("StuntsMissionindex", &MissionTrigger::StuntsMissionindex)
        .field("TaxiMissionIndex", &MissionTrigger::TaxiMissionIndex)
        .field("CheckPointMissionIndex", &MissionTrigger::CheckPointMissionIndex)
        .field("DestructionMissionIndex", &MissionTrigger::DestructionMissionIndex)
        .field("TaxiMission", &MissionTrigger::TaxiMission)
        .field("StuntsMission", &MissionTrigger::StuntsMission)
        .field("CheckPointMission", &MissionTrigger::CheckPointMission)
        .field("DestructionMission", &MissionTrigger::DestructionMission);
}

// Writes out only when it returns true. A volume with CheckPointMission as its sole flag reaches
// the last branch and offers nothing.
bool MissionTrigger::offer(Offer& out) const {
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return false;
    if (TaxiMission)
        out = {gh->TaxiMissionStartPanel.get(), TaxiMissionIndex};
    else if (StuntsMission)
        out = {gh->StuntsMissionStartPanel.get(), StuntsMissionindex};
    else if (DestructionMission)
        out = {gh->DestructionMissionStartPanel.get(), DestructionMissionIndex};
    else
        return false;
    return true;
}

void MissionTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    // Every volume sounds, also one that offers nothing.
    if (auto* sfx = gh->itemSoundEffect.get()) sfx->PlayOneShot(gh->CheckPoint);
    Offer o{};
    if (!offer(o)) return;
    if (o.panel) o.panel->SetActive(true);
    // Recorded even when the panel is null; entering another offering volume overwrites both
    // values, so the last one entered counts.
    gh->MissionTriggerIndex = o.index;
    gh->CurrentMissionTrigger = gameObject();
}

void MissionTrigger::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    // The index and the volume stay recorded: the panel's start button reads them.
    Offer o{};
    if (offer(o) && o.panel) o.panel->SetActive(false);
}

}  // namespace carsim
