/*
 * Keeps the physics world in step with the scene: live colliders and bodies are registered in it,
 * it is stepped, and the resulting poses and messages come back to the game objects. A component
 * holds a world id that is physics::kNone while it is not registered, and that test guards most
 * calls here. Each collider also sits in a slot table, and its slot number travels through the
 * world as the user value, so events and ray hits lead back to the component. Pose changes made by
 * game code are queued and enter the world at the start of the next step.
 */
#include "platform/engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/guarded.h"
#include "platform/engine/physics/world.h"

namespace engine {

CARSIM_REGISTER(Collider)
CARSIM_REGISTER(BoxCollider)
CARSIM_REGISTER(SphereCollider)
CARSIM_REGISTER(Rigidbody)

void Collider::declare(Class<Collider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}
void BoxCollider::declare(Class<BoxCollider>& c) { c.field("size", &BoxCollider::size); }
void SphereCollider::declare(Class<SphereCollider>& c) { c.field("radius", &SphereCollider::radius); }
void Rigidbody::declare(Class<Rigidbody>& c) {
    // The bindings go to the members, not the setters, so a value written through them reaches the
    // world when addBody next reads it.
    c.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_);
}

namespace {

physics::Pose poseOf(const Transform& t) { return {t.position(), t.rotation()}; }

// The collider's object pose relative to its body's object.
physics::Pose relativePose(const Transform& body, const Transform& child) {
    // The inverse rotation turns the world offset into the body's axes. With an unrotated body at
    // (10, 0, 0) and a child at (12, 0, 0) the relative position is (2, 0, 0), wherever the pair
    // is moved together.
    Quat inv = body.rotation().inverse();
    return {inv * (child.position() - body.position()), inv * child.rotation()};
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const { return body_; }

void Collider::becameLive() {
    engine().physics().addCollider(*this);
    Behaviour::becameLive();
}

void Collider::becameDead() {
    engine().physics().removeCollider(*this);
    Behaviour::becameDead();
}

void Rigidbody::becameLive() { engine().physics().addBody(*this); }
void Rigidbody::becameDead() { engine().physics().removeBody(*this); }

void Rigidbody::setKinematic(bool k) {
    isKinematic_ = k;
    if (k) {
        // The stored copies are cleared too, so a body made kinematic and back while outside the
        // world does not enter it with its old speed.
        velocity_ = Vec3{};
        angularVelocity_ = Vec3{};
    }
    if (id_ != physics::kNone) engine().physics().world().setKinematic(id_, k);
}

void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
    if (id_ != physics::kNone) engine().physics().world().setUseGravity(id_, g);
}

Vec3 Rigidbody::velocity() const {
    // While registered, the world's value is the current one; velocity_ holds only the last value
    // set or the one saved by removeBody.
    if (id_ != physics::kNone) return gameObject()->engine().physics().world().velocity(id_);
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    // One NaN or infinite component rejects the whole vector and the previous velocity stays.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    velocity_ = v;
    if (id_ != physics::kNone) engine().physics().world().setVelocity(id_, v);
}

Vec3 Rigidbody::angularVelocity() const {
    if (id_ != physics::kNone) return gameObject()->engine().physics().world().angularVelocity(id_);
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) return;
    angularVelocity_ = w;
    if (id_ != physics::kNone) engine().physics().world().setAngularVelocity(id_, w);
}

PhysicsSystem::PhysicsSystem(Engine& e) : engine_(e), world_(std::make_unique<physics::World>()) {}
PhysicsSystem::~PhysicsSystem() = default;

size_t PhysicsSystem::colliderCount() const { return world_->colliderCount(); }

