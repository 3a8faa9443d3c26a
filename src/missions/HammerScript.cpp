/*
 * Start launches a coroutine that poses the object from a running clock and then waits one frame,
 * over and over.
 */
#include "missions/HammerScript.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace carsim {

CARSIM_REGISTER(HammerScript)

void HammerScript::declare(engine::Class<HammerScript>& c) { c.field("timer", &HammerScript::timer); }

void HammerScript::Start() { StartCoroutine(swing()); }

engine::Routine HammerScript::swing() {
    for (;;) {
        // The angle is worked out afresh from timer, not added to the last pose, so errors do not
        // build up.
        transform().setRotation(engine::Quat::angleAxis(std::sin(timer) * kAmplitude, engine::Vec3::forward()));
        timer += engine().time().deltaTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace carsim
