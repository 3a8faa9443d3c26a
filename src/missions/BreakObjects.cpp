/*
 * Frees a kinematic prop on contact with an object tagged Player. No hit is remembered, so later
 * hits sound again.
 */
#include "missions/BreakObjects.h"

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(BreakObjects)

void BreakObjects::declare(engine::Class<BreakObjects>&) {}

void BreakObjects::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    if (Gameplay_Handler* gh = Gameplay_Handler::instance.get())
        if (auto* sfx = gh->itemSoundEffect.get()) sfx->PlayOneShot(gh->MetalSoundEffect);
    // Outside the sound's null checks, so the prop comes loose even where no gameplay controller
    // exists.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->setKinematic(false);
}

}  // namespace carsim
