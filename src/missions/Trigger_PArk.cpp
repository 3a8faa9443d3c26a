/*
 * Makes the parking offer while a collider tagged "Player" is in the volume: entry starts the
 * sound, staying shows the panel, and leaving ends both. No state is kept here; everything it
 * changes belongs to Gameplay_Handler.
 */
#include "missions/Trigger_PArk.h"

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(Trigger_PArk)

void Trigger_PArk::declare(engine::Class<Trigger_PArk>& c) { (void)c; }

void Trigger_PArk::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    // The stunts offer plays this same audio source, so a change to it is heard at both.
    if (auto* offer = gh->stuntsmissionaudio.get()) offer->Play();
}

void Trigger_PArk::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    if (auto* panel = gh->parkingstartpanel.get()) panel->SetActive(true);
    // Set on each stay step rather than once on entry, so this volume takes the role back if
    // another trigger has written it meanwhile.
    gh->CurrentMissionTrigger = gameObject();
}

void Trigger_PArk::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    if (auto* offer = gh->stuntsmissionaudio.get()) offer->Stop();
    if (auto* panel = gh->parkingstartpanel.get()) panel->SetActive(false);
}

}  // namespace carsim
