/*
 * Registers these components' fields and operations by name, and holds the two methods that reach
 * the engine: one notes an Animator parameter change on the timeline, the other clones a
 * Renderer's private material through the asset library on demand.
 */
#include "platform/engine/animation.h"

#include "platform/engine/engine.h"

namespace engine {

CARSIM_REGISTER(Animator)
CARSIM_REGISTER(ParticleSystem)
CARSIM_REGISTER(Renderer)
CARSIM_REGISTER(Camera)

void Animator::declare(Class<Animator>&) {}

// A parameter that was never set reads as false, so a first SetBool(name, false) is no change and
// leaves no note, while a first true does.
void Animator::SetBool(const std::string& name, bool v) {
    auto [it, added] = bools_.try_emplace(name, v);
    bool changed = added ? v : it->second != v;
    it->second = v;
    if (changed && gameObject() && gameObject()->scene())
        engine().note(TimelineEvent::Kind::Note, gameObject()->path() + " " + name + " = " + (v ? "true" : "false"));
}

void ParticleSystem::declare(Class<ParticleSystem>& c) {
    c.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("material", &ParticleSystem::material)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop);
}

void Renderer::declare(Class<Renderer>& c) {
    c.field("sharedMaterial", &Renderer::sharedMaterial)
        .field("mesh", &Renderer::mesh)
        .field("meshCenter", &Renderer::meshCenter)
        .field("meshSize", &Renderer::meshSize);
}

// Returns null when no material is set. instance_ remembers the clone, so a second call returns it
// without cloning again.
Material* Renderer::material() {
    // A material assigned since the instance was made gets an instance of its own.
    if (sharedMaterial && sharedMaterial != instance_)
        instance_ = sharedMaterial = &engine().assets().cloneMaterial(*sharedMaterial);
    return sharedMaterial;
}

void Camera::declare(Class<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView).field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
