/*
 * Turns its object by an equal angle in each physics step, independent of the frame rate.
 */
#include "missions/ContinuousRotation.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(ContinuousRotation)

void ContinuousRotation::declare(engine::Class<ContinuousRotation>& c) {
    c.field("speed", &ContinuousRotation::speed)
        .field("x", &ContinuousRotation::x)
        .field("y", &ContinuousRotation::y)
        .field("z", &ContinuousRotation::z);
}

void ContinuousRotation::FixedUpdate() {
    const engine::Vec3 axis = x ? engine::Vec3::right() : y ? engine::Vec3::up() : z ? engine::Vec3::forward() : engine::Vec3{};
    // With no flag set the axis is the zero vector, which gives no direction to turn about.
    if (axis == engine::Vec3{}) return;
    transform().Rotate(axis, speed * engine().time().fixedDeltaTime());
}

}  // namespace carsim
