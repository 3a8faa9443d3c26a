/*
 * Drives a rigid body as an arcade car. Each physics step merges the keyboard axes with the
 * package's mobile input, works out a new signed speed along the car's forward axis, turns the car
 * and writes the velocity back to the body. That speed is kept in forwardSpeed_, from which the
 * speed and gear readings are derived. While enabled, the vehicle is registered with the package,
 * which picks the one the dashboard shows.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace vehicle {

CARSIM_REGISTER(VehicleController)

void VehicleController::declare(engine::Class<VehicleController>& c) {
    c.field("maxSpeed", &VehicleController::maxSpeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("acceleration", &VehicleController::acceleration)
        .field("brakeDeceleration", &VehicleController::brakeDeceleration)
        .field("coastDeceleration", &VehicleController::coastDeceleration)
        .field("steerDegreesPerSecond", &VehicleController::steerDegreesPerSecond)
        .field("gears", &VehicleController::gears)
        .field("canControl", &VehicleController::canControl)
        .field("engineSound", &VehicleController::engineSound);
}

void VehicleController::OnEnable() { engine().service<VehiclePackage>().registerVehicle(this); }
void VehicleController::OnDisable() { engine().service<VehiclePackage>().unregisterVehicle(this); }

float VehicleController::speedKmh() const { return std::fabs(forwardSpeed_) * 3.6f; }

std::string VehicleController::gearLabel() const {
    // The small dead zone, about 1 km/h, keeps a car that is barely rolling back from showing
    // reverse.
    if (forwardSpeed_ < -0.3f) return "R";
    float kmh = speedKmh();
    if (kmh < 1.0f && throttle_ <= 0) return "N";
    // Splits 0..maxSpeed into equal bands, one for each gear. With maxSpeed 180 and 6 gears, 90
    // km/h gives 1 + 3, so "4"; at 180 the sum is 7 and the clamp below brings it back to "6". The
    // max calls keep the divisor and the gear count at 1 or more.
    int g = 1 + static_cast<int>(kmh / std::max(1.0f, maxSpeed) * static_cast<float>(std::max(1, gears)));
    return std::to_string(std::clamp(g, 1, std::max(1, gears)));
}

void VehicleController::FixedUpdate() {
    auto* rb = GetComponent<engine::Rigidbody>();
    // A kinematic body is not moved by its velocity, so there is no speed of its own to report.
    if (!rb || rb->isKinematic()) {
        forwardSpeed_ = 0;
        return;
    }
    VehiclePackage& pkg = engine().service<VehiclePackage>();
    engine::Input& in = engine().input();
    const engine::Transform& t0 = transform();
    float vertical = in.GetAxis("Vertical");
    float steer = in.GetAxis("Horizontal");
    float gas = std::max(0.0f, vertical), brake = std::max(0.0f, -vertical);
    // The stronger of keyboard and touch wins for the pedals, while the steering sources are added
    // up and then clamped to -1..1.
    gas = std::max(gas, pkg.mobileInput.gas);
    brake = std::max(brake, pkg.mobileInput.brake);
    if (pkg.mobileController == MobileController::Gyro) steer += in.GetAxis("Tilt");
    steer += pkg.mobileInput.steer;
    steer = std::clamp(steer, -1.0f, 1.0f);
    // While the camera circles this vehicle in its cinematic intro, the
    // player is not driving yet (the game hands over with the chase mode).
    const DrivingCamera* cam = pkg.camera();
    const bool inIntro = cam && cam->mode() == CameraMode::Intro && cam->target.get() == &t0;
    if (!canControl || inIntro) gas = brake = steer = 0;
    throttle_ = gas;
    brake_ = brake;

    const float dt = engine::Time::kFixedDeltaTime;
    engine::Transform& t = transform();
    engine::Vec3 v = rb->velocity();
    // The speed is read back from the body at each step instead of continuing from forwardSpeed_;
    // otherwise a car stopped by a wall would keep its old speed.
    float s = engine::dot(v, t.forward());  // collisions have already taken their share of v
    float top = maxSpeed / 3.6f, topBack = maxReverseSpeed / 3.6f;
    // Gas wins when both pedals are held. Against the direction of travel a pedal brakes and stops
    // exactly at 0; only a later step starts driving the other way. Reversing uses half the
    // acceleration.
    if (gas > 0) {
        if (s < -0.1f) s = std::min(0.0f, s + brakeDeceleration * gas * dt);
        else s = std::min(top, s + acceleration * gas * dt);
    } else if (brake > 0) {
        if (s > 0.1f) s = std::max(0.0f, s - brakeDeceleration * brake * dt);
        else s = std::max(-topBack, s - acceleration * 0.5f * brake * dt);
    } else {
        float d = coastDeceleration * dt;
        // A speed smaller than one coasting step becomes 0, since subtracting the whole step would
        // make the car jitter around standstill.
        s = std::fabs(s) <= d ? 0.0f : s - std::copysign(d, s);
    }
    // Steering bites with speed and turns the other way in reverse.
    float grip = std::clamp(std::fabs(s) / 5.0f, 0.0f, 1.0f);
    // At 2.5 m/s the grip is 0.5, so full steering turns 35 degrees per second at the default
    // rate; a standing car does not turn.
    float yaw = steerDegreesPerSecond * steer * grip * (s < 0 ? -1.0f : 1.0f) * dt;
    if (yaw != 0) t.Rotate(engine::Vec3::up(), yaw);
    // Read again after the turn so the velocity follows the new heading, which also removes
    // sideways sliding. The vertical part stays the body's own, so falling is not disturbed.
    engine::Vec3 f = t.forward();
    rb->setVelocity(engine::Vec3{f.x * s, v.y, f.z * s});
    forwardSpeed_ = s;
}

void VehicleController::Update() {
    if (auto* src = engineSound.get()) {
        bool paused = engine().service<VehiclePackage>().carAudioPaused();
        if (paused && src->isPlaying()) src->Pause();
        else if (!paused) src->UnPause();
    }
}

}  // namespace vehicle