void PhysicsSystem::addCollider(Collider& c) {
    if (c.id_ != physics::kNone) return;
    const Transform& t = c.transform();
    // Absolute scale keeps extents and radii from going negative on mirrored objects.
    Vec3 s = vabs(t.lossyScale());
    physics::ColliderDesc d;
    d.center = mul(c.center, s);
    d.isTrigger = c.isTrigger;
    d.layer = c.gameObject()->layer;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        d.type = physics::ShapeType::Box;
        // Size is the full edge length, the world wants half: size (1, 2, 1) at scale (2, 1, 1)
        // gives half extents (1, 1, 0.5).
        d.halfExtents = mul(vabs(box->size), s) * 0.5f;
    } else if (auto* sph = dynamic_cast<SphereCollider*>(&c)) {
        d.type = physics::ShapeType::Sphere;
        // A sphere cannot stretch, so the largest scale axis wins: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        d.radius = std::fabs(sph->radius) * std::max({s.x, s.y, s.z});
    } else {
        return;
    }
    // The body is the nearest live Rigidbody on the object or above it.
    Rigidbody* body = nullptr;
    for (GameObject* g = c.gameObject(); g && !body; g = g->parent())
        if (auto* rb = g->GetComponent<Rigidbody>(); rb && rb->id_ != physics::kNone) body = rb;
    if (body) {
        // An attached collider is placed relative to its body, a static one in world space; step
        // makes the same choice when it updates a moved collider.
        d.body = body->id_;
        d.pose = relativePose(body->transform(), t);
    } else {
        d.pose = poseOf(t);
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        colliders_[slot] = &c;
    } else {
        slot = static_cast<uint32_t>(colliders_.size());
        colliders_.push_back(&c);
    }
    d.user = slot;
    c.id_ = world_->addCollider(d);
    c.body_ = body;
    c.slot_ = slot;
    // The world took no collider: the slot is given back and the transform's count is left alone,
    // matching removeCollider, which returns early for kNone.
    if (c.id_ == physics::kNone) {
        colliders_[slot] = nullptr;
        releasedSlots_.push_back(slot);
        return;
    }
    // Must stay paired with the -1 in removeCollider, since transformChanged skips children whose
    // physics count is zero.
    c.transform().countPhysics(+1);
}

void PhysicsSystem::removeCollider(Collider& c) {
    if (c.id_ == physics::kNone) return;
    c.transform().countPhysics(-1);
    world_->removeCollider(c.id_);
    colliders_[c.slot_] = nullptr;
    // Not reused before the next step: events of this step may still name it.
    releasedSlots_.push_back(c.slot_);
    // The queue holds raw pointers that the next step will follow, so the entry has to go now. The
    // flag avoids searching the queue when the collider is not in it.
    if (c.dirty_) std::erase(dirtyColliders_, &c);
    c.dirty_ = false;
    c.id_ = physics::kNone;
    c.body_ = nullptr;
}

void PhysicsSystem::addBody(Rigidbody& b) {
    if (b.id_ != physics::kNone) return;
    physics::BodyDesc d;
    d.pose = poseOf(b.transform());
    d.velocity = b.isKinematic_ ? Vec3{} : b.velocity_;
    d.isKinematic = b.isKinematic_;
    d.useGravity = b.useGravity_;
    // A zero, negative or NaN mass fails the comparison and becomes 1.
    d.mass = b.mass > 0 ? b.mass : 1.0f;
    d.drag = std::max(0.0f, b.drag);
    d.angularVelocity = b.isKinematic_ ? Vec3{} : b.angularVelocity_;
    d.angularDrag = std::max(0.0f, b.angularDrag);
    b.id_ = world_->addBody(d);
    if (b.id_ != physics::kNone) b.transform().countPhysics(+1);
    bodies_.push_back(&b);
    // Colliders that went live earlier are static or tied to a body further up. Adding them again
    // lets the parent walk in addCollider find this body, which works only because id_ is already
    // set.
    reattachColliders(*b.gameObject());
}

void PhysicsSystem::removeBody(Rigidbody& b) {
    if (b.id_ == physics::kNone) return;
    // Saved before the body leaves the world, so that addBody can restore the motion if it comes
    // back.
    b.velocity_ = world_->velocity(b.id_);
    b.angularVelocity_ = world_->angularVelocity(b.id_);
    // Its colliders become static (or move to a body further up).
    std::vector<Collider*> attached;
    // Gathered into a list first, because removeCollider clears both the slot and body_, which
    // this search relies on.
    for (Collider* c : colliders_)
        if (c && c->body_ == &b) attached.push_back(c);
    for (Collider* c : attached) removeCollider(*c);
    b.transform().countPhysics(-1);
    world_->removeBody(b.id_);
    std::erase(bodies_, &b);
    if (b.dirty_) std::erase(dirtyBodies_, &b);
    b.dirty_ = false;
    b.id_ = physics::kNone;
    // Comes after id_ is reset; otherwise the parent walk in addCollider would pick this body
    // again.
    for (Collider* c : attached)
        if (c->isLive()) addCollider(*c);
}

