// Mission operations of the gameplay controller: accepting, confirming,
// continuing, restarting and leaving missions, and the mission volumes and
// speed cameras they switch.
#include <string>

#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "flow/LoadingManager.h"
#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/DestructionMission.h"
#include "missions/DestructionMission_Parent.h"
#include "missions/ParkourMission.h"
#include "missions/ParkourMissions_Parent.h"
#include "missions/TaxiMission_Handler.h"
#include "missions/TaxiMissions_Parent.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

using namespace steps;

namespace {

constexpr int kDestructionReward = 1000;
constexpr int kParkingLevelReward = 500;

// ---------------------------------------------------------------------------
// Steps that reach a mission holder. A scene without the holder skips the
// step with one log line, and the rest of the operation runs as usual.

void skipped(engine::Engine& e, const char* holder, const char* what) {
    e.log().warning(std::string("Gameplay_Handler: no ") + holder + " in this scene; " + what + " skipped");
}

// One taxi mission, chosen at random, becomes active.
void showTaxiMission(Gameplay_Handler& gh) {
    if (TaxiMissions_Parent* taxis = TaxiMissions_Parent::instance.get()) taxis->ShowTaxiMission();
    else skipped(gh.engine(), "TaxiMissions_Parent", "showing a taxi mission");
}

// The taxi mission shown this run is stored as done (its key is its object
// name) and switched off. Left during the instructions, no mission was shown
// this run and the one of an earlier run is closed already: nothing to do.
void closeCurrentTaxiMission(Gameplay_Handler& gh) {
    TaxiMission_Handler* mission = TaxiMission_Handler::instance.get();
    if (!mission || !mission->gameObject()->activeSelf()) return;
    gh.engine().prefs().SetInt(keys::objectKey(mission->gameObject()->name), 1);
    mission->gameObject()->SetActive(false);
}

// Mission `index` becomes active and the current one.
void showDestructionMission(Gameplay_Handler& gh, int index) {
    DestructionMission_Parent* missions = DestructionMission_Parent::instance.get();
    if (!missions) {
        skipped(gh.engine(), "DestructionMission_Parent", "showing the destruction mission");
        return;
    }
    missions->CurrentDestructionMission_index = index;
    missions->ShowDestructionMission();
}

// The current mission's start (null while there is none: no move).
engine::Ref<engine::Transform> destructionMissionStart(Gameplay_Handler& gh) {
    DestructionMission* mission = DestructionMission::instance.get();
    engine::GameObject* start = mission ? mission->MissionStartPosition.get() : nullptr;
    if (!start) {
        skipped(gh.engine(), "DestructionMission", "moving to the mission start");
        return {};
    }
    return &start->transform();
}

void hideDestructionMission(Gameplay_Handler& gh) {
    if (DestructionMission* mission = DestructionMission::instance.get()) mission->gameObject()->SetActive(false);
    else skipped(gh.engine(), "DestructionMission", "hiding the destruction mission");
}

// Every box of the current mission active with its box collider enabled.
void restoreDestructionBoxes(Gameplay_Handler& gh) {
    if (DestructionMission* mission = DestructionMission::instance.get()) mission->RestoreBoxes();
    else skipped(gh.engine(), "DestructionMission", "restoring the destruction boxes");
}

// Course `index` of ParkourMissions_Parent becomes active and the current one.
void showParkourMission(Gameplay_Handler& gh, int index) {
    ParkourMissions_Parent* parent = ParkourMissions_Parent::instance.get();
    if (!parent) {
        skipped(gh.engine(), "ParkourMissions_Parent", "showing the stunts course");
        return;
    }
    parent->CurrentParkourMission_index = index;
    parent->ShowParkourMission();
}

// The current course's MissionStartPosition (null without a course: no move).
engine::Ref<engine::Transform> parkourMissionStart(Gameplay_Handler& gh) {
    ParkourMission* course = ParkourMission::instance.get();
    if (!course) {
        skipped(gh.engine(), "ParkourMission", "moving to the course start");
        return {};
    }
    engine::GameObject* start = course->MissionStartPosition.get();
    return start ? &start->transform() : nullptr;
}

// Deactivates the current course's object.
void hideParkourMission(Gameplay_Handler& gh) {
    ParkourMission* course = ParkourMission::instance.get();
    if (!course) {
        skipped(gh.engine(), "ParkourMission", "hiding the stunts course");
        return;
    }
    course->gameObject()->SetActive(false);
}

// Every checkpoint of the current course active with its box collider
// enabled, CurrentCheckpoint 0.
void restoreParkourCheckpoints(Gameplay_Handler& gh) {
    ParkourMission* course = ParkourMission::instance.get();
    if (!course) {
        skipped(gh.engine(), "ParkourMission", "restoring the course checkpoints");
        return;
    }
    course->RestoreCheckPoints();
}

}  // namespace

