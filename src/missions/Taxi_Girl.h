// The taxi passenger: waits at the pick-up until the bay's bar is full, then
// walks to the stopped vehicle; touching it, she is aboard and the drop-off
// stage begins.
#pragma once

#include "platform/engine/animation.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace carsim {

class Taxi_Girl : public engine::Behaviour {
    CARSIM_COMPONENT(Taxi_Girl, engine::Behaviour)

public:
    static void declare(engine::Class<Taxi_Girl>& c);
    Taxi_Girl() = default;
    Taxi_Girl(const Taxi_Girl&) = default;

    engine::Ref<engine::Animator> animator;            // bool "CanWalk": waiting or walking
    engine::Ref<engine::GameObject> Destination;       // the vehicle, once she is called
    engine::Ref<navigation::NavMeshAgent> agent;      // her own walker

    // Called by the bay when its bar is full: she starts walking to where
    // the vehicle stands now.
    void GetInCar();
    // Back to the waiting pose and animation where the scene data put her,
    // not walking; a mission shown again starts from here.
    void ResetToWaiting();

    void Awake() override;
    // Her volume touched by the vehicle: aboard. This may happen before the
    // bar is full; the drop-off stage then begins at once.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void keepWaitingPose();
    // Taken where she stands when she first wakes: a copy takes its own.
    engine::Fresh<engine::Vec3> waitPosition_;
    engine::Fresh<engine::Quat> waitRotation_;
    engine::Fresh<bool> haveWaitPose_;
};

}  // namespace carsim
