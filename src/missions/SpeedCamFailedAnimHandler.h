// The too-slow warning of the speed cameras on the HUD: its animation shows
// in turn the warning, the vehicle's speed and the required speed, then
// hides the display with its parts back in their starting state.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class SpeedCamFailedAnimHandler : public engine::Behaviour {
    CARSIM_COMPONENT(SpeedCamFailedAnimHandler, engine::Behaviour)

public:
    static void declare(engine::Class<SpeedCamFailedAnimHandler>& c);
    SpeedCamFailedAnimHandler() = default;
    SpeedCamFailedAnimHandler(const SpeedCamFailedAnimHandler&) = default;

    // Set when the display first starts; reads null once its scene is unloaded.
    static engine::Ref<SpeedCamFailedAnimHandler> instance;

    engine::Ref<engine::GameObject> WarningText;    // shown first
    engine::Ref<engine::GameObject> CurrentSpeed;   // the vehicle's speed
    engine::Ref<engine::GameObject> RequiredSpeed;  // the camera's speed

    void ShowCurrentSpeed();
    void ShowRequiredSpeed();
    // Warning on, speeds off, the display (the controller's SpeedCamFailedAnim) hidden.
    void ResetAnimSettings();

    void Start() override;
};

}  // namespace carsim
