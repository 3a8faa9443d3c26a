/*
 * Turns collider reports into body reports by keeping one count per body. A body's entry is made
 * by its first enter and erased by its last exit, so every stored count is at least 1.
 */
#include "missions/BodiesInside.h"

#include <algorithm>

#include "platform/engine/physics/physics_system.h"

namespace carsim {

namespace {

// Entries hold ids instead of pointers, so a destroyed body can still be tested with alive().
engine::ObjectId bodyOf(const engine::Collider& c) {
    if (const engine::Rigidbody* rb = c.attachedRigidbody()) return rb->id();
    return c.id();
}

}  // namespace

bool BodiesInside::enter(const engine::Collider& other) {
    // Bodies destroyed while inside never leave: forget them.
    std::erase_if(inside_, [](const Entry& e) { return !engine::Object::alive(e.body); });
    const engine::ObjectId body = bodyOf(other);
    auto it = std::find_if(inside_.begin(), inside_.end(), [&](const Entry& e) { return e.body == body; });
    if (it != inside_.end()) {
        ++it->colliders;
        return false;
    }
    inside_.push_back({body, 1});
    return true;
}

bool BodiesInside::exit(const engine::Collider& other) {
    const engine::ObjectId body = bodyOf(other);
    auto it = std::find_if(inside_.begin(), inside_.end(), [&](const Entry& e) { return e.body == body; });
    if (it == inside_.end()) return false;  // entered before the volume came on
    // A car with two colliders counts 1, 2 on the way in and 1, 0 on the way out; only the 0
    // returns true.
    if (--it->colliders > 0) return false;
    inside_.erase(it);
    return true;
}

}  // namespace carsim
