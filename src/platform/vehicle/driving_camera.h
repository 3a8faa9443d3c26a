// The package's driving camera: follows its target from behind (chase) or
// circles it without player control (intro, the cinematic mode).
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"

namespace vehicle {

enum class CameraMode { Chase, Intro };

class DrivingCamera final : public engine::Behaviour {
    CARSIM_COMPONENT(DrivingCamera, engine::Behaviour)

public:
    static void declare(engine::Class<DrivingCamera>& c);
    DrivingCamera() = default;
    DrivingCamera(const DrivingCamera&) = default;

    engine::Ref<engine::Transform> target;
    bool allowIntroMode = true;   // a scene may forbid the cinematic mode
    float chaseDistance = 7.5f, chaseHeight = 3.0f;
    float lookHeight = 1.0f;  // metres above the target's origin the camera looks at (the car, not its wheels)
    float orbitRadius = 8.0f, orbitHeight = 3.0f, orbitDegreesPerSecond = 25.0f;

    CameraMode mode() const { return mode_; }
    // Switches mode; the intro mode only when the scene allows it.
    void SetMode(CameraMode m);
    void SetTarget(engine::GameObject* go);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    CameraMode mode_ = CameraMode::Chase;
    float orbitAngle_ = 0;
};

}  // namespace vehicle

CARSIM_ENUM(vehicle::CameraMode, "Chase", "Intro")
