/*
 * Places its own transform relative to a target on each LateUpdate, either circling it in Intro
 * mode or sitting behind it otherwise, and then aims at a point above it. While enabled it is
 * registered with VehiclePackage.
 */
#include "platform/vehicle/driving_camera.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_package.h"

namespace vehicle {

CARSIM_REGISTER(DrivingCamera)

void DrivingCamera::declare(engine::Class<DrivingCamera>& c) {
    c.field("target", &DrivingCamera::target)
        .field("allowIntroMode", &DrivingCamera::allowIntroMode)
        .field("chaseDistance", &DrivingCamera::chaseDistance)
        .field("chaseHeight", &DrivingCamera::chaseHeight)
        .field("lookHeight", &DrivingCamera::lookHeight)
        .field("orbitRadius", &DrivingCamera::orbitRadius)
        .field("orbitHeight", &DrivingCamera::orbitHeight)
        .field("orbitDegreesPerSecond", &DrivingCamera::orbitDegreesPerSecond)
        .field("mode", &DrivingCamera::mode_);
}

void DrivingCamera::SetMode(CameraMode m) {
    // A refused Intro request leaves the current mode as it was.
    if (m == CameraMode::Intro && !allowIntroMode) return;
    mode_ = m;
}

void DrivingCamera::SetTarget(engine::GameObject* go) { target = go ? &go->transform() : nullptr; }

void DrivingCamera::OnEnable() { engine().service<VehiclePackage>().registerCamera(this); }
void DrivingCamera::OnDisable() { engine().service<VehiclePackage>().unregisterCamera(this); }

void DrivingCamera::LateUpdate() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::Vec3 p = t->position();
    engine::Transform& self = transform();
    if (mode_ == CameraMode::Intro) {
        // Wrapping keeps the angle small, so float precision holds up over long orbits: 350 plus a
        // step of 20 becomes 10.
        orbitAngle_ = std::fmod(orbitAngle_ + orbitDegreesPerSecond * engine().time().deltaTime(), 360.0f);
        float a = orbitAngle_ * engine::kDegToRad;
        self.setPosition(p + engine::Vec3{std::sin(a) * orbitRadius, orbitHeight, std::cos(a) * orbitRadius});
    } else {
        // Taken from the target's current heading without smoothing, so the camera turns rigidly
        // with it.
        engine::Vec3 back = t->forward() * -chaseDistance;
        self.setPosition(p + back + engine::Vec3{0, chaseHeight, 0});
    }
    // Comes after the move because the aim depends on the new position.
    self.LookAt(p + engine::Vec3{0, lookHeight, 0});
}

}  // namespace vehicle
