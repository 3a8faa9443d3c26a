/*
 * Switches gravity and the hum through the gameplay controller, with inside_ deciding which
 * collider events count. Enter and exit act only when inside_ accepts the event, and OnDisable
 * undoes a visit still open. The controller is looked up afresh each time, and nothing is switched
 * when it is null.
 */
#include "missions/ZeroGravityTrigger.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/path/path.h"

namespace carsim {

using namespace steps;

CARSIM_REGISTER(ZeroGravityTrigger)

namespace {

void setGravity(Gameplay_Handler& gh, bool on) {
    if (auto* vehicle = gh.CurrentVehicle.get())
        if (auto* body = vehicle->GetComponent<engine::Rigidbody>()) body->setUseGravity(on);
}

}  // namespace

void ZeroGravityTrigger::declare(engine::Class<ZeroGravityTrigger>&) {}

void ZeroGravityTrigger::OnEnable() { inside_.clear(); }

void ZeroGravityTrigger::OnDisable() {
    // An empty inside_ leaves nothing to undo. Otherwise gravity returns and the hum stops,
    // without the exit sound.
    if (inside_.empty()) return;
    inside_.clear();
    if (auto* gh = Gameplay_Handler::instance.get()) {
        setActive(gh->ZeroGravityAudio, false);
        setGravity(*gh, true);
    }
}

void ZeroGravityTrigger::OnTriggerEnter(engine::Collider& other) {
    // The tag is tested first, so other colliders never reach inside_.
    if (!other.CompareTag("Player") || !inside_.enter(other)) return;
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    setActive(gh->ZeroGravityAudio, true);
    setGravity(*gh, false);
    if (auto* mover = path::PathMover::instance.get()) mover->Play();
}

void ZeroGravityTrigger::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player") || !inside_.exit(other)) return;
    auto* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    setActive(gh->ZeroGravityAudio, false);
    setGravity(*gh, true);
    play(gh->ZeroGravityExit);
}

}  // namespace carsim
