/*
 * Owns colliders and bodies in reusable slots and advances them one step at a time, turning what
 * overlaps or touches into events. Each active collider has a leaf in one of two trees, chosen by
 * whether it belongs to a body, and its cached shape and box must match its pose whenever the
 * trees or exact tests are consulted. In a step, dynamic bodies move against gathered obstacles,
 * bodies are then resolved against each other, and remaining overlaps with static colliders are
 * collected. All three phases feed the same two pair sets, which are compared with the previous
 * step's only at the end. Adding, removing, enabling and disabling must happen outside a step,
 * because the phases keep slot numbers and references while they run.
 */
#include "platform/engine/physics/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine::physics {

namespace {

// Ids: slot in the low bits, a generation in the high bits so that an id
// kept past its collider's removal reads as stale, not as its successor.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Twelve bits sit above the 20 slot bits, so the generation in an id wraps after 4096 reuses of
// one slot. Stored generations keep counting past that, which is why the lookups mask them before
// comparing.
constexpr uint32_t kGenerationMask = 0xfff;
// The last slot is never handed out, so no live id equals kNone.
constexpr uint32_t kMaxSlots = kSlotMask;

// Slot 5 in generation 2 packs to (2 << 20) | 5 = 2097157; slotOf and generationOf take the two
// parts back out.
constexpr uint32_t packId(uint32_t slot, uint32_t generation) {
    return ((generation & kGenerationMask) << kSlotBits) | slot;
}
constexpr uint32_t slotOf(uint32_t id) { return id & kSlotMask; }
constexpr uint32_t generationOf(uint32_t id) { return id >> kSlotBits; }

// A contact keeps going while the gap stays below this (metres); it begins
// only on real touch. The hysteresis stops a body resting on the ground, or
// sliding along a wall, from beginning a new collision every step.
constexpr float kContactSlop = 0.01f;
// Growth of the swept box a moving body gathers obstacles with, so that the
// small push-outs of its substeps rarely need a second query.
constexpr float kSweepMargin = 0.1f;
// Substeps never shorter than this, whatever the shape (metres).
constexpr float kMinThickness = 0.005f;
// Caps the work for absurd speeds: 64 substeps of a 0.3 m thick car still
// cover almost a kilometre per 0.02 s step.
constexpr int kMaxSubsteps = 64;
// Push-out passes per substep, for bodies wedged between several colliders.
constexpr int kPushPasses = 4;
// Fat-box margins of the two trees (metres). The static one still lets a
// spinning pick-up's box settle into one leaf that holds every orientation.
constexpr float kStaticMargin = 0.1f;
constexpr float kBodyMargin = 0.1f;

// Non-finite input is replaced at the door, since a single NaN in a pose or velocity would spread
// through shapes, boxes and every later step.
float clean(float f, float fallback = 0) { return std::isfinite(f) ? f : fallback; }
Vec3 clean(Vec3 v) { return {clean(v.x), clean(v.y), clean(v.z)}; }
// One bad component discards the whole rotation, because the other three mean nothing without it.
// Good input is normalized, as Shape expects unit length.
Quat clean(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return {};
    return q.normalized();
}
Pose clean(const Pose& p) { return {clean(p.position), clean(p.rotation)}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Aabb shifted(const Aabb& b, Vec3 d) { return {b.min + d, b.max + d}; }

}  // namespace

// All bits set lets each layer collide with all 32 until setLayerCollision clears a pair.
World::World() : staticTree_(kStaticMargin), bodyTree_(kBodyMargin) {
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~0u);
}

// --- lookup -----------------------------------------------------------------

World::Collider* World::findCollider(ColliderId id) {
    uint32_t slot = slotOf(id);
    if (slot >= colliders_.size()) return nullptr;
    Collider& c = colliders_[slot];
    return c.alive && (c.generation & kGenerationMask) == generationOf(id) ? &c : nullptr;
}

// Shares the non-const lookup, which changes nothing itself, so the stale-id rule is written once.
const World::Collider* World::findCollider(ColliderId id) const {
    return const_cast<World*>(this)->findCollider(id);
}

World::Body* World::findBody(BodyId id) {
    uint32_t slot = slotOf(id);
    if (slot >= bodies_.size()) return nullptr;
    Body& b = bodies_[slot];
    return b.alive && (b.generation & kGenerationMask) == generationOf(id) ? &b : nullptr;
}

const World::Body* World::findBody(BodyId id) const { return const_cast<World*>(this)->findBody(id); }

ColliderId World::colliderId(uint32_t slot) const { return packId(slot, colliders_[slot].generation); }

// Whether the collider takes part in the simulation: its own switch and its body's must both be
// on. The body slot is read without a generation check because removeBody destroys the body's
// colliders along with it.
bool World::active(const Collider& c) const {
    return c.alive && c.enabled && (c.desc.body == kNone || bodies_[slotOf(c.desc.body)].enabled);
}

