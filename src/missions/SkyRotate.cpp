/*
 * Turns its object about its local z axis by frame time; at speed 2, a 0.5 s frame adds 1 degree.
 */
#include "missions/SkyRotate.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(SkyRotate)

void SkyRotate::declare(engine::Class<SkyRotate>& c) { c.field("speed", &SkyRotate::speed); }

void SkyRotate::Update() {
    transform().RotateLocal(engine::Vec3::forward(), speed * clock_.of(*this).deltaTime());
}

}  // namespace carsim
