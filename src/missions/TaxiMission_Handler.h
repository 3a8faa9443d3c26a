// One taxi mission: a pick-up point (the bay and its waiting passenger) and a
// drop-off point. Each time the mission is shown it starts at its pick-up
// stage, also when it was played before in this scene.
#pragma once

#include "missions/Taxi_Girl.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class TaxiMission_Handler : public engine::Behaviour {
    CARSIM_COMPONENT(TaxiMission_Handler, engine::Behaviour)

public:
    static void declare(engine::Class<TaxiMission_Handler>& c);
    TaxiMission_Handler() = default;
    TaxiMission_Handler(const TaxiMission_Handler&) = default;

    // The mission shown last; set each time a mission object becomes active.
    static engine::Ref<TaxiMission_Handler> instance;

    engine::Ref<Taxi_Girl> taxi_girl;           // the passenger
    engine::Ref<engine::GameObject> PickupPoint;  // holds the bay (ParkingPoint) and the passenger
    engine::Ref<engine::GameObject> DropoutPoint;  // carries Dropout_Trigger; shown once she is aboard

    // Becomes the instance; bay back with its collider on, drop-off hidden,
    // passenger back where she waited.
    void OnEnable() override;
};

}  // namespace carsim
