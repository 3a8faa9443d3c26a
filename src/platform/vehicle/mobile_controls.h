// On-screen driving controls of the three mobile modes: arrow buttons, a
// steering wheel with pedals, and tilting with pedals. Each held control
// feeds the package's mobile input.
#pragma once

#include "platform/engine/behaviour.h"

namespace vehicle {

enum class PedalControl { Gas, Brake, Left, Right };

// A button held down by a touch.
class MobileControlButton final : public engine::Behaviour {
    CARSIM_COMPONENT(MobileControlButton, engine::Behaviour)

public:
    static void declare(engine::Class<MobileControlButton>& c);
    MobileControlButton() = default;
    MobileControlButton(const MobileControlButton&) = default;

    PedalControl control = PedalControl::Gas;
    void Press();
    void Release();
    bool pressed() const { return pressed_; }
    void OnDisable() override { Release(); }

private:
    engine::Fresh<bool> pressed_;
};

// The steering wheel: its angle in degrees, ±maxAngle, steers fully.
class SteeringWheelControl final : public engine::Behaviour {
    CARSIM_COMPONENT(SteeringWheelControl, engine::Behaviour)

public:
    static void declare(engine::Class<SteeringWheelControl>& c);
    SteeringWheelControl() = default;
    SteeringWheelControl(const SteeringWheelControl&) = default;

    float maxAngle = 270.0f;
    void SetAngle(float degrees);
    void OnDisable() override { SetAngle(0); }
};

// Shows the control set of the package's current mode.
class MobileControlsPanel final : public engine::Behaviour {
    CARSIM_COMPONENT(MobileControlsPanel, engine::Behaviour)

public:
    static void declare(engine::Class<MobileControlsPanel>& c);
    MobileControlsPanel() = default;
    MobileControlsPanel(const MobileControlsPanel&) = default;

    engine::Ref<engine::GameObject> arrowControls, steeringWheelControls, tiltControls;
    void OnEnable() override { Update(); }
    void Update() override;
};

}  // namespace vehicle

CARSIM_ENUM(vehicle::PedalControl, "Gas", "Brake", "Left", "Right")
