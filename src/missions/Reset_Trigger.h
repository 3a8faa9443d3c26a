// A volume that starts free roam afresh: the player's vehicle entering it
// reloads "Gameplay" at once, without the loading screen.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Reset_Trigger : public engine::Behaviour {
    CARSIM_COMPONENT(Reset_Trigger, engine::Behaviour)

public:
    static void declare(engine::Class<Reset_Trigger>& c);
    Reset_Trigger() = default;
    Reset_Trigger(const Reset_Trigger&) = default;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
