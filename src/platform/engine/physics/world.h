// The physics world: static colliders, rigid bodies with their colliders,
// the layer matrix, a fixed step that moves bodies and produces trigger and
// collision events, and line casts. Knows nothing of scene objects; callers
// map their components onto ids and read events back through `user`.
//
// Bodies are dynamic (gravity, velocity, linear drag, a spin that game code
// sets; pushed out of solid colliders along the minimum translation, losing
// the velocity into the contact: inelastic, no friction, and contacts never
// make them turn) or kinematic (moved only by setBodyPose; they stop dynamic
// bodies and detect triggers, and nothing pushes them).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/physics/broad_phase.h"
#include "platform/engine/physics/shapes.h"
#include "platform/engine/physics/triggers.h"

namespace engine::physics {

struct Pose {
    Vec3 position;  // metres
    Quat rotation;
};

// `parent` applied to a pose expressed relative to it.
inline Pose compose(const Pose& parent, const Pose& local) {
    return {parent.position + parent.rotation.rotate(local.position), parent.rotation * local.rotation};
}

struct ColliderDesc {
    ShapeType type = ShapeType::Box;
    Vec3 center;                         // offset from the owner pose, in the owner's axes, already scaled
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // boxes, already scaled; negatives read as positive
    float radius = 0.5f;                 // spheres, already scaled
    Quat localRotation;                  // relative to the owner pose
    bool isTrigger = false;
    int layer = 0;                       // 0..31; out of range reads as 0
    BodyId body = kNone;                 // kNone: a static collider with its own world pose
    Pose pose;                           // owner's world pose (static), or its pose relative to the body
    uint64_t user = 0;                   // opaque, handed back in events and hits
};

struct BodyDesc {
    Pose pose;
    Vec3 velocity;  // m/s
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1;  // kg, > 0 (else 1); shares pushes between two dynamic bodies
    float drag = 0;  // per second, >= 0: v *= 1 / (1 + drag * dt) each step
    // Radians per second about the world axis it points along. The body
    // turns by it at the start of each step, before it moves.
    Vec3 angularVelocity;
    float angularDrag = 0;  // per second, >= 0, as drag
    uint64_t user = 0;
};

// A solid contact that began, went on or ended in the last step. `a` belongs
// to a dynamic body (the lower id when both do); `b` is static, kinematic or
// dynamic. Kinematic and static colliders meeting each other make no collision.
struct CollisionEvent {
    TriggerEvent::Phase phase = TriggerEvent::Phase::Enter;
    ColliderId a = kNone;
    ColliderId b = kNone;
    uint64_t userA = 0;
    uint64_t userB = 0;
    // At the first touch of the step, before resolution (0 when it ended):
    Vec3 relativeVelocity;  // a's body velocity minus b's (0 for static), m/s
    Vec3 normal;            // unit, from b toward a: the direction a was pushed
};

struct RaycastHit {
    ColliderId collider = kNone;
    uint64_t user = 0;
    Vec3 point;
    Vec3 normal;         // outward surface normal of the collider hit
    float distance = 0;  // from the start of the line, metres
};

class World {
public:
    static constexpr Vec3 kDefaultGravity{0, -9.81f, 0};

    World();

    // --- colliders ---------------------------------------------------------
    // Returns kNone when desc.body names no live body. Non-finite numbers in
    // the description read as 0 (rotations as identity).
    ColliderId addCollider(const ColliderDesc& desc);
    // Silent: no Exit or collision ends; every pair of the collider is
    // forgotten. Stale ids are ignored, here and in every setter below.
    void removeCollider(ColliderId id);
    // World pose of a static collider's owner, or the owner's pose relative
    // to its body. A move, not a sweep.
    void setColliderPose(ColliderId id, const Pose& pose);
    // A disabled collider takes no part in anything; disabling is as silent
    // as removal, and enabling again starts with fresh Enters.
    void setColliderEnabled(ColliderId id, bool enabled);
    bool colliderEnabled(ColliderId id) const;
    bool colliderValid(ColliderId id) const;
    // World-space geometry as of the last move (an empty box for stale ids).
    Shape colliderShape(ColliderId id) const;

    // --- bodies ------------------------------------------------------------
    BodyId addBody(const BodyDesc& desc);
    // Removes the body and all its colliders (their ids become stale), as
    // silently as removeCollider.
    void removeBody(BodyId id);
    // Teleport: colliders follow at once; nothing is swept.
    void setBodyPose(BodyId id, const Pose& pose);
    Pose bodyPose(BodyId id) const;
    Vec3 velocity(BodyId id) const;
    // Kinematic bodies keep the value (reported in relative velocities) but
    // are not moved by it.
    void setVelocity(BodyId id, Vec3 velocity);
    // Radians per second about the vector's direction; kinematic bodies keep
    // it without turning, as for setVelocity.
    Vec3 angularVelocity(BodyId id) const;
    void setAngularVelocity(BodyId id, Vec3 angularVelocity);
    // Making a body kinematic stops it (velocity 0).
    void setKinematic(BodyId id, bool kinematic);
    bool isKinematic(BodyId id) const;
    void setUseGravity(BodyId id, bool useGravity);
    // A disabled body does not move and its colliders take no part (silently,
    // as for setColliderEnabled).
    void setBodyEnabled(BodyId id, bool enabled);
    bool bodyValid(BodyId id) const;