bool World::isDynamic(const Collider& c) const {
    return c.desc.body != kNone && !bodies_[slotOf(c.desc.body)].desc.isKinematic;
}

// Reads only a's row of the matrix. That is enough because setLayerCollision writes both
// directions, and the shift stays in range because addCollider limits layers to 0..31.
bool World::pairLayers(const Collider& a, const Collider& b) const {
    return (layerMasks_[a.desc.layer] >> b.desc.layer) & 1u;
}

// The choice must stay the same while a collider holds a proxy, as a proxy number means something
// only in the tree that created it.
DynamicTree& World::treeOf(const Collider& c) { return c.desc.body == kNone ? staticTree_ : bodyTree_; }

// --- collider life ----------------------------------------------------------

void World::updateShape(Collider& c) {
    const ColliderDesc& d = c.desc;
    Pose owner = d.body == kNone ? d.pose : compose(bodies_[slotOf(d.body)].desc.pose, d.pose);
    c.shape.type = d.type;
    c.shape.center = owner.position + owner.rotation.rotate(d.center);
    c.shape.rotation = (owner.rotation * d.localRotation).normalized();
    c.shape.halfExtents = d.halfExtents;
    c.shape.radius = d.radius;
    c.aabb = shapeAabb(c.shape);
}

void World::attach(uint32_t slot) {
    Collider& c = colliders_[slot];
    // Being inactive or already attached makes this a no-op, so callers may set a flag and call it
    // without checking the other conditions.
    if (!active(c) || c.proxy != DynamicTree::kNull) return;
    updateShape(c);
    c.proxy = treeOf(c).createProxy(c.aabb, slot);
}

// Takes the collider out of its tree and silently drops its pairs. It also works on a collider
// that has no proxy.
void World::detach(uint32_t slot) {
    Collider& c = colliders_[slot];
    if (c.proxy != DynamicTree::kNull) {
        treeOf(c).destroyProxy(c.proxy);
        c.proxy = DynamicTree::kNull;
    }
    // The id must still carry the generation under which the pairs were recorded, so this has to
    // run before destroyCollider advances it.
    ColliderId id = colliderId(slot);
    triggerPairs_.forget(id);
    contactPairs_.forget(id);
}

// Frees the slot but leaves the owning body's collider list alone; removeCollider and removeBody
// each deal with that list themselves.
void World::destroyCollider(uint32_t slot) {
    detach(slot);
    Collider& c = colliders_[slot];
    c.alive = false;
    // Makes outstanding ids stale at once, before the slot can be handed out again.
    ++c.generation;
    freeColliders_.push_back(slot);
    --colliderCount_;
}

// Brings the tree leaves of a body in line with its pose. Pass shapesCurrent only when updateShape
// has already run for all its colliders at the final pose; otherwise the leaves would get outdated
// boxes. Detached colliders still get their shape updated.
void World::refreshBody(Body& b, Vec3 displacement, bool shapesCurrent) {
    for (uint32_t slot : b.colliders) {
        Collider& c = colliders_[slot];
        if (!shapesCurrent) updateShape(c);
        if (c.proxy != DynamicTree::kNull) bodyTree_.moveProxy(c.proxy, c.aabb, displacement);
    }
}

ColliderId World::addCollider(const ColliderDesc& desc) {
    assert(!locked_ && "World::addCollider during step");
    ColliderDesc d = desc;
    d.center = clean(d.center);
    // A negative size is taken as its magnitude, which keeps the >= 0 rule of Shape.
    d.halfExtents = vabs(clean(d.halfExtents));
    d.radius = std::fabs(clean(d.radius));
    d.localRotation = clean(d.localRotation);
    d.pose = clean(d.pose);
    if (d.layer < 0 || d.layer > 31) d.layer = 0;
    // Checked before a slot is taken, so a refusal leaves nothing to undo.
    if (d.body != kNone && !findBody(d.body)) return kNone;

    uint32_t slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        if (colliders_.size() >= kMaxSlots) return kNone;
        slot = static_cast<uint32_t>(colliders_.size());
        colliders_.emplace_back();
    }
    Collider& c = colliders_[slot];
    c.desc = d;
    // A reused slot still holds the last occupant's state, so all the per-collider fields are set
    // again here; only the generation is carried on.
    c.proxy = DynamicTree::kNull;
    c.alive = true;
    c.enabled = true;
    if (d.body != kNone) bodies_[slotOf(d.body)].colliders.push_back(slot);
    // Done apart from attach, which returns early when the body is disabled; colliderShape should
    // still give the right placement then.
    updateShape(c);
    attach(slot);
    ++colliderCount_;
    return colliderId(slot);
}

void World::removeCollider(ColliderId id) {
    assert(!locked_ && "World::removeCollider during step");
    Collider* c = findCollider(id);
    if (!c) return;
    // The slot leaves the body's list before it is freed, or the body would later move whichever
    // collider reuses it.
    if (c->desc.body != kNone) std::erase(bodies_[slotOf(c->desc.body)].colliders, slotOf(id));
    destroyCollider(slotOf(id));
}

