/*
 * Hands each trigger entry to the shared pedestrian::reached, along with this object's speed and
 * the controller's male sound method.
 */
#include "missions/MalePadestrian.h"

#include "missions/PedestrianVoice.h"

namespace carsim {

CARSIM_REGISTER(MalePadestrian)

void MalePadestrian::declare(engine::Class<MalePadestrian>& c) { c.field("speed", &MalePadestrian::speed); }

void MalePadestrian::OnTriggerEnter(engine::Collider& other) {
    pedestrian::reached(*this, other, speed, &Gameplay_Handler::PlayMaleSound);
}

}  // namespace carsim
