// A loose prop (a cone, a barrel) standing still on a kinematic body until
// the player's vehicle hits it: then it clangs and falls over freely.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class BreakObjects : public engine::Behaviour {
    CARSIM_COMPONENT(BreakObjects, engine::Behaviour)

public:
    static void declare(engine::Class<BreakObjects>& c);
    BreakObjects() = default;
    BreakObjects(const BreakObjects&) = default;

    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace carsim