// For a body's collider the pose is relative to the body, for a static one it is in the world. A
// disabled collider has no proxy to move but keeps its shape current.
void World::setColliderPose(ColliderId id, const Pose& pose) {
    Collider* c = findCollider(id);
    if (!c) return;
    c->desc.pose = clean(pose);
    updateShape(*c);
    if (c->proxy != DynamicTree::kNull) treeOf(*c).moveProxy(c->proxy, c->aabb, Vec3{});
}

void World::setColliderEnabled(ColliderId id, bool enabled) {
    assert(!locked_ && "World::setColliderEnabled during step");
    Collider* c = findCollider(id);
    if (!c || c->enabled == enabled) return;
    // Set before attach, which tests active() and would otherwise do nothing. If the body is
    // disabled, the collider stays out of the tree until setBodyEnabled attaches it.
    c->enabled = enabled;
    if (enabled) attach(slotOf(id));
    else detach(slotOf(id));
}

bool World::colliderEnabled(ColliderId id) const {
    const Collider* c = findCollider(id);
    return c && c->enabled;
}

bool World::colliderValid(ColliderId id) const { return findCollider(id) != nullptr; }

Shape World::colliderShape(ColliderId id) const {
    const Collider* c = findCollider(id);
    return c ? c->shape : Shape{};
}

// --- bodies -----------------------------------------------------------------

BodyId World::addBody(const BodyDesc& desc) {
    assert(!locked_ && "World::addBody during step");
    uint32_t slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        if (bodies_.size() >= kMaxSlots) return kNone;
        slot = static_cast<uint32_t>(bodies_.size());
        bodies_.emplace_back();
    }
    Body& b = bodies_[slot];
    b.desc = desc;
    b.desc.pose = clean(desc.pose);
    b.desc.velocity = clean(desc.velocity);
    // Mass must be positive, because bodyPairs divides by it; anything else becomes 1.
    b.desc.mass = std::isfinite(desc.mass) && desc.mass > 0 ? desc.mass : 1.0f;
    // Drag is kept at or above zero so that the damping divisor 1 + drag * dt is never below 1.
    b.desc.drag = std::isfinite(desc.drag) && desc.drag > 0 ? desc.drag : 0.0f;
    b.desc.angularVelocity = clean(desc.angularVelocity);
    b.desc.angularDrag = std::isfinite(desc.angularDrag) && desc.angularDrag > 0 ? desc.angularDrag : 0.0f;
    b.colliders.clear();
    b.alive = true;
    b.enabled = true;
    ++bodyCount_;
    return packId(slot, b.generation);
}

void World::removeBody(BodyId id) {
    assert(!locked_ && "World::removeBody during step");
    Body* b = findBody(id);
    if (!b) return;
    // Destroys the colliders directly rather than through removeCollider, which would erase from
    // the list being walked.
    for (uint32_t slot : b->colliders) destroyCollider(slot);
    b->colliders.clear();
    b->alive = false;
    ++b->generation;
    freeBodies_.push_back(slotOf(id));
    --bodyCount_;
}

// Teleports with zero displacement and leaves the velocity as it was. Overlaps at the new place
// are found by the next step.
void World::setBodyPose(BodyId id, const Pose& pose) {
    Body* b = findBody(id);
    if (!b) return;
    b->desc.pose = clean(pose);
    refreshBody(*b, Vec3{});
}

Pose World::bodyPose(BodyId id) const {
    const Body* b = findBody(id);
    return b ? b->desc.pose : Pose{};
}

Vec3 World::velocity(BodyId id) const {
    const Body* b = findBody(id);
    return b ? b->desc.velocity : Vec3{};
}

void World::setVelocity(BodyId id, Vec3 v) {
    if (Body* b = findBody(id)) b->desc.velocity = clean(v);
}

Vec3 World::angularVelocity(BodyId id) const {
    const Body* b = findBody(id);
    return b ? b->desc.angularVelocity : Vec3{};
}

void World::setAngularVelocity(BodyId id, Vec3 w) {
    if (Body* b = findBody(id)) b->desc.angularVelocity = clean(w);
}

void World::setKinematic(BodyId id, bool kinematic) {
    Body* b = findBody(id);
    if (!b) return;
    // Velocities are cleared only on the change to kinematic. A repeated call keeps a velocity set
    // since, which contacts still use as the obstacle's speed.
    if (kinematic && !b->desc.isKinematic) b->desc.velocity = b->desc.angularVelocity = Vec3{};
    b->desc.isKinematic = kinematic;
}

bool World::isKinematic(BodyId id) const {
    const Body* b = findBody(id);
    return b && b->desc.isKinematic;
}

void World::setUseGravity(BodyId id, bool useGravity) {
    if (Body* b = findBody(id)) b->desc.useGravity = useGravity;
}

