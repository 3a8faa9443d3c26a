// The free-roam stunts courses of a gameplay scene; the gameplay controller
// shows the one a mission volume offered.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class ParkourMissions_Parent : public engine::Behaviour {
    CARSIM_COMPONENT(ParkourMissions_Parent, engine::Behaviour)

public:
    static void declare(engine::Class<ParkourMissions_Parent>& c);
    ParkourMissions_Parent() = default;
    ParkourMissions_Parent(const ParkourMissions_Parent&) = default;

    // Set when its scene starts; reads null once that scene is unloaded.
    static engine::Ref<ParkourMissions_Parent> instance;

    std::vector<engine::Ref<engine::GameObject>> ParkourMissions;  // each inactive until shown
    int CurrentParkourMission_index = 0;                           // the course to show

    // Activates ParkourMissions[CurrentParkourMission_index]; an index
    // outside the list shows course 0, with a log line.
    void ShowParkourMission();

    void Start() override;
};

}  // namespace carsim
