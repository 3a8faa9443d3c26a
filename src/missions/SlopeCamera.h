// Sits on the player's vehicle: driving into a volume tagged "SlopeEnter"
// hands the view from the driving camera to the slope camera (the camera on
// the driving camera's first child); leaving a volume tagged "SlopeExit"
// hands it back. Other tags, "Player" included, are ignored.
#pragma once

#include "platform/engine/animation.h"
#include "platform/engine/behaviour.h"

namespace carsim {

class SlopeCamera : public engine::Behaviour {
    CARSIM_COMPONENT(SlopeCamera, engine::Behaviour)

public:
    static void declare(engine::Class<SlopeCamera>& c);
    SlopeCamera() = default;
    SlopeCamera(const SlopeCamera&) = default;

    bool slope = false;  // the slope camera has been switched on at least once; stays true
    engine::Ref<engine::Camera> previousCamera;  // the driving camera that was switched off
    engine::Ref<engine::Camera> newCamera;       // the slope camera that was switched on

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace carsim
