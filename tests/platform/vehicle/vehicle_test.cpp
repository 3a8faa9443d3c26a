// The vehicle package stand-in drives plausibly and deterministically.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim_test {

using namespace engine;
using vehicle::VehicleController;
using vehicle::VehiclePackage;

// Keeps the closing speed of each collision as it begins, in the order they happen, so a test can
// look at the last one.
class CrashRecorder final : public Behaviour {
    CARSIM_COMPONENT(CrashRecorder, Behaviour)

public:
    CrashRecorder() = default;
    CrashRecorder(const CrashRecorder&) = default;
    std::vector<float> impacts;
    void OnCollisionEnter(const Collision& c) override { impacts.push_back(length(c.relativeVelocity)); }
};
CARSIM_REGISTER(CrashRecorder)

struct Track {
    // The engine holds the scene that `car` and `crashes` point into, so both are good only as
    // long as this Track lives.
    Engine engine;
    VehicleController* car = nullptr;
    CrashRecorder* crashes = nullptr;

    // A `wallAt` of zero or less means no wall; otherwise it is the z of the wall's centre.
    explicit Track(float wallAt = 0) {
        auto scene = std::make_unique<Scene>(engine, "Gameplay");
        auto ground = std::make_unique<GameObject>("Ground");
        // The box is 1 m thick, so centring it at -0.5 puts its top at y = 0.
        ground->transform().setLocalPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {4000, 1, 4000};
        scene->addRoot(std::move(ground));
        if (wallAt > 0) {
            auto wall = std::make_unique<GameObject>("Wall");
            // It reaches from y = -0.5 to 2.5, leaving no gap at the ground, and its near face
            // lies 0.25 m before `wallAt`.
            wall->transform().setLocalPosition({0, 1, wallAt});
            wall->AddComponent<BoxCollider>()->size = {20, 3, 0.5f};
            scene->addRoot(std::move(wall));
        }
        auto car = std::make_unique<GameObject>("Car");
        car->tag = "Player";
        // The body is 1 m high, so its underside starts 5 cm above the ground and drops onto it
        // during the settling frames.
        car->transform().setLocalPosition({0, 0.55f, 0});
        car->AddComponent<Rigidbody>();
        car->AddComponent<BoxCollider>()->size = {2, 1, 4};
        // The local `car` hides the member of the same name, hence `this->`.
        this->car = car->AddComponent<VehicleController>();
        crashes = car->AddComponent<CrashRecorder>();
        scene->addRoot(std::move(car));
        engine.scenes().adoptNow(std::move(scene));
        engine.runFrames(30);  // settle on the ground
    }

    // The axes are queued once and hold for the whole run, so a test that wants the controls let
    // go passes zeros in another call.
    void drive(float vertical, float horizontal, double seconds) {
        engine.input().queueAxis("Vertical", vertical);
        engine.input().queueAxis("Horizontal", horizontal);
        engine.runFor(seconds);
    }
    float kmh() const { return car->speedKmh(); }
};

TEST(Vehicle, FullThrottleReachesTopSpeedInAFewSecondsAndBrakingStopsIt) {
    Track t;
    t.drive(1, 0, 6.0);
    EXPECT_NEAR(t.kmh(), t.car->maxSpeed, 1.0f);
    t.engine.frame();
    EXPECT_EQ(t.engine.service<VehiclePackage>().gearText(), "6");
    int speed = std::stoi(t.engine.service<VehiclePackage>().speedText());
    EXPECT_GE(speed, 178);

    // The same input that brakes also reverses once the car stands, so it is held only as long as
    // the stop takes and then released.
    t.drive(-1, 0, 2.0);  // 50 m/s at 25 m/s^2 stops in 2 s
    t.drive(0, 0, 0.5);
    EXPECT_LT(t.kmh(), 1.0f);
    t.engine.frame();
    EXPECT_EQ(t.engine.service<VehiclePackage>().gearText(), "N");
}

