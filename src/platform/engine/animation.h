// Animator boolean parameters and particle systems: the parts the game drives.
#pragma once

#include <map>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace engine {

class Animator final : public Behaviour {
    CARSIM_COMPONENT(Animator, Behaviour)

public:
    static void declare(Class<Animator>& c);
    Animator() = default;
    Animator(const Animator&) = default;

    // A change shows on the timeline ("Canvas/DamageAnim GotHit = true").
    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    const std::map<std::string, bool>& bools() const { return bools_; }

private:
    std::map<std::string, bool> bools_;
};

class ParticleSystem final : public Behaviour {
    CARSIM_COMPONENT(ParticleSystem, Behaviour)

public:
    static void declare(Class<ParticleSystem>& c);
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;

    bool playOnAwake = true;
    Material* material = nullptr;  // the renderer's material
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_ && isLive(); }

protected:
    void becameLive() override {
        Behaviour::becameLive();
        if (playOnAwake) playing_ = true;
    }

private:
    Fresh<bool> playing_;
};

// The built-in shapes a renderer draws: a cube, a sphere, and a cylinder
// along the object's y axis (a wheel turned on its side).
enum class MeshShape { Cube, Sphere, Cylinder };

// Draws its object with a material (a body, a wheel, a sign). The shape is
// the box of a DecalSurface on the same object (a painted body), else its
// collider's, else `mesh` at meshCenter and meshSize in the object's space.
class Renderer final : public Behaviour {
    CARSIM_COMPONENT(Renderer, Behaviour)

public:
    static void declare(Class<Renderer>& c);
    Renderer() = default;
    Renderer(const Renderer&) = default;
    // Once the renderer has its own instance, this is that instance: a copy
    // draws with what the original draws with now.
    Material* sharedMaterial = nullptr;
    MeshShape mesh = MeshShape::Cube;
    Vec3 meshCenter{};
    Vec3 meshSize{1, 1, 1};
    // This renderer's own copy of its material, made on first use. A copy of
    // the renderer makes its own again: it never shares the original's.
    Material* material();
    // Draws with `m` from now on; a copy the renderer held is dropped.
    void setMaterial(Material* m) {
        sharedMaterial = m;
        instance_ = nullptr;
    }
    // What it draws with now, without making a copy (its instance, once made, is sharedMaterial).
    const Material* currentMaterial() const { return sharedMaterial; }

private:
    Fresh<Material*> instance_;
};

class Camera final : public Behaviour {
    CARSIM_COMPONENT(Camera, Behaviour)

public:
    static void declare(Class<Camera>& c);
    Camera() = default;
    Camera(const Camera&) = default;
    float fieldOfView = 60.0f;  // vertical, degrees
    Color backgroundColor{0.49f, 0.71f, 0.90f, 1};  // the sky
};

}  // namespace engine

CARSIM_ENUM(engine::MeshShape, "Cube", "Sphere", "Cylinder")
