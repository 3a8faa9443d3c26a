/*
 * Ends a stunts run on the first contact of a vehicle: game time stops, audio pauses and a failed
 * panel replaces the touch controls. Nothing here undoes this, so whatever leaves the panel has to
 * restore time scale and audio.
 */
#include "missions/Parkour_ResetTrigger.h"

#include "core/steps.h"
#include "missions/StuntsManager_New.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(Parkour_ResetTrigger)

void Parkour_ResetTrigger::declare(engine::Class<Parkour_ResetTrigger>&) {}

void Parkour_ResetTrigger::OnEnable() { inside_.clear(); }

void Parkour_ResetTrigger::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) inside_.exit(other);
}

void Parkour_ResetTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player") || !inside_.enter(other)) return;
    StuntsManager_New* stunts = StuntsManager_New::instance.get();
    // Tested before the freeze; otherwise the game would stop with no panel to leave by.
    if (!stunts) return;
    engine::Engine& e = engine();
    e.time().setTimeScale(0);
    e.audio().setPause(true);
    setActive(stunts->IsStunts ? stunts->randomstuntsfailedpanel : stunts->FailedScreen, true);
    setActive(stunts->MobileControls, false);
}

}  // namespace carsim
