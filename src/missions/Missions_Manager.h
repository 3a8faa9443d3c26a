// The free-roam scene's holder of the mission parents, reached through
// `instance` by the missions that need their siblings.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class Missions_Manager : public engine::Behaviour {
    CARSIM_COMPONENT(Missions_Manager, engine::Behaviour)

public:
    static void declare(engine::Class<Missions_Manager>& c);
    Missions_Manager() = default;
    Missions_Manager(const Missions_Manager&) = default;

    // Set when its scene starts; reads null once that scene is unloaded.
    static engine::Ref<Missions_Manager> instance;

    engine::Ref<engine::GameObject> ParkourParent;  // parent of the free-roam stunts courses
    engine::Ref<engine::GameObject> TaxiParent;     // parent of the taxi missions

    void Start() override;
};

}  // namespace carsim
