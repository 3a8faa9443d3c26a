// Physics set-up, once when its scene starts: traffic vehicles (layer 8)
// drive through the boundaries (layer 13), which keep only the player's car in the
// world. The setting belongs to the physics world and holds for the rest of
// the run.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

class IgnoreBoundries_forTrafficVehicles : public engine::Behaviour {
    CARSIM_COMPONENT(IgnoreBoundries_forTrafficVehicles, engine::Behaviour)

public:
    static void declare(engine::Class<IgnoreBoundries_forTrafficVehicles>& c);
    IgnoreBoundries_forTrafficVehicles() = default;
    IgnoreBoundries_forTrafficVehicles(const IgnoreBoundries_forTrafficVehicles&) = default;

    engine::Ref<engine::Rigidbody> rigid;  // not used

    void Start() override;
};

}  // namespace carsim
