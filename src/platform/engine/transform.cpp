/*
 * Stores poses relative to a parent and converts world-space requests through that parent's world
 * pose. The world setters and rotations write the local values and then report through changed(),
 * except the one that takes poses from physics. SetParent also moves ownership of the object
 * between trees and keeps each ancestor's count of physics below it correct.
 */
#include "platform/engine/transform.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"

namespace engine {

CARSIM_REGISTER(Transform)

void Transform::declare(Class<Transform>&) {}

Vec3 Transform::lossyScale() const { return worldPose().scale; }

// Scale first, then rotation, then position: at (1,0,0) with scale 2 and no rotation, local
// (3,0,0) becomes (7,0,0).
Vec3 Transform::TransformPoint(Vec3 local) const {
    const WorldPose w = worldPose();
    return w.position + w.rotation * mul(w.scale, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return inverseTransform(worldPose(), world); }

// Undoes TransformPoint in reverse order, so (7,0,0) in that example gives back (3,0,0).
Vec3 Transform::inverseTransform(const WorldPose& w, Vec3 world) {
    Vec3 l = w.rotation.inverse() * (world - w.position);
    // An axis scaled to nearly zero cannot be inverted; it yields 0 instead of infinity or NaN,
    // which would spread to every child.
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
    return {safe(l.x, w.scale.x), safe(l.y, w.scale.y), safe(l.z, w.scale.z)};
}

void Transform::setPosition(Vec3 p) {
    const Transform* par = poseParent();
    localPosition_ = par ? inverseTransform(par->worldPose(), p) : p;
    changed();
}

void Transform::setRotation(Quat q) {
    const Transform* par = poseParent();
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    // Normalizing stops rounding errors from building up.
    localRotation_ = (par ? par->worldPose().rotation.inverse() * q : q).normalized();
    changed();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    const Transform* par = poseParent();
    if (par) {
        const WorldPose w = par->worldPose();
        localPosition_ = inverseTransform(w, p);
        localRotation_ = (w.rotation.inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    changed();
}

void Transform::LookAt(Vec3 target) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (length(d) < 1e-6f) return;
    d = normalize(d);
    float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    // Rounding can leave d.y just above 1, where asin returns NaN, hence the clamp. A target
    // straight above gives pitch -90; one along +x gives yaw 90.
    float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;
    setRotation(Quat::euler({pitch, yaw, 0}));
}

void Transform::Rotate(Vec3 worldAxis, float degrees) {
    const Quat turn = Quat::angleAxis(degrees, worldAxis);
    const Transform* par = poseParent();
    if (!par) {
        setLocalRotation(turn * localRotation_);
        return;
    }
    const Quat up = par->worldPose().rotation;
    // Goes to world space, turns there, and comes back, so the axis is a world axis even under a
    // rotated parent.
    localRotation_ = (up.inverse() * (turn * (up * localRotation_))).normalized();
    changed();
}

// Moves the position around the point and turns the object by the same angle: half a turn about y
// around the origin takes (2,0,0) to (-2,0,0).
void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat turn = Quat::angleAxis(degrees, axis);
    const Transform* par = poseParent();
    if (!par) {
        localPosition_ = point + turn * (localPosition_ - point);
        localRotation_ = (turn * localRotation_).normalized();
        changed();
        return;
    }
    // The parent once for the pose before and after.
    const WorldPose w = par->worldPose();
    const Vec3 at = w.position + w.rotation * mul(w.scale, localPosition_);
    localPosition_ = inverseTransform(w, point + turn * (at - point));
    localRotation_ = (w.rotation.inverse() * (turn * (w.rotation * localRotation_))).normalized();
    changed();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go) return;
    GameObject* np = newParent ? newParent->gameObject() : nullptr;
    // A parent inside its own subtree would make a cycle.
    for (GameObject* a = np; a; a = a->parent())
        if (a == go) return;
    // An object outside any scene (a template's part) has nowhere to go as a root.
    if (!np && !go->scene()) return;
    // Read while the old parent is still attached; afterwards the same local values would give
    // another world pose.
    Vec3 wp = position();
    Quat wr = rotation();
    std::unique_ptr<GameObject> self;
    if (GameObject* old = go->parent()) {
        auto& kids = old->children_;
        for (auto it = kids.begin(); it != kids.end(); ++it)
            if (it->get() == go) { self = std::move(*it); kids.erase(it); break; }
    } else if (go->scene()) {
        self = go->scene()->detachRoot(go);
    }
    if (!self) return;
    // The old ancestors lose what physics this subtree holds, the new gain it.
    const uint32_t physics = physicsBelow_.n;
    // Has to run before the object is attached elsewhere, because it climbs the old chain through
    // parent(). The matching loop below climbs the new one.
    for (Transform* a = parent(); a; a = a->parent()) a->physicsBelow_.n -= physics;
    Scene* scene = go->scene();
    if (np) {
        np->addChild(std::move(self));
    } else if (scene) {
        scene->addRoot(std::move(self));
    }
    for (Transform* a = parent(); a; a = a->parent()) a->physicsBelow_.n += physics;
    if (worldPositionStays) setPositionAndRotation(wp, wr);
    else changed();
    // The new ancestors may differ from the old in being active, so the object's own state is
    // worked out again.
    if (go->scene()) go->engine().lifecycle().activationChanged(*go);
}

// Same conversion as setPositionAndRotation, but without calling changed().
void Transform::setWorldPoseFromPhysics(Vec3 p, Quat q) {
    const Transform* par = poseParent();
    if (!par) {
        localPosition_ = p;
        localRotation_ = q.normalized();
        return;
    }
    const WorldPose w = par->worldPose();
    localPosition_ = inverseTransform(w, p);
    localRotation_ = (w.rotation.inverse() * q).normalized();
}

void Transform::countPhysics(int delta) {
    // Starts at this transform itself. A delta of -1 casts to 4294967295, and unsigned addition
    // wraps, so 3 becomes 2.
    for (Transform* t = this; t; t = t->parent()) t->physicsBelow_.n += static_cast<uint32_t>(delta);
}

void Transform::physicsMoved() {
    GameObject* go = gameObject();
    if (go && go->activeInHierarchy()) go->engine().physics().transformChanged(*go);
}

}  // namespace engine