void Gameplay_Handler::declareMissionOps(engine::Class<Gameplay_Handler>& c) {
    c.op("DisableMissionTriggers", &Gameplay_Handler::DisableMissionTriggers)
        .op("EnableMissionTriggers", &Gameplay_Handler::EnableMissionTriggers)
        .op("DiableSpeedCameras", &Gameplay_Handler::DiableSpeedCameras)
        .op("EnableSpeedCameras", &Gameplay_Handler::EnableSpeedCameras)
        .op("StartInstruction_TaxiMission", &Gameplay_Handler::StartInstruction_TaxiMission)
        .op("Start_TaxiMission", &Gameplay_Handler::Start_TaxiMission)
        .op("TaxiMissionCompleteContinue", &Gameplay_Handler::TaxiMissionCompleteContinue)
        .op("Start_DestructionMission", &Gameplay_Handler::Start_DestructionMission)
        .op("DestructionInstruction_OK", &Gameplay_Handler::DestructionInstruction_OK)
        .op("DestructionMissionCompleted", &Gameplay_Handler::DestructionMissionCompleted)
        .op("DestructionDelaydelay", &Gameplay_Handler::DestructionDelaydelay)
        .op("Continue_DestructionMission", &Gameplay_Handler::Continue_DestructionMission)
        .op("Restart_DestructionMission", &Gameplay_Handler::Restart_DestructionMission)
        .op("Start_StuntsMission", &Gameplay_Handler::Start_StuntsMission)
        .op("Continue_StuntsMission", &Gameplay_Handler::Continue_StuntsMission)
        .op("Restart_StuntsMission", &Gameplay_Handler::Restart_StuntsMission)
        .op("Reset_StuntsMission", &Gameplay_Handler::Reset_StuntsMission)
        .op("LeaveMissionBtn", &Gameplay_Handler::LeaveMissionBtn)
        .op("parking_continuefn", &Gameplay_Handler::parking_continuefn)
        .op("parkingcomplete_continue", &Gameplay_Handler::parkingcomplete_continue)
        .op("freeroam_on", &Gameplay_Handler::freeroam_on)
        .op("ParkingMissionComplete", &Gameplay_Handler::ParkingMissionComplete)
        .op("NextParkingLevel", &Gameplay_Handler::NextParkingLevel)
        .op("Stunts_continuefn", &Gameplay_Handler::Stunts_continuefn)
        .op("SpeedCamSuccess", &Gameplay_Handler::SpeedCamSuccess)
        .op("SpeedCamSuccessDelay", &Gameplay_Handler::SpeedCamSuccessDelay)
        .op("SpeedCamSuccessContinue", &Gameplay_Handler::SpeedCamSuccessContinue);
}

void Gameplay_Handler::backToDriving() {
    setActive(MobileControls, true);
    setCameraMode(engine(), vehicle::CameraMode::Chase);
    play(GameplayMusic);
    stop(MissionComplete);
}

