#include "platform/engine/animation.h"

#include "platform/engine/engine.h"

namespace engine {

CARSIM_REGISTER(Animator)
CARSIM_REGISTER(ParticleSystem)
CARSIM_REGISTER(Renderer)
CARSIM_REGISTER(Camera)

void Animator::declare(Class<Animator>&) {}

void ParticleSystem::declare(Class<ParticleSystem>& c) {
    c.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("material", &ParticleSystem::material)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop);
}

void Renderer::declare(Class<Renderer>& c) { c.field("sharedMaterial", &Renderer::sharedMaterial); }

Material* Renderer::material() {
    if (!instance_ && sharedMaterial) instance_ = &engine().assets().cloneMaterial(*sharedMaterial);
    return instance_ ? instance_ : sharedMaterial;
}

void Camera::declare(Class<Camera>& c) { c.field("fieldOfView", &Camera::fieldOfView); }

}  // namespace engine
