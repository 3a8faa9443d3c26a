#include "demo/CamControl.h"

#include <algorithm>

#include "demo/CarController.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(CamControl)

namespace {

// Part of the way from where the camera is to `goal`: `move` of the
// distance and `turn` of the angle, each within 0..1.
void easeTowards(engine::Transform& camera, const engine::Transform& goal, float move, float turn) {
    camera.setPositionAndRotation(engine::lerp(camera.position(), goal.position(), std::clamp(move, 0.0f, 1.0f)),
                                  engine::slerp(camera.rotation(), goal.rotation(), std::clamp(turn, 0.0f, 1.0f)));
}

// After game over the camera drifts up: the farther it is, the faster.
constexpr float kTopMoveDistance = 5000;
constexpr float kTopTurnDistance = 2000;

}  // namespace

void CamControl::declare(engine::Class<CamControl>& c) {
    c.field("normPos", &CamControl::normPos).field("topPos", &CamControl::topPos).field("timer", &CamControl::timer);
}

void CamControl::FixedUpdate() {
    const float dt = engine().time().fixedDeltaTime();
    timer += dt;
    engine::Transform& camera = transform();
    if (!CarController::gameOver) {
        // Squared time: the opening glide starts gently and ends locked on.
        if (const auto* goal = normPos.get()) easeTowards(camera, *goal, 2 * dt * timer * timer, 0.5f * dt * timer * timer);
    } else if (const auto* goal = topPos.get()) {
        const float d = engine::distance(camera.position(), goal->position());
        easeTowards(camera, *goal, d / kTopMoveDistance, d / kTopTurnDistance);
    }
}

}  // namespace carsim
