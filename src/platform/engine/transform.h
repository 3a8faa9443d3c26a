// Position, rotation and scale of a scene object, relative to its parent.
#pragma once

#include <cstring>

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace engine {

class Transform final : public Component {
    CARSIM_COMPONENT(Transform, Component)

public:
    static constexpr bool kNotCreatable = true;  // every object has exactly one
    static void declare(Class<Transform>& c);

    Transform() = default;
    Transform(const Transform&) = default;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    // Inline: scenery turns by the thousand every frame.
    void setLocalPosition(Vec3 p) { localPosition_ = p; changed(); }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); changed(); }
    void setLocalScale(Vec3 s) { localScale_ = s; changed(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

    // World space, through the parent chain.
    // Inline: look-ats read the vehicle's pose by the thousand every frame.
    Vec3 position() const { return worldPose().position; }
    Quat rotation() const { return worldPose().rotation; }
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Turns about a world axis through the object's position.
    void Rotate(Vec3 worldAxis, float degrees);
    // Turns about one of the object's own axes (given in its local space).
    void RotateLocal(Vec3 localAxis, float degrees) {
        setLocalRotation(localRotation_ * Quat::angleAxis(degrees, localAxis));
    }
    // Orbits `worldPoint` about a world axis: position and rotation both turn.
    void RotateAround(Vec3 worldPoint, Vec3 worldAxis, float degrees);
    // Forward toward the target, up toward world up; a target at the
    // object's own position leaves it as it is.
    void LookAt(Vec3 worldTarget);
    // The same with another up hint (Quat::lookRotation). Inline, with the
    // parent looked up once for both the position and the rotation:
    // look-ats turn by the thousand every frame, and out of line each waited
    // on its own square roots before the next could start.
    void LookAt(Vec3 worldTarget, Vec3 worldUp) {
        const Transform* par = poseParent();
        if (!par) {
            lookAlong(nullptr, WorldPose{}, worldTarget - localPosition_, worldUp);
            return;
        }
        const WorldPose w = par->worldPose();
        lookAlong(par, w, worldTarget - (w.position + w.rotation * mul(w.scale, localPosition_)), worldUp);
    }
    // Forward along a world direction, up toward the hint; a zero direction
    // leaves the object as it is.
    void LookAlong(Vec3 worldDirection, Vec3 worldUp = Vec3::up()) {
        const Transform* par = poseParent();
        lookAlong(par, par ? par->worldPose() : WorldPose{}, worldDirection, worldUp);
    }

    Transform* parent() const { return parent_.transform; }
    // Re-parents, keeping the world pose when asked.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // Physics writes a body's pose back without notifying itself.
    void setWorldPoseFromPhysics(Vec3 p, Quat q);

private:
    friend class GameObject;
    friend class PhysicsSystem;
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
    };
    // The world pose in one walk up the parent chain: asking the parent for
    // its position, rotation and scale one by one walked the chain again for
    // each, which grows with the square of the depth of scenery nested in
    // groups. The same operations in the same order as those three would
    // give. Inline, so that the top of the chain stays in registers.
    WorldPose worldPose() const {
        const Transform* p = poseParent();
        if (!p) return {localPosition_, localRotation_, localScale_};
        const WorldPose w = p->worldPose();
        return {w.position + w.rotation * mul(w.scale, localPosition_), w.rotation * localRotation_,
                mul(w.scale, localScale_)};
    }
    // The nearest ancestor whose pose moves anything. A group at the origin,
    // unturned and unscaled (how scene files gather scenery, thousands of
    // objects under one), composes as nothing: poses under it skip its maths,
    // with the same results. Compared bit for bit, so only an exact identity
    // is skipped.
    const Transform* poseParent() const {
        const Transform* p = parent();
        while (p && p->composesAsNothing()) p = p->parent();
        return p;
    }
    bool composesAsNothing() const {
        static constexpr Vec3 kZero{0, 0, 0};
        static constexpr Quat kIdentity{0, 0, 0, 1};
        static constexpr Vec3 kOne{1, 1, 1};
        return std::memcmp(&localPosition_, &kZero, sizeof(Vec3)) == 0 &&
               std::memcmp(&localRotation_, &kIdentity, sizeof(Quat)) == 0 &&
               std::memcmp(&localScale_, &kOne, sizeof(Vec3)) == 0;
    }
    static Vec3 inverseTransform(const WorldPose& w, Vec3 world);
    // Sets the world rotation looking along `worldDirection`, under a parent
    // whose pose is given (null parent: a root).
    void lookAlong(const Transform* parent, const WorldPose& parentPose, Vec3 worldDirection, Vec3 worldUp) {
        if (dot(worldDirection, worldDirection) < 1e-12f) return;
        // Both unit length and made afresh every call: nothing drifts to renormalise.
        const Quat world = Quat::lookRotation(worldDirection, worldUp);
        localRotation_ = parent ? parentPose.rotation.inverse() * world : world;
        changed();
    }
    void changed() {
        if (physicsBelow_.n != 0) physicsMoved();  // else nothing in the physics world moves with it
    }
    void physicsMoved();
    // Adds to the count of this object and every ancestor.
    void countPhysics(int delta);

    // Live colliders and rigid bodies on this object and below it, kept by
    // the physics system. A subtree without any moves without telling it:
    // scenery turns by the thousand every frame. A copy starts at 0 and
    // counts its own. (First, where it fits in the space the base class
    // leaves, beside the pose it guards.)
    struct PhysicsCount {
        PhysicsCount() = default;
        PhysicsCount(const PhysicsCount&) {}
        PhysicsCount& operator=(const PhysicsCount&) { return *this; }
        uint32_t n = 0;
    };
    PhysicsCount physicsBelow_;
    // The parent object's transform (its object's link, kept by GameObject),
    // here beside the pose: every world pose walks it. A copy starts
    // unlinked, as the copied object has no parent yet.
    struct ParentLink {
        ParentLink() = default;
        ParentLink(const ParentLink&) {}
        ParentLink& operator=(const ParentLink&) { return *this; }
        Transform* transform = nullptr;
    };
    ParentLink parent_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
