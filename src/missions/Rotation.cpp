/*
 * Turns its object by a fixed step on each frame, about a single axis chosen by flags.
 */
#include "missions/Rotation.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(Rotation)

void Rotation::declare(engine::Class<Rotation>& c) {
    c.field("rotation", &Rotation::rotation)
        .field("LocalRotation", &Rotation::LocalRotation)
        .field("x", &Rotation::x)
        .field("y", &Rotation::y)
        .field("z", &Rotation::z);
}

void Rotation::Update() {
    // Without this test, no flag at all would fall through to the z axis below.
    if (!x && !y && !z) return;
    // Flags do not combine: x and y both set turn about x alone.
    const engine::Vec3 axis = x ? engine::Vec3::right() : y ? engine::Vec3::up() : engine::Vec3::forward();
    if (LocalRotation) transform().RotateLocal(axis, rotation);
    else transform().Rotate(axis, rotation);
}

}  // namespace carsim
