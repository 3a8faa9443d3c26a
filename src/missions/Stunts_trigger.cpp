/*
 * Turns the player's presence in a volume into the stunts offer, working on the audio, panel and
 * current trigger held by Gameplay_Handler. Enter and exit pass through inside_, so several
 * colliders of one vehicle count once.
 */
#include "missions/Stunts_trigger.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(Stunts_trigger)

void Stunts_trigger::declare(engine::Class<Stunts_trigger>&) {}

// Forgets bodies recorded before the object was switched off; a stale one would keep the next
// entry from counting as new.
void Stunts_trigger::OnEnable() { inside_.clear(); }

void Stunts_trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player") || !inside_.enter(other)) return;
    if (auto* gh = Gameplay_Handler::instance.get()) play(gh->stuntsmissionaudio);
}

void Stunts_trigger::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    setActive(gh->stuntstartpanel, true);
    gh->CurrentMissionTrigger = gameObject();
}

void Stunts_trigger::OnTriggerExit(engine::Collider& other) {
    // The tag test comes first, so other colliders are never taken off inside_.
    if (!other.CompareTag("Player") || !inside_.exit(other)) return;
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    stop(gh->stuntsmissionaudio);
    setActive(gh->stuntstartpanel, false);
}

}  // namespace carsim
