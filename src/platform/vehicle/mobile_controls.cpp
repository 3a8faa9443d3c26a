/*
 * Turns touches on the on-screen buttons and the wheel into the gas, brake and steer values of the
 * package's shared mobileInput, which VehicleController reads at its physics steps. A value stays
 * there until something writes it back, so a control that gets disabled has to take its own value
 * away. The panel switches the three groups of controls on and off to match the package's mode.
 */
#include "platform/vehicle/mobile_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/vehicle/vehicle_package.h"

namespace vehicle {

CARSIM_REGISTER(MobileControlButton)
CARSIM_REGISTER(SteeringWheelControl)
CARSIM_REGISTER(MobileControlsPanel)

void MobileControlButton::declare(engine::Class<MobileControlButton>& c) {
    c.field("control", &MobileControlButton::control)
        .op("Press", &MobileControlButton::Press)
        .op("Release", &MobileControlButton::Release);
}

namespace {

void apply(MobileInput& in, PedalControl c, bool down) {
    float v = down ? 1.0f : 0.0f;
    switch (c) {
    case PedalControl::Gas: in.gas = v; break;
    case PedalControl::Brake: in.brake = v; break;
    // Left and right buttons share the steer value; releasing one only
    // clears its own direction.
    case PedalControl::Left: in.steer = down ? -1.0f : (in.steer < 0 ? 0.0f : in.steer); break;
    // With Right held, steer is 1; releasing Left then finds no negative value and leaves the 1 in
    // place.
    case PedalControl::Right: in.steer = down ? 1.0f : (in.steer > 0 ? 0.0f : in.steer); break;
    }
}

}  // namespace

void MobileControlButton::Press() {
    if (!isLive()) return;
    pressed_ = true;
    apply(engine().service<VehiclePackage>().mobileInput, control, true);
}

void MobileControlButton::Release() {
    // Without the pressed_ check, disabling a button nobody holds would clear the gas or brake
    // that another button is still giving.
    if (!pressed_ || !gameObject()) return;
    pressed_ = false;
    apply(engine().service<VehiclePackage>().mobileInput, control, false);
}

void SteeringWheelControl::declare(engine::Class<SteeringWheelControl>& c) {
    c.field("maxAngle", &SteeringWheelControl::maxAngle).op("SetAngle", &SteeringWheelControl::SetAngle);
}

void SteeringWheelControl::SetAngle(float degrees) {
    // maxAngle is the divisor below, and a NaN angle would pass through the clamp into the
    // steering. With maxAngle 270, 135 degrees gives 0.5 and 400 gives 1.
    if (!gameObject() || !std::isfinite(degrees) || maxAngle <= 0) return;
    engine().service<VehiclePackage>().mobileInput.steer = std::clamp(degrees / maxAngle, -1.0f, 1.0f);
}

void MobileControlsPanel::declare(engine::Class<MobileControlsPanel>& c) {
    c.field("arrowControls", &MobileControlsPanel::arrowControls)
        .field("steeringWheelControls", &MobileControlsPanel::steeringWheelControls)
        .field("tiltControls", &MobileControlsPanel::tiltControls);
}

void MobileControlsPanel::Update() {
    MobileController m = engine().service<VehiclePackage>().mobileController;
    auto show = [](engine::GameObject* g, bool on) {
        // This runs every frame, so SetActive is called only on a real change; an unassigned group
        // is skipped.
        if (g && g->activeSelf() != on) g->SetActive(on);
    };
    show(arrowControls.get(), m == MobileController::TouchScreen);
    show(steeringWheelControls.get(), m == MobileController::SteeringWheel);
    show(tiltControls.get(), m == MobileController::Gyro);
}

}  // namespace vehicle
