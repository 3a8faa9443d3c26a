/*
 * Each enable starts a coroutine that waits out kLifetime, then destroys the whole game object,
 * not just this component.
 */
#include "missions/DestructionParticle.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(DestructionParticle)

void DestructionParticle::declare(engine::Class<DestructionParticle>&) {}

void DestructionParticle::OnEnable() { StartCoroutine(destroyLater()); }

engine::Routine DestructionParticle::destroyLater() {
    co_await engine::WaitForSeconds{kLifetime};
    engine().Destroy(gameObject());
}

}  // namespace carsim
