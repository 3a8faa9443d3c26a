#include "platform/engine/transform.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"

namespace engine {

CARSIM_REGISTER(Transform)

void Transform::declare(Class<Transform>&) {}

Transform* Transform::parent() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

void Transform::setLocalPosition(Vec3 p) { localPosition_ = p; changed(); }
void Transform::setLocalRotation(Quat q) { localRotation_ = q.normalized(); changed(); }
void Transform::setLocalScale(Vec3 s) { localScale_ = s; changed(); }

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? mul(p->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * mul(lossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 l = rotation().inverse() * (world - position());
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
    return {safe(l.x, s.x), safe(l.y, s.y), safe(l.z, s.z)};
}

void Transform::setPosition(Vec3 p) {
    const Transform* par = parent();
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    changed();
}

void Transform::setRotation(Quat q) {
    const Transform* par = parent();
    localRotation_ = (par ? par->rotation().inverse() * q : q).normalized();
    changed();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    const Transform* par = parent();
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    localRotation_ = (par ? par->rotation().inverse() * q : q).normalized();
    changed();
}

void Transform::LookAt(Vec3 target) {
    Vec3 d = target - position();
    if (length(d) < 1e-6f) return;
    d = normalize(d);
    float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;
    setRotation(Quat::euler({pitch, yaw, 0}));
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (length(d) < 1e-6f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = Quat::angleAxis(degrees, axis);
    setPositionAndRotation(point + q * (position() - point), q * rotation());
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
    Scene* scene = go->scene();
    if (np) {
        np->addChild(std::move(self));
    } else if (scene) {
        scene->addRoot(std::move(self));
    }
    if (worldPositionStays) setPositionAndRotation(wp, wr);
    else changed();
    if (go->scene()) go->engine().lifecycle().activationChanged(*go);
}

void Transform::setWorldPoseFromPhysics(Vec3 p, Quat q) {
    const Transform* par = parent();
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    localRotation_ = (par ? par->rotation().inverse() * q : q).normalized();
}

void Transform::changed() {
    GameObject* go = gameObject();
    if (go && go->activeInHierarchy()) go->engine().physics().transformChanged(*go);
}

}  // namespace engine
