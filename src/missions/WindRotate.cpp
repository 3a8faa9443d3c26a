/*
 * Scales the turn by the frame's length, so the speed holds at any frame rate: 0.02 s gives 4
 * degrees.
 */
#include "missions/WindRotate.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(WindRotate)

void WindRotate::declare(engine::Class<WindRotate>&) {}

void WindRotate::Update() {
    transform().RotateLocal(engine::Vec3::right(), kDegreesPerSecond * clock_.of(*this).deltaTime());
}

}  // namespace carsim