void World::setBodyEnabled(BodyId id, bool enabled) {
    assert(!locked_ && "World::setBodyEnabled during step");
    Body* b = findBody(id);
    if (!b || b->enabled == enabled) return;
    // Set before the loop because attach depends on it. A collider that was disabled on its own
    // stays detached when the body comes back.
    b->enabled = enabled;
    for (uint32_t slot : b->colliders) {
        if (enabled) attach(slot);
        else detach(slot);
    }
}

bool World::bodyValid(BodyId id) const { return findBody(id) != nullptr; }

// --- layers -----------------------------------------------------------------

void World::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (collide) {
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    } else {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    }
}

bool World::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks_[a] >> b) & 1u;
}

void World::setGravity(Vec3 g) { gravity_ = clean(g); }

// --- step -------------------------------------------------------------------

void World::step(float dt) {
    assert(!locked_ && "World::step is not re-entrant");
    // With dt at zero nothing moves, but phases 2 to 4 still run: overlaps are looked up at the
    // present poses and events still come out.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    locked_ = true;
    triggerEvents_.clear();
    collisionEvents_.clear();
    contactEvents_.clear();
    touches_.clear();

    // After a scene load (or any burst of new volumes) the static tree is
    // rebuilt once; a steady world never pays for this.
    staticTree_.rebuildIfWorn();
    // Cleared for all bodies, so one that does not move this step is picked up by staticOverlaps.
    for (Body& b : bodies_) b.swept = b.nudged = false;
    // 1. Dynamic bodies move, sweeping triggers and stopping at solids.
    if (dt > 0) {
        for (uint32_t slot = 0; slot < bodies_.size(); ++slot) {
            const Body& b = bodies_[slot];
            if (b.alive && b.enabled && !b.desc.isKinematic) moveBody(slot, dt);
        }
    }
    // 2. Bodies against bodies at their final poses.
    bodyPairs();
    // 3. The static world around every body not swept in 1 (kinematic ones,
    //    and any pushed in 2), at its final pose.
    staticOverlaps();
    // 4. Diff against the last step.
    publishEvents();
    locked_ = false;
}

// Box covering the body's active colliders both here and after delta. It needs current collider
// boxes and at least one active collider; with none, the inverted starting box comes back, which
// is why moveBody returns before calling it.
Aabb World::sweptBounds(const Body& b, Vec3 delta) const {
    Aabb box{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
             {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
              std::numeric_limits<float>::lowest()}};
    for (uint32_t slot : b.colliders) {
        const Collider& c = colliders_[slot];
        if (!active(c)) continue;
        box = box.merged(c.aabb).merged(shifted(c.aabb, delta));
    }
    return box;
}

void World::gatherObstacles(uint32_t bodySlot, const Aabb& box) {
    // Remembered so that moveBody can tell when the body has left the area this list covers and
    // must gather again.
    obstacleBox_ = box;
    obstacles_.clear();
    staticTree_.query(box, [&](uint32_t slot, int32_t) {
        obstacles_.push_back(slot);
        return true;
    });
    // Kinematic bodies stand still during the step, so they are obstacles
    // like static colliders. Dynamic ones meet in bodyPairs().
    bodyTree_.query(box, [&](uint32_t slot, int32_t) {
        uint32_t owner = slotOf(colliders_[slot].desc.body);
        // The body's own colliders are left out, otherwise it would collide with itself.
        if (owner != bodySlot && bodies_[owner].desc.isKinematic) obstacles_.push_back(slot);
        return true;
    });
    // By slot, so that push-outs happen in an order independent of the tree.
    std::sort(obstacles_.begin(), obstacles_.end());
}

// Applies angular drag and turns the body by its angular velocity. Shapes are updated but not the
// tree leaves; moveBody moves those once at the end.
void World::turnBody(Body& b, float dt) {
    Vec3& w = b.desc.angularVelocity;
    // Dividing keeps the factor between 0 and 1 however long the step is: drag 2 over 0.02 s gives
    // 1 / 1.04, about 0.96.
    if (b.desc.angularDrag > 0) w *= 1.0f / (1.0f + b.desc.angularDrag * dt);
    const float rate = length(w);
    // Written as a negation so that a NaN rate also returns here.
    if (!(rate > 0)) return;
    // The rate is in radians per second and the angle in degrees: 1 rad/s over 0.02 s is about
    // 1.15 degrees. Multiplying on the left turns about the world axes.
    b.desc.pose.rotation = (Quat::angleAxis(rate * dt * kRadToDeg, w) * b.desc.pose.rotation).normalized();
    for (uint32_t slot : b.colliders) updateShape(colliders_[slot]);
}

