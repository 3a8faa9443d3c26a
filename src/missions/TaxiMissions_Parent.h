// The taxi missions of a free-roam scene: the taxi start shows one of them,
// chosen at random. The chosen mission's object name is also its store key.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class TaxiMissions_Parent : public engine::Behaviour {
    CARSIM_COMPONENT(TaxiMissions_Parent, engine::Behaviour)

public:
    static void declare(engine::Class<TaxiMissions_Parent>& c);
    TaxiMissions_Parent() = default;
    TaxiMissions_Parent(const TaxiMissions_Parent&) = default;

    // Set each time its object becomes active; reads null once its scene is unloaded.
    static engine::Ref<TaxiMissions_Parent> instance;

    std::vector<engine::Ref<engine::GameObject>> TaxiMissions;  // each inactive until chosen
    std::string CurrentActiveMissionName;  // the mission chosen last; its store key

    // Activates one mission chosen uniformly at random (which makes it the
    // current TaxiMission_Handler). With no missions, or a missing entry,
    // nothing is shown and the scene data fault is logged.
    void ShowTaxiMission();

    void OnEnable() override;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace carsim
