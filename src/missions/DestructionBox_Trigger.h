// A point box of a destruction mission: rammed by the player's vehicle it
// bursts, counts once and is gone; the last box ends the mission.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class DestructionBox_Trigger : public engine::Behaviour {
    CARSIM_COMPONENT(DestructionBox_Trigger, engine::Behaviour)

public:
    static void declare(engine::Class<DestructionBox_Trigger>& c);
    DestructionBox_Trigger() = default;
    DestructionBox_Trigger(const DestructionBox_Trigger&) = default;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