// Moves one dynamic body through the step: turn, update velocity, gather obstacles, then per
// substep sweep triggers, advance and push out of solids, and finally settle. The velocity lives
// in the local v, which push-outs trim, and is stored only at the end.
void World::moveBody(uint32_t bodySlot, float dt) {
    Body& b = bodies_[bodySlot];
    // Turned first, then moved: the sweep below holds the new rotation, and
    // a corner the turn pushed into a wall is pushed out by the first substep.
    turnBody(b, dt);
    Vec3 v = b.desc.velocity;
    // Velocity changes before position: falling from rest at 10 m/s² over 0.02 s gives 0.2 m/s and
    // a move of 4 mm within the same step.
    if (b.desc.useGravity) v += gravity_ * dt;
    if (b.desc.drag > 0) v *= 1.0f / (1.0f + b.desc.drag * dt);
    Vec3 start = b.desc.pose.position;

    bool anyCollider = false;
    // Stays infinite when the body has only triggers; the solid search is then skipped and one
    // substep is enough.
    float thickness = std::numeric_limits<float>::infinity();
    for (uint32_t slot : b.colliders) {
        const Collider& c = colliders_[slot];
        if (!active(c)) continue;
        anyCollider = true;
        if (!c.desc.isTrigger) thickness = std::min(thickness, halfThickness(c.shape));
    }
    // With nothing active to collide, the body just integrates. The shapes are still refreshed, so
    // disabled colliders follow it.
    if (!anyCollider) {
        b.desc.pose.position += v * dt;
        b.desc.velocity = v;
        refreshBody(b, v * dt);
        return;
    }

    Vec3 total = v * dt;
    gatherObstacles(bodySlot, sweptBounds(b, total).fattened(kSweepMargin));
    pushedPairs_.clear();

    // Substeps only matter when something solid lies along the way: then no
    // substep may be longer than the body is thin, so it cannot hop over a
    // wall, and every push-out goes back the way it came.
    bool solidAhead = false;
    if (std::isfinite(thickness)) {
        for (uint32_t o : obstacles_) {
            const Collider& cc = colliders_[o];
            if (cc.desc.isTrigger) continue;
            for (uint32_t slot : b.colliders) {
                const Collider& c = colliders_[slot];
                if (active(c) && !c.desc.isTrigger && pairLayers(c, cc)) solidAhead = true;
            }
            if (solidAhead) break;
        }
    }
    int substeps = 1;
    if (solidAhead) {
        // At 40 m/s over 0.02 s the body covers 0.8 m; with a half thickness of 0.15 m that is
        // ceil(5.33) = 6 substeps of about 0.13 m each.
        float n = std::ceil(length(total) / std::max(thickness, kMinThickness));
        substeps = static_cast<int>(std::clamp(n, 1.0f, static_cast<float>(kMaxSubsteps)));
    }
    float h = dt / static_cast<float>(substeps);

    bool pushed = false;
    for (int k = 0; k < substeps; ++k) {
        // Taken from v anew each time, so after a push-out has removed the speed into a wall the
        // remaining substeps slide along it.
        Vec3 delta = v * h;
        // A push-out can carry the body outside the gathered area. The new query covers all the
        // remaining substeps, not just this one.
        if (!obstacleBox_.contains(sweptBounds(b, delta))) {
            Vec3 rest = v * (h * static_cast<float>(substeps - k));
            gatherObstacles(bodySlot, sweptBounds(b, rest).fattened(kSweepMargin));
        }
        // Must come before the position changes, as the sweep starts from the shapes where they
        // stand.
        sweepTriggers(b, delta);
        b.desc.pose.position += delta;
        for (uint32_t slot : b.colliders) updateShape(colliders_[slot]);
        // Only the last substep's result matters to settle: after an earlier push-out, the next
        // sweep starts from the pushed pose and so tests it.
        pushed = pushOut(b, v);
    }
    // settle looks kContactSlop beyond the colliders, so the obstacle list has to cover that much
    // around the final pose.
    if (!obstacleBox_.contains(sweptBounds(b, Vec3{}).fattened(kContactSlop)))
        gatherObstacles(bodySlot, sweptBounds(b, Vec3{}).fattened(kSweepMargin));
    settle(b, v, pushed);

    b.desc.velocity = v;
    b.swept = true;
    // The shapes were updated in the last substep or its push-out, so only the leaves move, once,
    // by the whole displacement.
    refreshBody(b, b.desc.pose.position - start, true);
}

void World::sweepTriggers(const Body& b, Vec3 delta) {
    for (uint32_t own : b.colliders) {
        const Collider& oc = colliders_[own];
        if (!active(oc)) continue;
        // Box over the collider's start and end, a cheap filter before the exact sweep.
        Aabb reach = oc.aabb.merged(shifted(oc.aabb, delta));
        for (uint32_t o : obstacles_) {
            const Collider& cc = colliders_[o];
            if (!oc.desc.isTrigger && !cc.desc.isTrigger) continue;
            if (!pairLayers(oc, cc) || !cc.aabb.overlaps(reach)) continue;
            // The same pair may be added in several substeps; PairSet drops the repeats when it
            // compares.
            if (sweepOverlaps(oc.shape, delta, cc.shape)) addTriggerPair(own, o);
        }
    }
}

