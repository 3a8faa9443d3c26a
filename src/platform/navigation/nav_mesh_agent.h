// Stand-in for the engine's navigation agent: walks its object to a
// destination over flat walkable ground at a steady pace, turning to face
// where it goes. It walks the straight line; routing around obstacles is
// the scene designer's job (a walker is only sent across open ground).
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"

namespace navigation {

class NavMeshAgent final : public engine::Behaviour {
    CARSIM_COMPONENT(NavMeshAgent, engine::Behaviour)

public:
    static void declare(engine::Class<NavMeshAgent>& c);
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent&) = default;

    float speed = 1.4f;              // metres per second of game time
    float angularSpeed = 360.0f;     // degrees per second of turning
    float stoppingDistance = 0.0f;   // metres short of the destination where it stops
    bool isStopped = false;          // a stopped agent keeps its path and stands still

    // Starts walking to `target` (its height is ignored: the agent keeps to
    // the ground it stands on). False, with no path, for a non-finite point.
    bool SetDestination(engine::Vec3 target);
    // Forgets the destination; the agent stands where it is.
    void ResetPath();
    bool hasPath() const { return hasPath_; }
    engine::Vec3 destination() const { return destination_; }
    // Ground distance left to the destination; 0 without a path.
    float remainingDistance() const;

    void OnDisable() override;
    void Update() override;

private:
    // A copy has no path of its own yet.
    engine::Fresh<engine::Vec3> destination_;
    engine::Fresh<bool> hasPath_;
};

}  // namespace navigation
