// Removes its object once it has lived `lifeTime` seconds of game time: the
// demo's hit effects and knocked-over figures.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class ParticleDestroy : public engine::Behaviour {
    CARSIM_COMPONENT(ParticleDestroy, engine::Behaviour)

public:
    static void declare(engine::Class<ParticleDestroy>& c);
    ParticleDestroy() = default;
    ParticleDestroy(const ParticleDestroy&) = default;

    float lifeTime = 1;  // seconds, set per template
    float t = 0;         // age, seconds

    void Update() override;
};

}  // namespace carsim