// Pushes the body's solids out of the obstacles one pair at a time, moving at once so that the
// next test sees the new pose. Passes repeat because leaving one collider can press the body into
// another; they stop early when a pass moves nothing. Both the pose and v are changed, and the
// result tells whether anything moved.
bool World::pushOut(Body& b, Vec3& v) {
    bool any = false;
    // The pair pushed apart last is exactly touching until something else
    // moves the body; no need to test it again before that.
    PairSet::Key last = ~PairSet::Key{0};
    for (int pass = 0; pass < kPushPasses; ++pass) {
        bool pushed = false;
        for (uint32_t own : b.colliders) {
            const Collider& oc = colliders_[own];
            if (!active(oc) || oc.desc.isTrigger) continue;
            for (uint32_t o : obstacles_) {
                const Collider& cc = colliders_[o];
                if (cc.desc.isTrigger || !pairLayers(oc, cc) || !oc.aabb.overlaps(cc.aabb)) continue;
                PairSet::Key k = PairSet::key(own, o);
                if (k == last) continue;
                Separation s = separation(cc.shape, oc.shape);  // normal from the obstacle toward us
                if (s.distance >= 0) continue;
                Vec3 other = cc.desc.body == kNone ? Vec3{} : bodies_[slotOf(cc.desc.body)].desc.velocity;
                // Recorded before v is trimmed below, so the event carries the speed of the
                // impact.
                touch(own, o, v - other, s.normal);
                if (std::find(pushedPairs_.begin(), pushedPairs_.end(), k) == pushedPairs_.end())
                    pushedPairs_.push_back(k);
                last = k;
                // The normal points from the obstacle to the body and distance is negative here:
                // -0.02 moves the body 0.02 m outward.
                b.desc.pose.position += s.normal * -s.distance;
                for (uint32_t slot : b.colliders) updateShape(colliders_[slot]);
                // Only the part heading into the surface goes. With v = (3, -4, 0) on a floor with
                // normal (0, 1, 0), vn is -4 and v becomes (3, 0, 0); a body already leaving keeps
                // its speed.
                float vn = dot(v, s.normal);
                if (vn < 0) v -= s.normal * vn;
                pushed = true;
            }
        }
        if (!pushed) break;
        any = true;
    }
    return any;
}

// Where a moved body ended up. The sweeps already found its trigger pairs,
// up to the end of the move; only a push-out in the last substep can have
// carried it somewhere unseen. Solid contacts that merely touch, or stay
// within the slop of last step's contact, carry on.
void World::settle(const Body& b, Vec3 v, bool pushedLast) {
    for (uint32_t own : b.colliders) {
        const Collider& oc = colliders_[own];
        if (!active(oc)) continue;
        Aabb near = oc.aabb.fattened(kContactSlop);
        for (uint32_t o : obstacles_) {
            const Collider& cc = colliders_[o];
            if (!pairLayers(oc, cc) || !cc.aabb.overlaps(near)) continue;
            if (oc.desc.isTrigger || cc.desc.isTrigger) {
                if (pushedLast && overlaps(oc.shape, cc.shape)) addTriggerPair(own, o);
                continue;
            }
            // Pushed apart during the move: already a contact of this step.
            if (std::find(pushedPairs_.begin(), pushedPairs_.end(), PairSet::key(own, o)) != pushedPairs_.end())
                continue;
            // A gap of 0.006 m keeps an old contact alive but does not begin one. The lookup uses
            // ids in the order touch() stores them, dynamic side first, whereas pushedPairs_ is
            // keyed by slots.
            Separation s = separation(cc.shape, oc.shape);
            if (s.distance <= 0 ||
                (s.distance <= kContactSlop && contactPairs_.hadLastStep(colliderId(own), colliderId(o)))) {
                Vec3 other = cc.desc.body == kNone ? Vec3{} : bodies_[slotOf(cc.desc.body)].desc.velocity;
                touch(own, o, v - other, s.normal);
            }
        }
    }
}

