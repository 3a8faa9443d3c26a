/*
 * Walks from the gameplay controller to its current vehicle on each call and yields null when
 * either is missing.
 */
#include "missions/ambience.h"

#include "gameplay/Gameplay_Handler.h"

namespace carsim::ambience {

engine::Transform* currentVehicle() {
    Gameplay_Handler* gameplay = Gameplay_Handler::instance.get();
    engine::GameObject* vehicle = gameplay ? gameplay->CurrentVehicle.get() : nullptr;
    return vehicle ? &vehicle->transform() : nullptr;
}

}  // namespace carsim::ambience
