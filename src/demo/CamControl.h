// The demo camera: it eases from its opening pose onto the driving pose
// `normPos`, slowly at first and ever faster, and after game over drifts up
// to the overhead pose `topPos`. Both poses ride on the rig that follows the
// car. Runs in physics steps.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace carsim {

class CamControl : public engine::Behaviour {
    CARSIM_COMPONENT(CamControl, engine::Behaviour)

public:
    static void declare(engine::Class<CamControl>& c);
    CamControl() = default;
    CamControl(const CamControl&) = default;

    engine::Ref<engine::Transform> normPos;  // camera pose while driving
    engine::Ref<engine::Transform> topPos;   // camera pose after game over
    float timer = 0;                         // seconds of game time since the scene started

    void FixedUpdate() override;
};

}  // namespace carsim