TEST(Vehicle, HoldingBrakeAtRestReversesUpToTheReverseLimit) {
    Track t;
    t.drive(-1, 0, 5.0);
    // The direction shows in the sign of forwardSpeed, while the limit is checked against the
    // speed in km/h.
    EXPECT_LT(t.car->forwardSpeed(), 0.0f);
    EXPECT_NEAR(t.kmh(), t.car->maxReverseSpeed, 1.0f);
    t.engine.frame();
    EXPECT_EQ(t.engine.service<VehiclePackage>().gearText(), "R");
}

TEST(Vehicle, SteeringTurnsItOnlyWhileMoving) {
    Track t;
    t.drive(0, 1, 1.0);
    EXPECT_NEAR(t.car->transform().eulerAngles().y, 0.0f, 0.01f);
    t.drive(1, 1, 2.0);
    float yaw = t.car->transform().eulerAngles().y;
    // The two bounds ask for a right turn of less than half a circle. A left turn fails them
    // whether its yaw reads as negative or as just under 360.
    EXPECT_GT(yaw, 20.0f);
    EXPECT_LT(yaw, 180.0f);
}

TEST(Vehicle, AWallStopsItAndReportsTheImpactSpeed) {
    Track t(40.0f);
    t.drive(1, 0, 6.0);
    ASSERT_FALSE(t.crashes->impacts.empty());
    // 7 m/s is about 25 km/h. The throttle stays down after the crash, so the car may touch the
    // wall more than once, and the last impact is the one checked.
    EXPECT_GT(t.crashes->impacts.back(), 7.0f);
    EXPECT_LT(t.kmh(), 5.0f);
    // The wall is only half a metre thick; a centre still short of it shows that the car did not
    // pass through.
    EXPECT_LT(t.car->transform().position().z, 40.0f);
}

TEST(Vehicle, SameInputGivesTheSameRun) {
    // Each run builds its own Track, so nothing carries over from the first to the second.
    auto run = [] {
        Track t;
        t.drive(1, 0.3f, 3.0);
        t.drive(-0.5f, -1, 1.5);
        return t.car->transform().position();
    };
    Vec3 a = run(), b = run();
    EXPECT_EQ(a, b);
}

TEST(Vehicle, KinematicBodyStandsStill) {
    Track t;
    // Set after the car has settled, so the position noted next can change only through the drive
    // that follows.
    t.car->GetComponent<Rigidbody>()->setKinematic(true);
    Vec3 before = t.car->transform().position();
    t.drive(1, 0, 2.0);
    EXPECT_EQ(t.car->transform().position(), before);
    EXPECT_EQ(t.kmh(), 0.0f);
}

// A driving camera circling the track's car in its intro mode.
vehicle::DrivingCamera* introCamera(Track& t) {
    auto* cam = t.engine.CreateGameObject("Camera")->AddComponent<vehicle::DrivingCamera>();
    cam->SetTarget(t.car->gameObject());
    cam->SetMode(vehicle::CameraMode::Intro);
    return cam;
}

TEST(DrivingCamera, IntroCirclesTheTargetAndChaseFollowsBehind) {
    Track t;
    auto* cam = introCamera(t);
    GameObject* camObj = cam->gameObject();
    t.engine.runFrames(2);
    Vec3 p1 = camObj->transform().position();
    t.engine.runFor(1.0);
    Vec3 p2 = camObj->transform().position();
    Vec3 car = t.car->transform().position();
    // Heights are set to zero on both sides, because the orbit radius is measured over the ground
    // and the camera may sit higher than the car.
    EXPECT_NEAR(distance({p1.x, 0, p1.z}, {car.x, 0, car.z}), cam->orbitRadius, 0.01f);
    EXPECT_GT(distance(p1, p2), 1.0f);
    EXPECT_EQ(t.engine.service<VehiclePackage>().camera(), cam);

    cam->SetMode(vehicle::CameraMode::Chase);
    t.engine.frame();
    Vec3 p = camObj->transform().position();
    EXPECT_LT(p.z, car.z);  // behind a car facing +z

    // With the intro not allowed, the request is ignored and the camera stays in the mode it had.
    cam->allowIntroMode = false;
    cam->SetMode(vehicle::CameraMode::Intro);
    EXPECT_EQ(cam->mode(), vehicle::CameraMode::Chase);
}