// Accepting one offer closes every other: a car can stand in only one offer
// volume of the shipped scenes, but the panels of the others must not stay up
// through the mission, nor the parking offer's jingle (its volume is switched
// off with the car inside, so no leave event stops it).
void Gameplay_Handler::closeOffers() {
    for (const auto* panel : {&TaxiMissionStartPanel, &StuntsMissionStartPanel, &DestructionMissionStartPanel,
                              &parkingstartpanel, &stuntstartpanel})
        setActive(*panel, false);
    stop(stuntsmissionaudio);
}

// ---------------------------------------------------------------------------
// Mission volumes and speed cameras.

void Gameplay_Handler::DisableMissionTriggers() {
    isMissionActive = true;
    DiableSpeedCameras();
    for (const auto& go : MissionTriggers) setActive(go, false);
}

void Gameplay_Handler::EnableMissionTriggers() {
    isMissionActive = false;
    EnableSpeedCameras();
    for (const auto& go : MissionTriggers) setActive(go, true);
}

void Gameplay_Handler::DiableSpeedCameras() {
    for (const auto& go : SpeedCameras) setActive(go, false);
}

// Also brings back cameras that switched themselves off after paying out.
void Gameplay_Handler::EnableSpeedCameras() {
    for (const auto& go : SpeedCameras) setActive(go, true);
}

// ---------------------------------------------------------------------------
// Taxi.

void Gameplay_Handler::StartInstruction_TaxiMission() {
    setActive(CurrentMissionTrigger, false);
    TaxiMissionActive = true;
    clickSound();
    setActive(TaxiMissionStartPanel, false);
    setActive(TaxiInstructionPanel, true);
    DisableMissionTriggers();
    closeOffers();
}

void Gameplay_Handler::Start_TaxiMission() {
    clickSound();
    setActive(TaxiInstructionPanel, false);
    showTaxiMission(*this);
    showInterstitial(engine());
}

void Gameplay_Handler::TaxiMissionCompleteContinue() {
    clickSound();
    setActive(TaxiMissionCompletePanel, false);
    setKinematic(CurrentVehicle, false);
    setActive(MobileControls, true);
    setActive(VictoryEffects, false);
    closeCurrentTaxiMission(*this);
    EnableMissionTriggers();
    setCameraMode(engine(), vehicle::CameraMode::Chase);
    play(GameplayMusic);
    stop(MissionComplete);
    TaxiMissionActive = false;
}

// ---------------------------------------------------------------------------
// Destruction.

void Gameplay_Handler::Start_DestructionMission() {
    setActive(CurrentMissionTrigger, false);
    DestructionMissionActive = true;
    ++destructionRun_;
    destructionPaid_ = false;
    clickSound();
    DisableMissionTriggers();
    if (auto* vehicle = CurrentVehicle.get())
        if (auto* saved = savedPlayerPosition.get())
            saved->setPositionAndRotation(vehicle->transform().position(), vehicle->transform().rotation());
    setActive(DestructionMissionStartPanel, false);
    showDestructionMission(*this, MissionTriggerIndex);
    RespositionPlayer(destructionMissionStart(*this));
    setActive(DestructionInstructionPanel, true);
    closeOffers();
}

void Gameplay_Handler::DestructionInstruction_OK() {
    clickSound();
    setActive(DestructionInstructionPanel, false);
    // Its countdown starts on activation.
    setActive(DestructionTimer, true);
}

void Gameplay_Handler::DestructionMissionCompleted() {
    // The countdown may still reach zero after the player has left the
    // mission, and the last box and the countdown may both report: neither
    // pays again.
    if (!DestructionMissionActive || destructionPaid_) return;
    destructionPaid_ = true;
    engine::Engine& e = engine();
    play(FinishPoint);
    setActive(MobileControls, false);
    setCameraMode(e, vehicle::CameraMode::Intro);
    addToTotal(e, keys::TotalCash, kDestructionReward);
    UpdateGameplayUI();
    StartCoroutine(DestructionDelaydelay());
}