// Takes each registered collider in the active subtree out and puts it back, so its body is chosen
// afresh. One below a nearer live body finds that body again. Each gets a different slot, as the
// old one stays reserved until the next step.
void PhysicsSystem::reattachColliders(GameObject& root) {
    std::vector<Collider*> found;
    auto visit = [&](auto& self, GameObject& g) -> void {
        for (const auto& comp : g.components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->id_ != physics::kNone) found.push_back(c);
        for (const auto& ch : g.children())
            if (ch->activeInHierarchy()) self(self, *ch);
    };
    visit(visit, root);
    for (Collider* c : found) {
        removeCollider(*c);
        addCollider(*c);
    }
}

void PhysicsSystem::transformChanged(GameObject& go) {
    // The whole subtree moved: bodies below `go` are teleported too, or the
    // next step would write their old world poses back. Scenery turns every
    // frame by the thousand, so this walk stays cheap: components are told
    // apart by their class, and each is queued once by its flag, not by a
    // search of the queue.
    const ClassInfo& collider = Collider::staticClass();
    const ClassInfo& rigidbody = Rigidbody::staticClass();
    auto visit = [&](auto& self, GameObject& g) -> void {
        for (const auto& comp : g.components()) {
            const ClassInfo& cls = comp->classInfo();
            // Rigidbody is final, so comparing addresses is enough; Collider has subclasses and
            // needs isA.
            if (&cls == &rigidbody) {
                auto* rb = static_cast<Rigidbody*>(comp.get());
                if (rb->id_ == physics::kNone || rb->dirty_) continue;
                rb->dirty_ = true;
                dirtyBodies_.push_back(rb);
            } else if (cls.isA(collider)) {
                auto* c = static_cast<Collider*>(comp.get());
                if (c->id_ == physics::kNone || c->dirty_) continue;
                // A collider on the body's own object moves with the body.
                if (c->body_ && c->body_->gameObject() == c->gameObject()) continue;
                c->dirty_ = true;
                dirtyColliders_.push_back(c);
            }
        }
        for (const auto& ch : g.children())
            if (ch->activeInHierarchy() && ch->transform().physicsBelow_.n != 0) self(self, *ch);
    };
    visit(visit, go);
}

void PhysicsSystem::step(float dt) {
    // Slots released since the last step began become reusable here, after that step's events have
    // been delivered.
    freeSlots_.insert(freeSlots_.end(), releasedSlots_.begin(), releasedSlots_.end());
    releasedSlots_.clear();
    // Poses set by game code since the last step go in first, as teleports.
    for (Rigidbody* b : dirtyBodies_) {
        b->dirty_ = false;
        if (b->id_ != physics::kNone) world_->setBodyPose(b->id_, poseOf(b->transform()));
    }
    dirtyBodies_.clear();
    for (Collider* c : dirtyColliders_) {
        c->dirty_ = false;
        if (c->id_ == physics::kNone) continue;
        world_->setColliderPose(c->id_, c->body_ ? relativePose(c->body_->transform(), c->transform())
                                                 : poseOf(c->transform()));
    }
    dirtyColliders_.clear();

    world_->step(dt);

    for (Rigidbody* b : bodies_) {
        // Kinematic bodies take their pose from the transform, so nothing is written back.
        if (b->isKinematic_) continue;
        physics::Pose p = world_->bodyPose(b->id_);
        b->transform().setWorldPoseFromPhysics(p.position, p.rotation);
    }

    // Messages go out after the step; handlers may switch colliders on or off.
    // Copies: handlers may add colliders, which must not disturb this pass.
    std::vector<physics::TriggerEvent> triggers(world_->triggerEvents().begin(), world_->triggerEvents().end());
    std::vector<physics::CollisionEvent> collisions(world_->collisionEvents().begin(),
                                                    world_->collisionEvents().end());
    // The live table can change during delivery, as a handler that adds a collider may fill a free
    // slot. The snapshot keeps each slot number meaning what it did when the world stepped.
    std::vector<Collider*> slots = colliders_;
    auto at = [&](uint64_t user) -> Collider* { return user < slots.size() ? slots[user] : nullptr; };
    for (const auto& e : triggers) {
        Collider* t = at(e.triggerUser);
        Collider* o = at(e.otherUser);
        if (!t || !o) continue;
        int phase = static_cast<int>(e.phase);
        deliverTrigger(*t, *o, phase);
        deliverTrigger(*o, *t, phase);
    }
    // Appended last, so contact events go out after the triggers and the collision events.
    collisions.insert(collisions.end(), world_->contactEvents().begin(), world_->contactEvents().end());
    for (const auto& e : collisions) {
        Collider* a = at(e.userA);
        Collider* b = at(e.userB);
        if (!a || !b) continue;
        int phase = static_cast<int>(e.phase);
        deliverCollision(*a, *b, e.relativeVelocity, e.normal, phase);
        // The other side gets both vectors reversed: a normal of (0, 1, 0) for a reads (0, -1, 0)
        // for b.
        deliverCollision(*b, *a, -e.relativeVelocity, -e.normal, phase);
    }
}

