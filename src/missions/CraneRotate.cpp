/*
 * Turns its object about its local up axis each frame, scaled by the time its own clock reports.
 */
#include "missions/CraneRotate.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(CraneRotate)

void CraneRotate::declare(engine::Class<CraneRotate>& c) { c.field("speed", &CraneRotate::speed); }

void CraneRotate::Update() {
    transform().RotateLocal(engine::Vec3::up(), speed * clock_.of(*this).deltaTime());
}

}  // namespace carsim