engine::Routine Gameplay_Handler::DestructionDelaydelay() {
    const int run = destructionRun_;
    auto left = [this, run] { return !DestructionMissionActive || destructionRun_ != run; };
    co_await engine::WaitForSeconds{0.5f};
    if (left()) co_return;
    setKinematic(CurrentVehicle, true);
    showInterstitial(engine());
    co_await engine::WaitForSeconds{1.0f};
    if (left()) co_return;
    play(MissionComplete);
    stop(GameplayMusic);
    setActive(VictoryEffects, true);
    setActive(DestructionMissionCompletePanel, true);
    setActive(DestructionTimer, false);
}

void Gameplay_Handler::Continue_DestructionMission() {
    clickSound();
    RespositionPlayer(savedPlayerPosition);
    hideDestructionMission(*this);
    backToDriving();
    setActive(DestructionMissionCompletePanel, false);
    // Left before the end: the countdown must not finish the mission in free
    // roam, and its instructions must not stay on screen.
    setActive(DestructionTimer, false);
    setActive(DestructionInstructionPanel, false);
    DestructionMissionActive = false;
    ++destructionRun_;
    EnableMissionTriggers();
}

void Gameplay_Handler::Restart_DestructionMission() {
    clickSound();
    // A new run: its completion pays again, and a pending panel of the last one is dropped.
    ++destructionRun_;
    destructionPaid_ = false;
    restoreDestructionBoxes(*this);
    setActive(DestructionInstructionPanel, true);
    RespositionPlayer(destructionMissionStart(*this));
    setActive(DestructionMissionCompletePanel, false);
    backToDriving();
}

// ---------------------------------------------------------------------------
// Stunts course in free roam.

void Gameplay_Handler::Start_StuntsMission() {
    setActive(CurrentMissionTrigger, false);
    StuntsMissionActive = true;
    clickSound();
    DisableMissionTriggers();
    if (auto* vehicle = CurrentVehicle.get())
        if (auto* saved = savedPlayerPosition.get())
            saved->setPositionAndRotation(vehicle->transform().position(), vehicle->transform().rotation());
    setActive(StuntsMissionStartPanel, false);
    showParkourMission(*this, MissionTriggerIndex);
    RespositionPlayer(parkourMissionStart(*this));
    closeOffers();
}

void Gameplay_Handler::Continue_StuntsMission() {
    clickSound();
    RespositionPlayer(savedPlayerPosition);
    hideParkourMission(*this);
    backToDriving();
    setActive(ParkourMissionCompletePanel, false);
    EnableMissionTriggers();
    setActive(Stunts_PlayerResetBtn, false);
    StuntsMissionActive = false;
}

void Gameplay_Handler::Restart_StuntsMission() {
    clickSound();
    restoreParkourCheckpoints(*this);
    RespositionPlayer(parkourMissionStart(*this));
    setActive(ParkourMissionCompletePanel, false);
    backToDriving();
}

void Gameplay_Handler::Reset_StuntsMission() { clickSound(); }

// ---------------------------------------------------------------------------
// Leaving from the pause panel.

void Gameplay_Handler::LeaveMissionBtn() {
    clickSound();
    if (DestructionMissionActive) {
        Continue_DestructionMission();
    } else if (StuntsMissionActive) {
        Continue_StuntsMission();
    } else if (TaxiMissionActive) {
        // Left during the instructions, the panel would otherwise stay up.
        setActive(TaxiInstructionPanel, false);
        TaxiMissionCompleteContinue();
    }
    RespositionPlayer(instantiatePoint_City);
    Resume_Btn();
}

// ---------------------------------------------------------------------------
// Free-roam parking.

