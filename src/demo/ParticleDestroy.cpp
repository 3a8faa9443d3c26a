/*
 * Adds up frame time in t and destroys its own object on the first update where t exceeds
 * lifeTime.
 */
#include "demo/ParticleDestroy.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(ParticleDestroy)

void ParticleDestroy::declare(engine::Class<ParticleDestroy>& c) {
    c.field("lifeTime", &ParticleDestroy::lifeTime).field("t", &ParticleDestroy::t);
}

void ParticleDestroy::Update() {
    t += engine().time().deltaTime();
    if (t > lifeTime) engine().Destroy(gameObject());
}

}  // namespace carsim
