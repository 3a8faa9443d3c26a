// A checkpoint of a stunts course: passing it counts on the current course,
// sounds in a gameplay scene and takes the checkpoint away until the course
// is restored. The finish does not need them.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class CheckpointTrigger_Parkour : public engine::Behaviour {
    CARSIM_COMPONENT(CheckpointTrigger_Parkour, engine::Behaviour)

public:
    static void declare(engine::Class<CheckpointTrigger_Parkour>& c);
    CheckpointTrigger_Parkour() = default;
    CheckpointTrigger_Parkour(const CheckpointTrigger_Parkour&) = default;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
