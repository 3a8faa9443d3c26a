// An object that removes itself once it has existed longer than
// Time_To_Destroy seconds of game time (a rag doll, debris).
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class AutoDestroy : public engine::Behaviour {
    CARSIM_COMPONENT(AutoDestroy, engine::Behaviour)

public:
    static void declare(engine::Class<AutoDestroy>& c);
    AutoDestroy() = default;
    AutoDestroy(const AutoDestroy&) = default;

    float Time_To_Destroy = 0.5f;  // seconds
    float time = 0;                // seconds of game time since the object started

    void Update() override;
};

}  // namespace carsim
