// A female pedestrian of free roam: screams when the player's vehicle reaches
// it at 20 km/h or more (unless another scream is still playing).
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class FemalePadestrian : public engine::Behaviour {
    CARSIM_COMPONENT(FemalePadestrian, engine::Behaviour)

public:
    static void declare(engine::Class<FemalePadestrian>& c);
    FemalePadestrian() = default;
    FemalePadestrian(const FemalePadestrian&) = default;

    int speed = 0;  // km/h of the vehicle when it last reached the pedestrian

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
