/*
 * Sets the "GotHit" bool back to false on the live controller's damage animator; without a
 * controller or animator the call does nothing.
 */
#include "missions/StopDamageAnim.h"

#include "gameplay/Gameplay_Handler.h"

namespace carsim {

CARSIM_REGISTER(StopDamageAnim)

void StopDamageAnim::declare(engine::Class<StopDamageAnim>& c) { c.op("StopAnim", &StopDamageAnim::StopAnim); }

void StopDamageAnim::StopAnim() {
    if (Gameplay_Handler* gh = Gameplay_Handler::instance.get())
        if (auto* anim = gh->DamageAnim.get()) anim->SetBool("GotHit", false);
}

}  // namespace carsim
