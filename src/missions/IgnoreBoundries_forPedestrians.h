// Physics set-up, once when its scene starts: pedestrians (layer 12) walk
// through the boundaries (layer 13), which keep only the player's car in the
// world. The setting belongs to the physics world and holds for the rest of
// the run.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

class IgnoreBoundries_forPedestrians : public engine::Behaviour {
    CARSIM_COMPONENT(IgnoreBoundries_forPedestrians, engine::Behaviour)

public:
    static void declare(engine::Class<IgnoreBoundries_forPedestrians>& c);
    IgnoreBoundries_forPedestrians() = default;
    IgnoreBoundries_forPedestrians(const IgnoreBoundries_forPedestrians&) = default;

    engine::Ref<engine::Rigidbody> rigid;  // not used

    void Start() override;
};

}  // namespace carsim
