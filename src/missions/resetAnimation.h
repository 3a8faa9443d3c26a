// Animation-event receiver of the speed-camera warning: at its point of the
// warning animation, the warning display is reset and hidden.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class resetAnimation : public engine::Behaviour {
    CARSIM_COMPONENT(resetAnimation, engine::Behaviour)

public:
    static void declare(engine::Class<resetAnimation>& c);
    resetAnimation() = default;
    resetAnimation(const resetAnimation&) = default;

    // Skipped while the warning display has not started.
    void ResetAnim();
};

}  // namespace carsim
