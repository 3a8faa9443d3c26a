/*
 * Moves an object in a straight line over the ground plane until it is within the stopping
 * distance, turning it at a limited rate on the way. SetDestination stores the goal, and Update
 * takes one step per call until it clears the path on arrival.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace navigation {

CARSIM_REGISTER(NavMeshAgent)

void NavMeshAgent::declare(engine::Class<NavMeshAgent>& c) {
    c.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("isStopped", &NavMeshAgent::isStopped)
        .op("ResetPath", &NavMeshAgent::ResetPath);
}

namespace {

// The ground-plane offset from `from` to `to`.
engine::Vec3 flat(engine::Vec3 from, engine::Vec3 to) { return {to.x - from.x, 0, to.z - from.z}; }

}  // namespace

bool NavMeshAgent::SetDestination(engine::Vec3 target) {
    // A bad target also drops the path already being walked.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        ResetPath();
        return false;
    }
    destination_ = target;
    hasPath_ = true;
    return true;
}

void NavMeshAgent::ResetPath() { hasPath_ = false; }

float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? engine::length(flat(transform().position(), destination_)) : 0.0f;
}

// A walker switched off forgets where it was going, as the engine's does.
void NavMeshAgent::OnDisable() { ResetPath(); }

void NavMeshAgent::Update() {
    if (!hasPath_ || isStopped) return;
    engine::Transform& t = transform();
    const engine::Vec3 here = t.position();
    const engine::Vec3 to = flat(here, destination_);
    // With 5 metres to go and a stopping distance of 1, 4 are left to walk.
    const float left = engine::length(to) - std::max(0.0f, stoppingDistance);
    // Returning here also keeps the division by the length below from meeting zero.
    if (left <= 0) {
        hasPath_ = false;
        return;
    }
    const float dt = engine().time().deltaTime();
    const engine::Vec3 dir = to * (1.0f / engine::length(to));
    // Capped at what is left, so a long frame cannot overshoot.
    const float step = std::min(left, std::max(0.0f, speed) * dt);
    // Facing turns toward the walking direction at angularSpeed at most.
    const engine::Vec3 fwd = t.forward();
    const float want = std::atan2(dir.x, dir.z) * engine::kRadToDeg;
    const float have = std::atan2(fwd.x, fwd.z) * engine::kRadToDeg;
    // Takes the shorter way round: from -170 to 170 is a turn of -20, not 340.
    float turn = std::remainder(want - have, 360.0f);
    const float most = std::max(0.0f, angularSpeed) * dt;
    turn = std::clamp(turn, -most, most);
    // The step follows the line to the goal even while the facing still lags, and height is
    // unchanged because dir has no y.
    t.setPositionAndRotation(here + dir * step, engine::Quat::angleAxis(turn, engine::Vec3::up()) * t.rotation());
    if (step >= left) hasPath_ = false;
}

}  // namespace navigation
