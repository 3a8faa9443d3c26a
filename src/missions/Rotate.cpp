/*
 * Takes the starting angles once, then advances only the yaw by frame time; a 0.02 s frame adds 2
 * degrees.
 */
#include "missions/Rotate.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(Rotate)

void Rotate::declare(engine::Class<Rotate>& c) { c.field("angle", &Rotate::angle); }

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
    angle.y += kDegreesPerSecond * clock_.of(*this).deltaTime();
    transform().setEulerAngles(angle);
}

}  // namespace carsim
