// Colliders and rigid bodies on scene objects, and the glue that keeps the
// physics world in step with them and delivers its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace engine {

namespace physics {
class World;
}

class Rigidbody;
class PhysicsSystem;

class Collider : public Behaviour {
    CARSIM_COMPONENT(Collider, Behaviour)

public:
    static void declare(Class<Collider>& c);
    Collider() = default;
    Collider(const Collider&) = default;

    bool isTrigger = false;
    Vec3 center{};  // in the object's local space

    Rigidbody* attachedRigidbody() const;
    uint32_t physicsId() const { return id_; }

protected:
    void becameLive() override;
    void becameDead() override;

private:
    friend class PhysicsSystem;
    Fresh<uint32_t, 0xffffffffu> id_;
    Fresh<uint32_t> slot_;
    Fresh<Rigidbody*> body_;
    Fresh<bool> dirty_;  // queued for a pose update before the next step
};

class BoxCollider final : public Collider {
    CARSIM_COMPONENT(BoxCollider, Collider)

public:
    static void declare(Class<BoxCollider>& c);
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;
    Vec3 size{1, 1, 1};
};

class SphereCollider final : public Collider {
    CARSIM_COMPONENT(SphereCollider, Collider)

public:
    static void declare(Class<SphereCollider>& c);
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;
    float radius = 0.5f;
};

class Rigidbody final : public Component {
    CARSIM_COMPONENT(Rigidbody, Component)

public:
    static void declare(Class<Rigidbody>& c);
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;  // per second, as drag, for the spin

    bool isKinematic() const { return isKinematic_; }
    // A kinematic body stops and ignores forces until made non-kinematic.
    void setKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians per second about the world axis the vector points along; the
    // body turns by it each physics step (contacts never make it turn).
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    uint32_t physicsId() const { return id_; }

protected:
    void becameLive() override;
    void becameDead() override;

private:
    friend class PhysicsSystem;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Fresh<Vec3> velocity_;  // kept while not in the world
    Fresh<Vec3> angularVelocity_;
    Fresh<uint32_t, 0xffffffffu> id_;
    Fresh<bool> dirty_;  // queued for a pose update before the next step
};

// What a collision message tells of the other side. When a contact ends the
// velocity and normal are zero.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other's body, if any
    Vec3 relativeVelocity{};
    Vec3 normal{};
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{}, normal{};
    float distance = 0;
};

class PhysicsSystem {
public:
    explicit PhysicsSystem(Engine& e);
    ~PhysicsSystem();

    void step(float dt);
    void transformChanged(GameObject& go);

    bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = ~0u);
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask = ~0u);
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    physics::World& world() { return *world_; }
    size_t colliderCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void reattachColliders(GameObject& root);
    void deliverTrigger(Collider& self, Collider& other, int phase);
    // phase: 0 began, 1 went on, 2 ended (as TriggerEvent::Phase).
    void deliverCollision(Collider& self, Collider& other, Vec3 relVel, Vec3 normal, int phase);

    Engine& engine_;
    std::unique_ptr<physics::World> world_;
    std::vector<Collider*> colliders_;  // by slot, handed to the world as `user`
    std::vector<uint32_t> freeSlots_, releasedSlots_;
    std::vector<Rigidbody*> bodies_;    // live bodies, in the order they went live
    std::vector<Collider*> dirtyColliders_;
    std::vector<Rigidbody*> dirtyBodies_;
};

}  // namespace engine