// Collects candidate pairs from the body tree first and resolves them afterwards, because
// resolving moves leaves in the tree being queried.
void World::bodyPairs() {
    bodyPairScratch_.clear();
    for (uint32_t bs = 0; bs < bodies_.size(); ++bs) {
        const Body& b = bodies_[bs];
        if (!b.alive || !b.enabled) continue;
        for (uint32_t own : b.colliders) {
            const Collider& oc = colliders_[own];
            if (oc.proxy == DynamicTree::kNull) continue;
            bodyTree_.query(oc.aabb.fattened(kContactSlop), [&](uint32_t slot, int32_t) {
                // Two bodies find each other from both sides; putting the lower slot first gives
                // both finds the same key, so the unique below leaves one.
                if (slotOf(colliders_[slot].desc.body) != bs)
                    bodyPairScratch_.push_back(PairSet::key(std::min(own, slot), std::max(own, slot)));
                return true;
            });
        }
    }
    // Pushes depend on the order they are made in, so pairs are resolved by slot and not in the
    // order the tree returned them.
    std::sort(bodyPairScratch_.begin(), bodyPairScratch_.end());
    bodyPairScratch_.erase(std::unique(bodyPairScratch_.begin(), bodyPairScratch_.end()), bodyPairScratch_.end());

    for (PairSet::Key k : bodyPairScratch_) {
        uint32_t sa = PairSet::first(k), sb = PairSet::second(k);
        const Collider& ca = colliders_[sa];
        const Collider& cb = colliders_[sb];
        if (!pairLayers(ca, cb)) continue;
        if (ca.desc.isTrigger || cb.desc.isTrigger) {
            if (overlaps(ca.shape, cb.shape)) addTriggerPair(sa, sb);
            continue;
        }
        bool dynA = isDynamic(ca), dynB = isDynamic(cb);
        // Two kinematic solids neither push each other nor make a contact.
        if (!dynA && !dynB) continue;

        // d: the dynamic side (the lower id when both are), o: the other.
        uint32_t d = sa, o = sb;
        // The roles must come out the same each step, since hadLastStep looks the pair up by its
        // ordered key. Ids are compared rather than slots, as the generation bits can reverse the
        // order.
        if (!dynA || (dynB && colliderId(sb) < colliderId(sa))) std::swap(d, o);
        Separation s = separation(colliders_[o].shape, colliders_[d].shape);  // from o toward d
        if (s.distance > kContactSlop) continue;
        Body& bd = bodies_[slotOf(colliders_[d].desc.body)];
        Body& bo = bodies_[slotOf(colliders_[o].desc.body)];
        // Taken before any velocity is changed, so that the event and the impulse both see the
        // closing speed on arrival.
        Vec3 relative = bd.desc.velocity - bo.desc.velocity;

        if (s.distance < 0) {
            touch(d, o, relative, s.normal);
            float depth = -s.distance;
            // A kinematic body is not moved by contacts, so the dynamic one takes the whole push.
            if (bo.desc.isKinematic) {
                bd.desc.pose.position += s.normal * depth;
                // Sends the body through staticOverlaps again, because its sweep did not see where
                // this push put it.
                bd.nudged = true;
                float vn = dot(bd.desc.velocity, s.normal);
                if (vn < 0) bd.desc.velocity -= s.normal * vn;
                refreshBody(bd, s.normal * depth);
            } else {
                // Share the push by mass and take out the closing speed,
                // keeping momentum: a perfectly inelastic bump.
                float md = bd.desc.mass, mo = bo.desc.mass;
                // Each side moves by the other's share of the mass. With md = 1 and mo = 3, d
                // takes 0.75 of the depth and o 0.25, together exactly the overlap.
                float wd = mo / (md + mo), wo = md / (md + mo);
                bd.desc.pose.position += s.normal * (depth * wd);
                bo.desc.pose.position -= s.normal * (depth * wo);
                bd.nudged = bo.nudged = true;
                float closing = dot(relative, s.normal);
                if (closing < 0) {
                    // With masses 1 and 3 closing at 4 m/s, j = 4 / (1 + 1/3) = 3: d gains 3 m/s
                    // and o loses 1 along the normal. The relative speed becomes zero and the
                    // momentum changes, 3 and -3, cancel.
                    float j = -closing / (1.0f / md + 1.0f / mo);
                    bd.desc.velocity += s.normal * (j / md);
                    bo.desc.velocity -= s.normal * (j / mo);
                }
                refreshBody(bd, s.normal * (depth * wd));
                refreshBody(bo, s.normal * -(depth * wo));
            }
        } else if (s.distance == 0 || contactPairs_.hadLastStep(colliderId(d), colliderId(o))) {
            touch(d, o, relative, s.normal);
        }
    }
}

// Records overlaps with static colliders at the final pose and pushes nothing. Pairs already found
// by a nudged body's sweep stay in the set, so this only adds to them.
void World::staticOverlaps() {
    for (uint32_t bs = 0; bs < bodies_.size(); ++bs) {
        const Body& b = bodies_[bs];
        if (!b.alive || !b.enabled || (b.swept && !b.nudged)) continue;
        // Solid contacts need a dynamic side; a kinematic body reports only trigger pairs here.
        bool dynamic = !b.desc.isKinematic;
        for (uint32_t own : b.colliders) {
            const Collider& oc = colliders_[own];
            if (!active(oc)) continue;
            staticTree_.query(oc.aabb.fattened(kContactSlop), [&](uint32_t slot, int32_t) {
                const Collider& cc = colliders_[slot];
                if (!pairLayers(oc, cc)) return true;
                if (oc.desc.isTrigger || cc.desc.isTrigger) {
                    // The query box was widened for the contact slop, so the real boxes are
                    // compared before the exact test.
                    if (oc.aabb.overlaps(cc.aabb) && overlaps(oc.shape, cc.shape)) addTriggerPair(own, slot);
                } else if (dynamic) {
                    Separation s = separation(cc.shape, oc.shape);
                    if (s.distance <= 0 ||
                        (s.distance <= kContactSlop && contactPairs_.hadLastStep(colliderId(own), colliderId(slot))))
                        touch(own, slot, b.desc.velocity, s.normal);
                }
                return true;
            });
        }
    }
}

