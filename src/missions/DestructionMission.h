// One destruction mission: a start point for the vehicle and the point boxes
// to ram. All its boxes stand again each time the mission is shown.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class DestructionMission : public engine::Behaviour {
    CARSIM_COMPONENT(DestructionMission, engine::Behaviour)

public:
    static void declare(engine::Class<DestructionMission>& c);
    DestructionMission() = default;
    DestructionMission(const DestructionMission&) = default;

    // The mission shown last; set each time a mission object becomes active.
    static engine::Ref<DestructionMission> instance;

    engine::Ref<engine::GameObject> MissionStartPosition;  // the vehicle's start pose
    engine::Ref<engine::GameObject> DestructionParticles;  // burst template, copied at a box when hit
    int totalBoxesDestroyed = 0;                           // this run; reset when the countdown starts
    std::vector<engine::Ref<engine::GameObject>> DestructionBoxes;

    // Every box active with its box collider on.
    void RestoreBoxes();

    void OnEnable() override;
};

}  // namespace carsim
