// One stunts course: its start point and checkpoints. Each time the course
// comes on it becomes the current course with every checkpoint restored; in
// the stunts scene it also creates the player's vehicle at its start (in free
// roam the gameplay controller brings the existing vehicle there instead).
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class ParkourMission : public engine::Behaviour {
    CARSIM_COMPONENT(ParkourMission, engine::Behaviour)

public:
    static void declare(engine::Class<ParkourMission>& c);
    ParkourMission() = default;
    ParkourMission(const ParkourMission&) = default;

    // The course that came on last; reads null once its scene is unloaded.
    static engine::Ref<ParkourMission> instance;

    engine::Ref<engine::GameObject> MissionStartPosition;  // position and rotation of the vehicle's start
    std::vector<engine::Ref<engine::GameObject>> CheckPoints;  // each with a box collider and a CheckpointTrigger_Parkour
    int CurrentCheckpoint = 0;  // checkpoints passed in this run

    // Every checkpoint active with its box collider on, and the count at 0.
    void RestoreCheckPoints();

    void OnEnable() override;

private:
    void createVehicle();
};

}  // namespace carsim
