// Start placement of one parking mission: each time the mission comes on,
// the player's vehicle is moved to its start, or, in a parking level where
// no vehicle was spawned, the selected vehicle is created there.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class ParkingLevel : public engine::Behaviour {
    CARSIM_COMPONENT(ParkingLevel, engine::Behaviour)

public:
    static void declare(engine::Class<ParkingLevel>& c);
    ParkingLevel() = default;
    ParkingLevel(const ParkingLevel&) = default;

    engine::Ref<engine::GameObject> MissionStartPosition;  // position and rotation of the vehicle's start

    // The moved vehicle keeps its velocity. The created copy is not recorded
    // as the controller's CurrentVehicle; a stored "SelectedCar" outside
    // Vehicles creates vehicle 0.
    void OnEnable() override;
};

}  // namespace carsim