TEST(DrivingCamera, TheVehicleItCirclesInTheIntroTakesNoDrivingInput) {
    Track t;
    auto* cam = introCamera(t);
    // Both sources of input, the queued axes and the on-screen pedal, must be ignored while the
    // camera circles this car.
    t.engine.service<VehiclePackage>().mobileInput.gas = 1;  // a pedal held on screen, too
    t.drive(1, 1, 2.0);
    EXPECT_EQ(t.kmh(), 0.0f);
    EXPECT_NEAR(t.car->transform().eulerAngles().y, 0.0f, 0.01f);

    cam->SetMode(vehicle::CameraMode::Chase);  // the start button hands over
    t.drive(1, 0, 2.0);
    EXPECT_GT(t.kmh(), 40.0f);

    // The intro of another vehicle does not hold this one back.
    GameObject* other = t.engine.CreateGameObject("Other");
    cam->SetTarget(other);
    cam->SetMode(vehicle::CameraMode::Intro);
    // The check below needs the car to be still short of its top speed here, or it could not gain
    // any more.
    const float before = t.kmh();
    t.drive(1, 0, 0.5);
    EXPECT_GT(t.kmh(), before);
}

}  // namespace carsim_test

#include "platform/vehicle/mobile_controls.h"

namespace carsim_test {

TEST(MobileControls, HeldGasButtonDrivesAndTheModeChoosesTheControlSet) {
    Track t;
    GameObject* panel = t.engine.CreateGameObject("MobileControls");
    GameObject* arrows = t.engine.CreateGameObject("Arrows", &panel->transform());
    GameObject* wheel = t.engine.CreateGameObject("Wheel", &panel->transform());
    GameObject* tilt = t.engine.CreateGameObject("Tilt", &panel->transform());
    auto* p = panel->AddComponent<vehicle::MobileControlsPanel>();
    p->arrowControls = arrows;
    p->steeringWheelControls = wheel;
    p->tiltControls = tilt;
    auto* gas = arrows->AddComponent<vehicle::MobileControlButton>();
    gas->control = vehicle::PedalControl::Gas;
    // The panel has this frame to apply the default mode, which shows the arrows and hides the
    // wheel.
    t.engine.frame();
    EXPECT_TRUE(arrows->activeSelf());
    EXPECT_FALSE(wheel->activeSelf());

    // One Press holds the pedal for the whole second, and Release sets the shared gas value back
    // to zero at once, with no frame needed.
    gas->Press();
    t.engine.runFor(1.0);
    EXPECT_GT(t.kmh(), 30.0f);
    gas->Release();
    EXPECT_EQ(t.engine.service<VehiclePackage>().mobileInput.gas, 0.0f);

    t.engine.service<VehiclePackage>().SetMobileController(vehicle::MobileController::SteeringWheel);
    t.engine.frame();
    EXPECT_FALSE(arrows->activeSelf());
    EXPECT_TRUE(wheel->activeSelf());
    auto* sw = wheel->AddComponent<vehicle::SteeringWheelControl>();
    // -135 degrees gives -0.5, so full steering is reached at 270 degrees either way.
    sw->SetAngle(-135);
    EXPECT_FLOAT_EQ(t.engine.service<VehiclePackage>().mobileInput.steer, -0.5f);
    // Without this reset, a wheel hidden in mid-turn would leave its steering value in the shared
    // input.
    wheel->SetActive(false);  // letting go of the wheel centres it
    EXPECT_FLOAT_EQ(t.engine.service<VehiclePackage>().mobileInput.steer, 0.0f);
}

}  // namespace carsim_test
