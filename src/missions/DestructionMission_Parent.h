// The destruction missions of a free-roam scene; the accepted offer names
// which one is shown.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class DestructionMission_Parent : public engine::Behaviour {
    CARSIM_COMPONENT(DestructionMission_Parent, engine::Behaviour)

public:
    static void declare(engine::Class<DestructionMission_Parent>& c);
    DestructionMission_Parent() = default;
    DestructionMission_Parent(const DestructionMission_Parent&) = default;

    // Set when its scene starts; reads null once that scene is unloaded.
    static engine::Ref<DestructionMission_Parent> instance;

    std::vector<engine::Ref<engine::GameObject>> DestructionMissions;  // each inactive until shown
    int CurrentDestructionMission_index = 0;  // written by the accepted offer

    // Activates entry CurrentDestructionMission_index, which becomes the
    // current DestructionMission. An index outside the list (bad scene data
    // on the offer) shows mission 0 and says so.
    void ShowDestructionMission();

    void Start() override;
};

}  // namespace carsim
