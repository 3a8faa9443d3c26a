// A diamond pick-up of free roam, paid once per player: taking it is stored
// under its own object name, so it stays gone at every later scene start.
// Pick-ups that share a name share that memory.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class DiamondCollect_Trigger : public engine::Behaviour {
    CARSIM_COMPONENT(DiamondCollect_Trigger, engine::Behaviour)

public:
    static void declare(engine::Class<DiamondCollect_Trigger>& c);
    DiamondCollect_Trigger() = default;
    DiamondCollect_Trigger(const DiamondCollect_Trigger&) = default;

    // Hides the object when it was taken before.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