void Gameplay_Handler::parking_continuefn() {
    setActive(MobileControls, false);
    setActive(startbtn, true);
    setActive(CurrentMissionTrigger, false);
    for (const auto& go : ToEnableForFreeRoam) setActive(go, false);
    setActive(ToEnableForParking, true);
    setActive(parkingstartpanel, false);
    closeOffers();
}

void Gameplay_Handler::parkingcomplete_continue() {
    setActive(parkingcompleteRandom, false);
    setActive(MobileControls, false);
    setActive(startbtn, true);
    setActive(ToEnableForParking, false);
    setActive(CurrentMissionTrigger, true);
    // Game time: a pause in between delays it.
    Invoke("freeroam_on", 4);
}

void Gameplay_Handler::freeroam_on() {
    for (const auto& go : ToEnableForFreeRoam) setActive(go, true);
}

// ---------------------------------------------------------------------------
// Parking level.

void Gameplay_Handler::ParkingMissionComplete() {
    engine::Engine& e = engine();
    engine::PrefStore& prefs = e.prefs();
    e.time().setTimeScale(0);
    const int unlocked = prefs.GetInt(keys::UnlockedParkingMissions);
    // The level played, not the raw stored number: a stored 40 played level 0.
    if (playedParkingLevel(e, "Gameplay_Handler") == unlocked) prefs.SetInt(keys::UnlockedParkingMissions, unlocked + 1);
    setActive(ParkingLevelCompletePanel, true);
    addToTotal(e, keys::TotalCash, kParkingLevelReward);
}

void Gameplay_Handler::NextParkingLevel() {
    engine::Engine& e = engine();
    engine::PrefStore& prefs = e.prefs();
    e.time().setTimeScale(1);
    showInterstitial(e);
    const int n = playedParkingLevel(e, "Gameplay_Handler");
    prefs.SetInt(keys::SelectedParkingMission, (n + 1) % keys::kParkingLevels);
    // "EnableParking" stays set: the reloaded scene runs the new level.
    loadScene(e, "Gameplay_City");
}

// ---------------------------------------------------------------------------
// Stunts scene.

void Gameplay_Handler::Stunts_continuefn(bool IsStunts) {
    engine::Engine& e = engine();
    if (IsStunts) {
        e.prefs().SetInt(keys::EnableStunts, 1);
        e.log().info("enable");
    } else {
        e.prefs().SetInt(keys::EnableStunts, 0);
    }
    setActive(stuntstartpanel, false);
    closeOffers();
    loadScene(e, "Gameplay_Stunts");
    showInterstitial(e);
}

// ---------------------------------------------------------------------------
// Speed camera passed.

void Gameplay_Handler::SpeedCamSuccess() {
    engine::Engine& e = engine();
    play(FinishPoint);
    setActive(MobileControls, false);
    e.service<vehicle::VehiclePackage>().PauseCarAudio();
    setCameraMode(e, vehicle::CameraMode::Intro);
    StartCoroutine(SpeedCamSuccessDelay());
}

engine::Routine Gameplay_Handler::SpeedCamSuccessDelay() {
    co_await engine::WaitForSecondsRealtime{0.5f};
    engine().time().setTimeScale(0);
    co_await engine::WaitForSecondsRealtime{1.0f};
    play(MissionComplete);
    stop(GameplayMusic);
    setActive(VictoryEffects, true);
    setActive(SpeedCamSuccessPanel, true);
}

void Gameplay_Handler::SpeedCamSuccessContinue() {
    engine::Engine& e = engine();
    clickSound();
    e.time().setTimeScale(1);
    stop(MissionComplete);
    stop(FinishPoint);
    play(GameplayMusic);
    setActive(VictoryEffects, false);
    setActive(SpeedCamSuccessPanel, false);
    setActive(MobileControls, true);
    e.service<vehicle::VehiclePackage>().ResumeCarAudio();
    setCameraMode(e, vehicle::CameraMode::Chase);
}

}  // namespace carsim
