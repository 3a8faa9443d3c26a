/*
 * Passes each contact to the shared pedestrian::reached, together with this pedestrian's speed
 * field and the female scream to play.
 */
#include "missions/FemalePadestrian.h"

#include "missions/PedestrianVoice.h"

namespace carsim {

CARSIM_REGISTER(FemalePadestrian)

void FemalePadestrian::declare(engine::Class<FemalePadestrian>& c) { c.field("speed", &FemalePadestrian::speed); }

void FemalePadestrian::OnTriggerEnter(engine::Collider& other) {
    pedestrian::reached(*this, other, speed, &Gameplay_Handler::PlayFemaleSound);
}

}  // namespace carsim
