// The parking mission list of the main menu: locks the missions past the stored unlock count and starts the chosen parking level in the city.
#pragma once

#include <vector>

#include "flow/MissionList.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class ParkingEventsManager : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingEventsManager, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingEventsManager>& c);
    ParkingEventsManager() = default;
    ParkingEventsManager(const ParkingEventsManager&) = default;

    // In mission order. Missions 0 to the stored "UnlockedParkingMissions" are open.
    std::vector<Missions> missions;

    // Refreshes the locks from the stored unlock count (named alike in both lists).
    void UpdateStuntsEventsUI();
    // Stores the choice and leaves for "Gameplay_City" through the loading screen.
    void SelectParkingEvent(int index);
    void PlayBtnAnimations();

    // The list refreshes when it is first shown, not when the menu starts.
    void Start() override;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace carsim
