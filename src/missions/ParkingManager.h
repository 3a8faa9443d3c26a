// Chooses the parking mission each time the parking content comes on: the
// stored level in a parking level, a random one in free roam.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class ParkingManager : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingManager, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingManager>& c);
    ParkingManager() = default;
    ParkingManager(const ParkingManager&) = default;

    // One parking mission object each; in a parking level entry i is level i.
    std::vector<engine::Ref<engine::GameObject>> Missions;

    // Deactivates every other mission, then activates the chosen one. A
    // stored level outside Missions plays mission 0 (the stored value stays).
    void OnEnable() override;
};

}  // namespace carsim
