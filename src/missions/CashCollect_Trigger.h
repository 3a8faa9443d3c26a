// A cash pick-up of free roam, paid once per player: taking it is stored
// under its own object name, so it stays gone at every later scene start.
// Pick-ups that share a name share that memory.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class CashCollect_Trigger : public engine::Behaviour {
    CARSIM_COMPONENT(CashCollect_Trigger, engine::Behaviour)

public:
    static void declare(engine::Class<CashCollect_Trigger>& c);
    CashCollect_Trigger() = default;
    CashCollect_Trigger(const CashCollect_Trigger&) = default;

    // Hides the object when it was taken before.
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
