// The burst effect left by a rammed destruction box: it removes itself two
// seconds of game time after it appears.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class DestructionParticle : public engine::Behaviour {
    CARSIM_COMPONENT(DestructionParticle, engine::Behaviour)

public:
    static void declare(engine::Class<DestructionParticle>& c);
    DestructionParticle() = default;
    DestructionParticle(const DestructionParticle&) = default;

    static constexpr float kLifetime = 2.0f;  // seconds of game time

    void OnEnable() override;

private:
    engine::Routine destroyLater();
};

}  // namespace carsim
