// Animation-event receiver at the end of the HUD damage animation: clears
// "GotHit" on the controller's DamageAnim, so the next hard hit plays it again.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class StopDamageAnim : public engine::Behaviour {
    CARSIM_COMPONENT(StopDamageAnim, engine::Behaviour)

public:
    static void declare(engine::Class<StopDamageAnim>& c);
    StopDamageAnim() = default;
    StopDamageAnim(const StopDamageAnim&) = default;

    void StopAnim();
};

}  // namespace carsim