void PhysicsSystem::deliverTrigger(Collider& self, Collider& other, int phase) {
    auto send = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy()) return;
        // Indexed with the size read again each round, because a handler may add components and
        // invalidate iterators.
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* comp = go->components()[i].get();
            // The isBehaviour test is what makes the cast below valid; a Rigidbody, for one, is a
            // plain Component.
            if (!comp->classInfo().isBehaviour || !comp->isLive()) continue;
            auto* b = static_cast<Behaviour*>(comp);
            if (phase == 0) guarded(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(other); });
            else if (phase == 1) guarded(*b, "OnTriggerStay", [&] { b->OnTriggerStay(other); });
            else guarded(*b, "OnTriggerExit", [&] { b->OnTriggerExit(other); });
        }
    };
    GameObject* own = self.gameObject();
    send(own);
    // The body's object hears it too, but not twice when it is the collider's own. body_ is read
    // after the first send, so if a handler there had the collider removed, it is null and this
    // send is skipped.
    if (self.body_ && self.body_->gameObject() != own) send(self.body_->gameObject());
}

void PhysicsSystem::deliverCollision(Collider& self, Collider& other, Vec3 relVel, Vec3 normal, int phase) {
    Collision info{&other, other.gameObject(), other.body_, relVel, normal};
    auto send = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy()) return;
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* comp = go->components()[i].get();
            if (!comp->classInfo().isBehaviour || !comp->isLive()) continue;
            auto* b = static_cast<Behaviour*>(comp);
            if (phase == 0) guarded(*b, "OnCollisionEnter", [&] { b->OnCollisionEnter(info); });
            else if (phase == 1) guarded(*b, "OnCollisionStay", [&] { b->OnCollisionStay(info); });
            else guarded(*b, "OnCollisionExit", [&] { b->OnCollisionExit(info); });
        }
    };
    GameObject* own = self.gameObject();
    send(own);
    if (self.body_ && self.body_->gameObject() != own) send(self.body_->gameObject());
}

// Queued pose changes are not applied first, so an object moved since the last step is still hit
// at its old place. On a miss the hit argument is left untouched.
bool PhysicsSystem::Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask) {
    physics::RaycastHit h;
    if (!world_->linecast(from, to, h, layerMask, false)) return false;
    hit.collider = h.user < colliders_.size() ? colliders_[h.user] : nullptr;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return hit.collider != nullptr;
}

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    Vec3 d = normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (length(d) == 0 || !(maxDistance > 0)) return false;
    // The cap makes an infinite distance usable: infinity times a zero direction component would
    // give NaN. Direction (0, 0, 2) with distance 5 ends 5 units along z.
    return Linecast(origin, origin + d * std::min(maxDistance, 1e6f), hit, layerMask);
}

// The world stores which layers collide, the opposite sense, hence the negation here and in the
// getter.
void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) { world_->setLayerCollision(a, b, !ignore); }
bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const { return !world_->layersCollide(a, b); }

}  // namespace engine