// Turns slots into ids and puts the trigger first. At least one of the two must be a trigger, as
// orderTriggerPair assumes.
void World::addTriggerPair(uint32_t slotA, uint32_t slotB) {
    auto [t, o] = orderTriggerPair(colliderId(slotA), colliders_[slotA].desc.isTrigger, colliderId(slotB),
                                   colliders_[slotB].desc.isTrigger);
    triggerPairs_.add(t, o);
}

// Records a solid contact twice: the pair for comparison with the last step, and its details for
// the event. The dynamic side comes first, and the running number remembers which touch of a pair
// came first.
void World::touch(uint32_t dynamicSlot, uint32_t otherSlot, Vec3 relativeVelocity, Vec3 normalTowardDynamic) {
    ColliderId a = colliderId(dynamicSlot), b = colliderId(otherSlot);
    contactPairs_.add(a, b);
    touches_.push_back({PairSet::key(a, b), static_cast<uint32_t>(touches_.size()), relativeVelocity,
                        normalTowardDynamic});
}

// Turns the collected pairs into events. New solid contacts go to collisionEvents_, continuing and
// ended ones to contactEvents_.
void World::publishEvents() {
    // Reading by slot is valid for Exit too: detach drops a collider's pairs before its slot can
    // be reused, so an id still in a set belongs to the present occupant.
    auto user = [&](ColliderId id) { return colliders_[slotOf(id)].desc.user; };
    triggerPairs_.diff([&](TriggerEvent::Phase phase, ColliderId trigger, ColliderId other) {
        triggerEvents_.push_back({trigger, other, user(trigger), user(other), phase});
    });

    // std::sort does not keep equal keys in order, so the running number decides. The earliest
    // touch of a pair comes first, with the velocity from before the push-out.
    std::sort(touches_.begin(), touches_.end(),
              [](const Touch& x, const Touch& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
    contactPairs_.diff([&](TriggerEvent::Phase phase, ColliderId a, ColliderId b) {
        if (phase == TriggerEvent::Phase::Exit) {
            // An ended pair has no touch in this step, hence the zero velocity and normal.
            contactEvents_.push_back({phase, a, b, user(a), user(b), Vec3{}, Vec3{}});
            return;
        }
        PairSet::Key k = PairSet::key(a, b);
        auto first = std::lower_bound(touches_.begin(), touches_.end(), k,
                                      [](const Touch& t, PairSet::Key key) { return t.key < key; });
        // Holds because touch() adds the pair and its details together.
        assert(first != touches_.end() && first->key == k);
        auto& out = phase == TriggerEvent::Phase::Enter ? collisionEvents_ : contactEvents_;
        out.push_back({phase, a, b, user(a), user(b), first->relativeVelocity, first->normal});
    });
}

// --- queries ----------------------------------------------------------------

bool World::linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask, bool hitTriggers) const {
    if (!finite(from) || !finite(to)) return false;
    Vec3 delta = to - from;
    // A segment without length has no direction to cast along.
    if (dot(delta, delta) <= 0) return false;

    float best = std::numeric_limits<float>::infinity();
    ColliderId bestId = kNone;
    Vec3 bestNormal;
    // Called for candidate leaves; returns how far along the segment the search should still look.
    // Filtered colliders and misses leave that limit as it was, and so does a hit at fraction 0.
    auto visit = [&](uint32_t slot, int32_t, float maxFraction) -> float {
        const Collider& c = colliders_[slot];
        if ((c.desc.isTrigger && !hitTriggers) || !((layerMask >> c.desc.layer) & 1u)) return maxFraction;
        float f;
        Vec3 n;
        if (!raycast(c.shape, from, delta, f, n)) return maxFraction;
        ColliderId id = colliderId(slot);
        // Equal fractions go to the lower id, so the answer does not depend on how the trees
        // happen to be arranged.
        if (f < best || (f == best && id < bestId)) {
            best = f;
            bestId = id;
            bestNormal = n;
        }
        // Keep searching up to (and including) this fraction for ties.
        return f > 0 ? std::min(maxFraction, f) : maxFraction;
    };
    staticTree_.rayCast(from, to, visit);
    // Starts from the static tree's best hit, so bodies behind it can be skipped; the min turns
    // the infinity of no hit into the full segment.
    bodyTree_.rayCast(from, to, visit, std::min(best, 1.0f));
    if (bestId == kNone) return false;

    hit.collider = bestId;
    hit.user = colliders_[slotOf(bestId)].desc.user;
    // best is a fraction of the segment, not metres: 0.25 of a 10 m line puts the hit 2.5 m from
    // the start.
    hit.point = from + delta * best;
    hit.normal = bestNormal;
    hit.distance = length(delta) * best;
    return true;
}

}  // namespace engine::physics