    // --- layers and gravity ------------------------------------------------
    // Symmetric; by default every layer collides with every layer. Filters
    // both solid contacts and triggers. Layers outside 0..31: the setter
    // ignores them, the query answers false.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    void setGravity(Vec3 g);  // m/s^2, default kDefaultGravity
    Vec3 gravity() const { return gravity_; }

    // --- stepping ----------------------------------------------------------
    // Integrates dynamic bodies over dt seconds (a fixed step; dt <= 0 or
    // non-finite integrates nothing but still finds overlaps), resolves
    // contacts, finds overlaps and diffs them into the events below. Must not
    // be called from inside itself.
    void step(float dt);

    // Events of the last step: Exits, then Enters, then Stays, each in
    // ascending (trigger, other) order. Valid until the next step; adding or
    // removing colliders meanwhile is fine. A dynamic body's collider
    // overlaps whatever it touched anywhere along the step's move: a volume
    // crossed within one step gets Enter, then Exit in the next, and a body
    // that drives out of a volume gets a last Stay for that step and its
    // Exit in the next.
    std::span<const TriggerEvent> triggerEvents() const { return triggerEvents_; }
    // Contacts that began in the last step, in ascending (a, b) order.
    std::span<const CollisionEvent> collisionEvents() const { return collisionEvents_; }
    // Contacts that ended (Exit, first) or went on (Stay) in the last step,
    // each group in ascending (a, b) order. A removed or disabled collider
    // ends its contacts silently, as for triggers.
    std::span<const CollisionEvent> contactEvents() const { return contactEvents_; }

    // --- queries -----------------------------------------------------------
    // Nearest collider the segment from..to enters, among enabled colliders
    // whose layer bit is set in layerMask; triggers only when asked. A
    // collider containing `from` is not hit. Ties go to the lower id.
    bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = ~0u, bool hitTriggers = false) const;

    size_t colliderCount() const { return colliderCount_; }
    size_t bodyCount() const { return bodyCount_; }

private:
    struct Collider {
        ColliderDesc desc;
        Shape shape;  // world space
        Aabb aabb;    // tight, of shape
        int32_t proxy = DynamicTree::kNull;
        uint32_t generation = 0;
        bool alive = false;
        bool enabled = true;
    };
    struct Body {
        BodyDesc desc;
        std::vector<uint32_t> colliders;  // slots, in the order they were added
        uint32_t generation = 0;
        bool alive = false;
        bool enabled = true;
        // Within a step: moved and swept against the static world (its pairs
        // are known), and pushed afterwards by another body (they are not).
        bool swept = false;
        bool nudged = false;
    };
    // A contact touched in this step, with what it looked like at first touch.
    struct Touch {
        PairSet::Key key;
        uint32_t order;  // keeps the first touch first among equal keys
        Vec3 relativeVelocity;
        Vec3 normal;
    };

    Collider* findCollider(ColliderId id);
    const Collider* findCollider(ColliderId id) const;
    Body* findBody(BodyId id);
    const Body* findBody(BodyId id) const;
    ColliderId colliderId(uint32_t slot) const;
    bool active(const Collider& c) const;
    bool isDynamic(const Collider& c) const;
    bool pairLayers(const Collider& a, const Collider& b) const;
    DynamicTree& treeOf(const Collider& c);

    void updateShape(Collider& c);
    void attach(uint32_t slot);
    void detach(uint32_t slot);  // out of its tree, pairs forgotten
    // Collider shapes (unless already current) and tree leaves after b moved.
    void refreshBody(Body& b, Vec3 displacement, bool shapesCurrent = false);
    void destroyCollider(uint32_t slot);

    void moveBody(uint32_t bodySlot, float dt);
    void turnBody(Body& b, float dt);
    void gatherObstacles(uint32_t bodySlot, const Aabb& box);
    Aabb sweptBounds(const Body& b, Vec3 delta) const;
    void sweepTriggers(const Body& b, Vec3 delta);
    bool pushOut(Body& b, Vec3& v);
    void settle(const Body& b, Vec3 v, bool pushedLast);
    void bodyPairs();
    void staticOverlaps();
    void publishEvents();
    void addTriggerPair(uint32_t slotA, uint32_t slotB);
    void touch(uint32_t dynamicSlot, uint32_t otherSlot, Vec3 relativeVelocity, Vec3 normalTowardDynamic);

    std::vector<Collider> colliders_;
    std::vector<uint32_t> freeColliders_;
    std::vector<Body> bodies_;
    std::vector<uint32_t> freeBodies_;
    size_t colliderCount_ = 0;
    size_t bodyCount_ = 0;

    DynamicTree staticTree_;
    DynamicTree bodyTree_;
    uint32_t layerMasks_[32];
    Vec3 gravity_ = kDefaultGravity;

    PairSet triggerPairs_;
    PairSet contactPairs_;
    std::vector<Touch> touches_;
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<CollisionEvent> collisionEvents_;
    std::vector<CollisionEvent> contactEvents_;

    // Step scratch, kept to avoid allocating every step.
    std::vector<uint32_t> obstacles_;
    Aabb obstacleBox_;
    std::vector<PairSet::Key> pushedPairs_;  // (own slot, obstacle slot) pushed apart in this move
    std::vector<uint64_t> bodyPairScratch_;
    bool locked_ = false;
};

}  // namespace engine::physics
