/*
 * Sums frame time and destroys the object once the sum strictly exceeds the limit: at 0.25 s
 * frames, 0.5 survives, 0.75 goes.
 */
#include "missions/AutoDestroy.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(AutoDestroy)

void AutoDestroy::declare(engine::Class<AutoDestroy>& c) {
    c.field("Time_To_Destroy", &AutoDestroy::Time_To_Destroy).field("time", &AutoDestroy::time);
}

void AutoDestroy::Update() {
    time += engine().time().deltaTime();
    if (Time_To_Destroy < time) engine().Destroy(gameObject());
}

}  // namespace carsim
