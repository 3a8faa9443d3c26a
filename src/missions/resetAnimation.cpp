/*
 * Forwards ResetAnim to the shared warning handler's ResetAnimSettings, looked up at the call, and
 * drops it when there is none.
 */
#include "missions/resetAnimation.h"

#include "missions/SpeedCamFailedAnimHandler.h"

namespace carsim {

CARSIM_REGISTER(resetAnimation)

void resetAnimation::declare(engine::Class<resetAnimation>& c) { c.op("ResetAnim", &resetAnimation::ResetAnim); }

void resetAnimation::ResetAnim() {
    if (auto* h = SpeedCamFailedAnimHandler::instance.get()) h->ResetAnimSettings();
}

}  // namespace carsim
