// Stand-in for the bought vehicle package: arcade vehicles, their driving
// input, the dashboard's speed and gear labels, the driving camera with its
// intro and chase modes, and the car audio pause. Its settings outlive scenes.
// The game reaches it as engine.service<VehiclePackage>(); a program or a test
// swaps it with engine.provide<VehiclePackage>(...) for a subclass that
// overrides the game-facing operations below.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace vehicle {

class DrivingCamera;
class VehicleController;

// How the player steers on a phone.
enum class MobileController { TouchScreen, SteeringWheel, Gyro };

// Driving input from the on-screen controls of the current mode, held for
// as long as the control is held.
struct MobileInput {
    float gas = 0, brake = 0, steer = 0;  // 0..1, 0..1, -1..1
};

class VehiclePackage : public engine::Service {
public:
    explicit VehiclePackage(engine::Engine& e) : engine_(e) {}

    // Settings, kept for the whole run.
    MobileController mobileController = MobileController::TouchScreen;
    bool useMiles = false;

    virtual void SetMobileController(MobileController m) { mobileController = m; }

    // The driving camera of the current scene (the one enabled last).
    virtual DrivingCamera* camera() const;
    void registerCamera(DrivingCamera* c);
    void unregisterCamera(DrivingCamera* c);

    // The vehicle the dashboard reads: the camera's target if it is a
    // vehicle, else the vehicle that became active last.
    VehicleController* dashboardVehicle() const;
    void registerVehicle(VehicleController* v);
    void unregisterVehicle(VehicleController* v);

    // Dashboard labels, kept current every frame: whole km/h (× 0.62 in
    // miles) and the gear counted from 1, "N" in neutral, "R" in reverse.
    virtual const std::string& speedText() const { return speedText_; }
    virtual const std::string& gearText() const { return gearText_; }
    void refreshDashboard();

    // Car audio: engine sounds of every vehicle pause together.
    virtual void PauseCarAudio() { carAudioPaused_ = true; }
    virtual void ResumeCarAudio() { carAudioPaused_ = false; }
    bool carAudioPaused() const { return carAudioPaused_; }

    MobileInput mobileInput;

    void beginFrame() override;

private:
    engine::Engine& engine_;
    engine::Ref<DrivingCamera> camera_;
    std::vector<engine::Ref<VehicleController>> vehicles_;
    std::string speedText_ = "0", gearText_ = "N";
    bool carAudioPaused_ = false;
};

}  // namespace vehicle
