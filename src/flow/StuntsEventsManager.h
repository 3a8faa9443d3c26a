// The stunts mission list of the main menu: locks the missions past the stored unlock count and starts the chosen course in the stunts arena.
#pragma once

#include <vector>

#include "flow/MissionList.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class StuntsEventsManager : public engine::Behaviour {
    CARSIM_COMPONENT(StuntsEventsManager, engine::Behaviour)

public:
    static void declare(engine::Class<StuntsEventsManager>& c);
    StuntsEventsManager() = default;
    StuntsEventsManager(const StuntsEventsManager&) = default;

    // In mission order. Missions 0 to the stored "UnlockedStuntsMissions" are open.
    std::vector<Missions> missions;

    // Refreshes the locks from the stored unlock count (named alike in both lists).
    void UpdateStuntsEventsUI();
    // Stores the choice and leaves for "Gameplay_Stunts" through the loading screen.
    void SelectStuntsEvent(int index);
    void PlayBtnAnimations();

    // The list refreshes when it is first shown, not when the menu starts.
    void Start() override;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace carsim
