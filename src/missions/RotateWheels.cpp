/*
 * Turns the referenced wheel a little on each physics step, 20 degrees for a 0.02 s step; without
 * a wheel it does nothing.
 */
#include "missions/RotateWheels.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(RotateWheels)

void RotateWheels::declare(engine::Class<RotateWheels>& c) { c.field("Wheel", &RotateWheels::Wheel); }

void RotateWheels::FixedUpdate() {
    if (engine::Transform* wheel = Wheel.get())
        wheel->RotateLocal(engine::Vec3::right(), kDegreesPerSecond * clock_.of(*this).fixedDeltaTime());
}

}  // namespace carsim
