/*
 * Start fixes the centre of the orbit and Update moves the object round it, scaled by the time its
 * own clock reports.
 */
#include "missions/CarRotate.h"

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(CarRotate)

void CarRotate::declare(engine::Class<CarRotate>& c) {
    c.field("target", &CarRotate::target).field("speedMod", &CarRotate::speedMod).field("point", &CarRotate::point);
}

void CarRotate::Start() {
    if (engine::GameObject* centre = target.get()) {
        // Read once, so a target that moves later does not shift the orbit.
        point = centre->transform().position();
    } else {
        engine().log().warning(fmt::format("CarRotate on {} has no target; it circles its point ({}, {}, {})",
                                           gameObject()->path(), point.x, point.y, point.z));
    }
    transform().LookAt(point);
}

void CarRotate::Update() {
    // At speedMod 2 a 0.02 s frame turns 70 x 2 x 0.02 = 2.8 degrees.
    transform().RotateAround(point, engine::Vec3::up(), kDegreesPerSecond * speedMod * clock_.of(*this).deltaTime());
}

}  // namespace carsim
