// The mission operations of the gameplay controller in a small free-roam
// scene: the controller with every mission panel (as panels, so their order
// shows on the timeline), mission volumes, speed cameras, the player vehicle,
// an ads manager and a loading screen. No mission holder is in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "core/PrefKeys.h"
#include "flow/LoadingManager.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

using nlohmann::json;

json object(const std::string& name, json components = json::array(), json children = json::array(),
            bool active = true, bool panel = false) {
    json o = {{"name", name}, {"active", active}, {"components", std::move(components)},
              {"children", std::move(children)}};
    if (panel) o["panel"] = true;
    return o;
}

json audio(const std::string& name, const std::string& clip) {
    return object(name, {{{"type", "AudioSource"}, {"clip", clip}}});
}

json text() { return json::array({{{"type", "Text"}}}); }

const char* const kPanels[] = {"TaxiMissionStartPanel",       "TaxiInstructionPanel",
                               "TaxiMissionCompletePanel",    "DestructionMissionStartPanel",
                               "DestructionInstructionPanel", "DestructionMissionCompletePanel",
                               "StuntsMissionStartPanel",     "ParkourMissionCompletePanel",
                               "ParkingLevelCompletePanel",   "parkingstartpanel",
                               "parkingcompleteRandom",       "stuntstartpanel",
                               "SpeedCamSuccessPanel",        "PausePanel"};

json missionScene() {
    json handler = {
        {"type", "Gameplay_Handler"},
        {"startbtn", "HUD/StartBtn"},
        {"instantiatePoint_City", "Spawn_City"},
        {"Vehicles", {"@Car"}},
        {"savedPlayerPosition", "SavedPose"},
        {"ToEnableForFreeRoam", {"FreeRoamA", "FreeRoamB"}},
        {"ToEnableForParking", "Parking"},
        {"VictoryEffects", "Victory"},
        {"SpeedCameras", {"SpeedCamA", "SpeedCamB"}},
        {"MissionTriggers", {"TriggerA", "TriggerB"}},
        {"MobileControls", "HUD/MobileControls"},
        {"Stunts_PlayerResetBtn", "HUD/StuntsReset"},
        {"Cash_Text", "HUD/Cash"},
        {"Diamond_Text", "HUD/Diamond"},
        {"DestructionTimer", "HUD/DestructionTimer"},
        {"LeaveMission_Btn", "HUD/PausePanel/LeaveMission"},
        {"BackToGarage_Btn", "HUD/PausePanel/BackToGarage"},
        {"BbtnClickAudio", "Audio/Click"},
        {"GameplayMusic", "Audio/Music"},
        {"FinishPoint", "Audio/Finish"},
        {"MissionComplete", "Audio/Complete"},
        {"stuntsmissionaudio", "Audio/Offer"},
    };
    json hud = json::array({object("StartBtn"), object("MobileControls"), object("StuntsReset"),
                            object("Cash", text()), object("Diamond", text()),
                            object("DestructionTimer", json::array(), json::array(), false)});
    for (const char* p : kPanels) {
        handler[p] = std::string("HUD/") + p;
        json children = json::array();
        if (std::string(p) == "PausePanel") children = {object("LeaveMission"), object("BackToGarage")};
        hud.push_back(object(p, json::array(), children, false, true));
    }
    json car = {{"name", "Car"},
                {"tag", "Player"},
                {"components", {{{"type", "Rigidbody"}, {"useGravity", false}}, {{"type", "BoxCollider"}}}}};
    json spawn = object("Spawn_City");
    spawn["position"] = {5.0, 0.0, 7.0};
    spawn["rotation"] = {0.0, 90.0, 0.0};
    json objects = {
        object("Ads", {{{"type", "AdsManager"}, {"adLoadingBG", "Ads/Panel"}}},
               {object("Panel", text(), json::array(), false)}),
        object("Loading",
               {{{"type", "LoadingManager"}, {"LoadingPanel", "Loading/Panel"}, {"sliderBar", "Loading/Panel/Bar"}}},
               {object("Panel", json::array(), {object("Bar", {{{"type", "Slider"}}})}, false)}),
        object("Camera", {{{"type", "DrivingCamera"}}}),
        object("FreeRoamA", json::array(), json::array(), false),
        object("FreeRoamB", json::array(), json::array(), false),
        object("Parking", json::array(), json::array(), false),
        object("Victory", json::array(), json::array(), false),
        object("SpeedCamA"),
        object("SpeedCamB"),
        object("TriggerA"),
        object("TriggerB"),
        object("SavedPose"),
        spawn,
        object("Audio", json::array(),
               {audio("Click", "Click"), audio("Music", "Track"), audio("Finish", "Jingle"), audio("Complete", "Win"),
                audio("Offer", "Jingle")}),
        object("HUD", json::array(), hud),
        object("Controller", {handler}),
    };
    return {{"scene", "Gameplay"}, {"templates", {car}}, {"objects", objects}};
}

class MissionsTest : public ::testing::Test {
protected:
    MissionsTest() {
        e.assets().addClip("Click", 0.2f);
        e.assets().addClip("Track", 120.0f);
        e.assets().addClip("Jingle", 3.0f);
        e.assets().addClip("Win", 30.0f);
        e.timeline().addSink([this](const engine::TimelineEvent& ev) {
            using K = engine::TimelineEvent::Kind;
            if (recording && (ev.kind == K::Ad || ev.kind == K::Panel))
                events.push_back(ev.text);
        });
    }

    // Builds the scene, runs its start and drives off, as the player would.
    Gameplay_Handler* start() {
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay", missionScene().dump(), "test", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        if (!scene) return nullptr;
        scene_ = &e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        gh = Gameplay_Handler::instance.get();
        if (!gh || !gh->CurrentVehicle.get()) return nullptr;
        gh->Drive();
        recording = true;
        return gh;
    }

    engine::GameObject* find(const std::string& path) const { return scene_->find(path); }
    bool active(const std::string& path) const {
        engine::GameObject* go = find(path);
        EXPECT_NE(go, nullptr) << path;
        return go && go->activeSelf();
    }
    bool playing(const std::string& name) const {
        return find("Audio/" + name)->GetComponent<engine::AudioSource>()->isPlaying();
    }
    engine::Rigidbody* body() const { return gh->CurrentVehicle->GetComponent<engine::Rigidbody>(); }
    vehicle::CameraMode cameraMode() { return e.service<vehicle::VehiclePackage>().camera()->mode(); }
    engine::PrefStore& prefs() { return e.prefs(); }
    std::string cash() const { return find("HUD/Cash")->GetComponent<engine::Text>()->text; }
    size_t logLines(const std::string& s, bool whole) {
        return static_cast<size_t>(std::count_if(e.log().lines().begin(), e.log().lines().end(), [&](const auto& l) {
            return whole ? l.text == s : l.text.find(s) != std::string::npos;
        }));
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
    void runGame(double seconds) {
        const double end = e.time().time() + seconds;
        while (e.time().time() < end - 1e-6) e.runFrames(1);
    }
    void runReal(double seconds) {
        const double end = e.time().unscaledTime() + seconds;
        while (e.time().unscaledTime() < end - 1e-6) e.runFrames(1);
    }

    engine::Engine e;
    Gameplay_Handler* gh = nullptr;
    bool recording = false;
    std::vector<std::string> events;  // panels shown/hidden and ad requests, in order

private:
    engine::Scene* scene_ = nullptr;
};

std::string shown(const std::string& p) { return "HUD/" + p + " shown"; }
std::string hidden(const std::string& p) { return "HUD/" + p + " hidden"; }
using Events = std::vector<std::string>;

TEST(MissionOpsDeclaration, DeclaresEveryMissionOperation) {
    const engine::ClassInfo& cls = Gameplay_Handler::staticClass();
    for (const char* op :
         {"DisableMissionTriggers", "EnableMissionTriggers", "DiableSpeedCameras", "EnableSpeedCameras",
          "StartInstruction_TaxiMission", "Start_TaxiMission", "TaxiMissionCompleteContinue",
          "Start_DestructionMission", "DestructionInstruction_OK", "DestructionMissionCompleted",
          "DestructionDelaydelay", "Continue_DestructionMission", "Restart_DestructionMission",
          "Start_StuntsMission", "Continue_StuntsMission", "Restart_StuntsMission", "Reset_StuntsMission",
          "LeaveMissionBtn", "parking_continuefn", "parkingcomplete_continue", "freeroam_on",
          "ParkingMissionComplete", "NextParkingLevel", "Stunts_continuefn", "SpeedCamSuccess",
          "SpeedCamSuccessDelay", "SpeedCamSuccessContinue"})
        EXPECT_NE(cls.op(op), nullptr) << op;
    ASSERT_NE(cls.op("Stunts_continuefn"), nullptr);
    EXPECT_EQ(cls.op("Stunts_continuefn")->arg, engine::ArgKind::Bool);
}

// ---------------------------------------------------------------------------
// Panel and ad order of the accept and confirm operations.

struct OrderCase {
    const char* name;
    std::vector<std::string> open;  // panels up before the operation
    std::function<void(Gameplay_Handler&)> op;
    Events events;
    bool missionActive;  // isMissionActive afterwards
};

class MissionOrder : public MissionsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MissionOrder, PanelsAndAdsInOrder) {
    ASSERT_NE(start(), nullptr);
    for (const auto& p : GetParam().open) find("HUD/" + p)->SetActive(true);
    gh->CurrentMissionTrigger = find("TriggerA");
    take();
    GetParam().op(*gh);
    EXPECT_EQ(take(), GetParam().events);
    EXPECT_EQ(gh->isMissionActive, GetParam().missionActive);
    EXPECT_TRUE(playing("Click"));
}

INSTANTIATE_TEST_SUITE_P(
    Ops, MissionOrder,
    ::testing::Values(
        OrderCase{"TaxiAccept", {"TaxiMissionStartPanel"}, [](Gameplay_Handler& g) { g.StartInstruction_TaxiMission(); },
                  {hidden("TaxiMissionStartPanel"), shown("TaxiInstructionPanel")}, true},
        OrderCase{"TaxiStart", {"TaxiInstructionPanel"}, [](Gameplay_Handler& g) { g.Start_TaxiMission(); },
                  {hidden("TaxiInstructionPanel"), "_ShowInterstitialAd"}, false},
        OrderCase{"DestructionAccept", {"DestructionMissionStartPanel"},
                  [](Gameplay_Handler& g) { g.Start_DestructionMission(); },
                  {hidden("DestructionMissionStartPanel"), shown("DestructionInstructionPanel")}, true},
        OrderCase{"DestructionOk", {"DestructionInstructionPanel"},
                  [](Gameplay_Handler& g) { g.DestructionInstruction_OK(); }, {hidden("DestructionInstructionPanel")},
                  false},
        OrderCase{"StuntsAccept", {"StuntsMissionStartPanel"}, [](Gameplay_Handler& g) { g.Start_StuntsMission(); },
                  {hidden("StuntsMissionStartPanel")}, true},
        OrderCase{"StuntsReset", {}, [](Gameplay_Handler& g) { g.Reset_StuntsMission(); }, {}, false},
        OrderCase{"SpeedCamContinue", {"SpeedCamSuccessPanel"},
                  [](Gameplay_Handler& g) { g.SpeedCamSuccessContinue(); }, {hidden("SpeedCamSuccessPanel")}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionsTest, AcceptingTurnsOffTheOfferingVolumeAllVolumesAndSpeedCameras) {
    ASSERT_NE(start(), nullptr);
    gh->CurrentMissionTrigger = find("TriggerB");
    gh->StartInstruction_TaxiMission();
    EXPECT_TRUE(gh->TaxiMissionActive);
    for (const char* p : {"TriggerA", "TriggerB", "SpeedCamA", "SpeedCamB"}) EXPECT_FALSE(active(p)) << p;
    // No taxi holder in the scene: that step is skipped with one line, the rest runs.
    gh->Start_TaxiMission();
    EXPECT_EQ(logLines("no TaxiMissions_Parent", false), 1u);
    EXPECT_FALSE(active("HUD/TaxiInstructionPanel"));
}

// Accepting any offer closes every other offer panel and the offer jingle,
// which loops and would otherwise play through the whole mission.
class AcceptClosesOffers : public MissionsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AcceptClosesOffers, EveryOfferPanelHiddenAndTheJingleStopped) {
    ASSERT_NE(start(), nullptr);
    const char* offers[] = {"TaxiMissionStartPanel", "StuntsMissionStartPanel", "DestructionMissionStartPanel",
                            "parkingstartpanel"};
    for (const char* p : offers) find(std::string("HUD/") + p)->SetActive(true);
    find("Audio/Offer")->GetComponent<engine::AudioSource>()->Play();
    gh->CurrentMissionTrigger = find("TriggerA");
    GetParam().op(*gh);
    for (const char* p : offers) EXPECT_FALSE(active(std::string("HUD/") + p)) << p;
    EXPECT_FALSE(playing("Offer"));
}

INSTANTIATE_TEST_SUITE_P(
    Offers, AcceptClosesOffers,
    ::testing::Values(OrderCase{"Taxi", {}, [](Gameplay_Handler& g) { g.StartInstruction_TaxiMission(); }, {}, true},
                      OrderCase{"Destruction", {}, [](Gameplay_Handler& g) { g.Start_DestructionMission(); }, {}, true},
                      OrderCase{"Stunts", {}, [](Gameplay_Handler& g) { g.Start_StuntsMission(); }, {}, true},
                      OrderCase{"Parking", {}, [](Gameplay_Handler& g) { g.parking_continuefn(); }, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionsTest, EnableMissionTriggersBringsBackASelfDeactivatedSpeedCamera) {
    ASSERT_NE(start(), nullptr);
    gh->DisableMissionTriggers();
    EXPECT_TRUE(gh->isMissionActive);
    for (const char* p : {"TriggerA", "TriggerB", "SpeedCamA", "SpeedCamB"}) EXPECT_FALSE(active(p)) << p;
    gh->EnableMissionTriggers();
    find("SpeedCamB")->SetActive(false);  // paid out and switched itself off
    gh->EnableMissionTriggers();
    EXPECT_FALSE(gh->isMissionActive);
    for (const char* p : {"TriggerA", "TriggerB", "SpeedCamA", "SpeedCamB"}) EXPECT_TRUE(active(p)) << p;
}

TEST_F(MissionsTest, ResetStuntsOnlyClicks) {
    ASSERT_NE(start(), nullptr);
    const engine::Vec3 at = gh->CurrentVehicle->transform().position();
    gh->Reset_StuntsMission();
    EXPECT_TRUE(playing("Click"));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_EQ(gh->CurrentVehicle->transform().position(), at);
    EXPECT_FALSE(gh->isMissionActive || gh->StuntsMissionActive);
}

// ---------------------------------------------------------------------------
// Taxi completion and leaving.

TEST_F(MissionsTest, TaxiContinueBackToFreeRoam) {
    ASSERT_NE(start(), nullptr);
    gh->StartInstruction_TaxiMission();
    gh->Start_TaxiMission();
    // The drop-off: vehicle stopped, panel and effects up, controls hidden.
    find("HUD/TaxiMissionCompletePanel")->SetActive(true);
    find("Victory")->SetActive(true);
    find("HUD/MobileControls")->SetActive(false);
    body()->setKinematic(true);
    take();
    gh->TaxiMissionCompleteContinue();
    EXPECT_EQ(take(), Events{hidden("TaxiMissionCompletePanel")});
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_FALSE(active("Victory"));
    EXPECT_FALSE(gh->TaxiMissionActive);
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_TRUE(active("SpeedCamA"));
    EXPECT_TRUE(active("TriggerA"));
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Chase);
    EXPECT_TRUE(playing("Music"));
    EXPECT_FALSE(playing("Complete"));
}

TEST_F(MissionsTest, LeavingTaxiInstructionsHidesThePanelPaysNothingAndEndsThePause) {
    ASSERT_NE(start(), nullptr);
    gh->StartInstruction_TaxiMission();
    gh->Pause_Btn();
    EXPECT_TRUE(active("HUD/PausePanel/LeaveMission"));
    gh->LeaveMissionBtn();
    EXPECT_FALSE(active("HUD/TaxiInstructionPanel"));
    EXPECT_FALSE(gh->TaxiMissionActive);
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_FALSE(active("HUD/PausePanel"));
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_FALSE(e.audio().pause());
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 0);
    EXPECT_EQ(gh->CurrentVehicle->transform().position(), find("Spawn_City")->transform().position());
}

// ---------------------------------------------------------------------------
// Destruction.

TEST_F(MissionsTest, DestructionRewardAtOnceVehicleStopsAtHalfASecondPanelAtOneAndAHalf) {
    prefs().SetInt(keys::TotalCash, 200);
    ASSERT_NE(start(), nullptr);
    gh->Start_DestructionMission();
    gh->DestructionInstruction_OK();
    EXPECT_TRUE(active("HUD/DestructionTimer"));
    take();
    gh->DestructionMissionCompleted();
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 1200);
    EXPECT_EQ(cash(), "1200");
    EXPECT_TRUE(playing("Finish"));
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Intro);
    EXPECT_TRUE(take().empty());

    runGame(0.45);
    EXPECT_FALSE(body()->isKinematic());
    runGame(0.1);
    EXPECT_TRUE(body()->isKinematic());
    EXPECT_EQ(take(), Events{"_ShowInterstitialAd"});
    runGame(0.9);
    EXPECT_FALSE(active("HUD/DestructionMissionCompletePanel"));
    runGame(0.1);
    EXPECT_EQ(take(), Events{shown("DestructionMissionCompletePanel")});
    EXPECT_TRUE(active("Victory"));
    EXPECT_FALSE(active("HUD/DestructionTimer"));
    EXPECT_TRUE(playing("Complete"));
    EXPECT_FALSE(playing("Music"));
}

struct CompletedCase {
    const char* name;
    bool accepted;    // a mission was accepted and its countdown started
    bool leftFirst;   // and left before anything reported
    int reports;      // DestructionMissionCompleted calls
    int expectedCash;
    bool panelShown;
};

class DestructionCompleted : public MissionsTest, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(DestructionCompleted, PaysOncePerRunOfARunningMission) {
    const CompletedCase& c = GetParam();
    ASSERT_NE(start(), nullptr);
    if (c.accepted) {
        gh->Start_DestructionMission();
        gh->DestructionInstruction_OK();
    }
    if (c.leftFirst) gh->Continue_DestructionMission();
    for (int i = 0; i < c.reports; ++i) gh->DestructionMissionCompleted();
    runGame(2);
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), c.expectedCash);
    EXPECT_EQ(active("HUD/DestructionMissionCompletePanel"), c.panelShown);
}

INSTANTIATE_TEST_SUITE_P(Runs, DestructionCompleted,
                         ::testing::Values(CompletedCase{"Once", true, false, 1, 1000, true},
                                           CompletedCase{"LastBoxAndCountdownBoth", true, false, 2, 1000, true},
                                           CompletedCase{"CountdownAfterLeaving", true, true, 1, 0, false},
                                           CompletedCase{"InFreeRoam", false, false, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionsTest, LeavingDuringTheCompletionDelayShowsNoPanel) {
    ASSERT_NE(start(), nullptr);
    gh->Start_DestructionMission();
    gh->DestructionInstruction_OK();
    gh->DestructionMissionCompleted();
    runGame(0.2);
    gh->Continue_DestructionMission();
    runGame(2);
    EXPECT_FALSE(active("HUD/DestructionMissionCompletePanel"));
    EXPECT_FALSE(active("Victory"));
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 1000);
}

TEST_F(MissionsTest, RestartedDestructionPaysAgainWhenCompletedAgain) {
    ASSERT_NE(start(), nullptr);
    gh->Start_DestructionMission();
    gh->DestructionInstruction_OK();
    gh->DestructionMissionCompleted();
    runGame(2);
    gh->Restart_DestructionMission();
    EXPECT_TRUE(active("HUD/DestructionInstructionPanel"));
    EXPECT_FALSE(active("HUD/DestructionMissionCompletePanel"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_TRUE(active("Victory"));  // left as it is
    EXPECT_TRUE(playing("Music"));
    EXPECT_TRUE(gh->DestructionMissionActive);
    gh->DestructionInstruction_OK();
    gh->DestructionMissionCompleted();
    runGame(2);
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 2000);
    EXPECT_TRUE(active("HUD/DestructionMissionCompletePanel"));
}

TEST_F(MissionsTest, ContinueDestructionReturnsToTheSavedPoseAndStopsTheCountdown) {
    ASSERT_NE(start(), nullptr);
    gh->CurrentVehicle->transform().setPositionAndRotation({30, 0, 40}, gh->CurrentVehicle->transform().rotation());
    gh->Start_DestructionMission();
    gh->DestructionInstruction_OK();
    gh->CurrentVehicle->transform().setPositionAndRotation({-3, 0, 1}, gh->CurrentVehicle->transform().rotation());
    gh->Continue_DestructionMission();
    EXPECT_EQ(gh->CurrentVehicle->transform().position(), (engine::Vec3{30, 0, 40}));
    EXPECT_FALSE(active("HUD/DestructionTimer"));
    EXPECT_FALSE(active("HUD/DestructionInstructionPanel"));
    EXPECT_FALSE(gh->DestructionMissionActive);
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_TRUE(active("TriggerA"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Chase);
}

// ---------------------------------------------------------------------------
// Leaving destruction and stunts from the pause panel.

struct LeaveCase {
    const char* name;
    std::function<void(Gameplay_Handler&)> accept;
};

class LeaveMission : public MissionsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveMission, EndsAtTheCitySpawnPointUnpaused) {
    ASSERT_NE(start(), nullptr);
    GetParam().accept(*gh);
    gh->CurrentVehicle->transform().setPositionAndRotation({-50, 0, 9}, gh->CurrentVehicle->transform().rotation());
    gh->Pause_Btn();
    EXPECT_TRUE(active("HUD/PausePanel/LeaveMission"));
    gh->LeaveMissionBtn();
    const engine::Transform& city = find("Spawn_City")->transform();
    EXPECT_EQ(gh->CurrentVehicle->transform().position(), city.position());
    EXPECT_EQ(gh->CurrentVehicle->transform().rotation(), city.rotation());
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_FALSE(e.audio().pause());
    EXPECT_FALSE(active("HUD/PausePanel"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_FALSE(gh->isMissionActive || gh->DestructionMissionActive || gh->StuntsMissionActive);
    EXPECT_TRUE(active("SpeedCamA"));
    EXPECT_FALSE(active("HUD/StuntsReset"));
    EXPECT_FALSE(active("HUD/DestructionTimer"));
}

INSTANTIATE_TEST_SUITE_P(Missions, LeaveMission,
                         ::testing::Values(LeaveCase{"Destruction",
                                                     [](Gameplay_Handler& g) {
                                                         g.Start_DestructionMission();
                                                         g.DestructionInstruction_OK();
                                                     }},
                                           LeaveCase{"Stunts", [](Gameplay_Handler& g) { g.Start_StuntsMission(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionsTest, LeavingKeepsTheStoredAllSoundOff) {
    prefs().SetInt(keys::Audio, 1);
    ASSERT_NE(start(), nullptr);
    gh->Start_StuntsMission();
    gh->Pause_Btn();
    gh->LeaveMissionBtn();
    EXPECT_TRUE(e.audio().pause());
    EXPECT_EQ(e.time().timeScale(), 1.0f);
}

TEST_F(MissionsTest, StuntsRestartThenContinue) {
    ASSERT_NE(start(), nullptr);
    gh->Start_StuntsMission();
    EXPECT_TRUE(gh->StuntsMissionActive);
    find("HUD/ParkourMissionCompletePanel")->SetActive(true);
    find("HUD/MobileControls")->SetActive(false);
    gh->Restart_StuntsMission();
    EXPECT_FALSE(active("HUD/ParkourMissionCompletePanel"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_TRUE(gh->StuntsMissionActive);
    EXPECT_TRUE(gh->isMissionActive);
    find("HUD/StuntsReset")->SetActive(true);
    gh->Continue_StuntsMission();
    EXPECT_FALSE(active("HUD/StuntsReset"));
    EXPECT_FALSE(gh->StuntsMissionActive);
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_TRUE(playing("Music"));
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Chase);
}

// ---------------------------------------------------------------------------
// Free-roam parking.

TEST_F(MissionsTest, FreeRoamParkingSwapsContentAndFreeRoamReturnsFourSecondsLater) {
    ASSERT_NE(start(), nullptr);
    find("HUD/parkingstartpanel")->SetActive(true);
    gh->CurrentMissionTrigger = find("TriggerA");
    take();
    gh->parking_continuefn();
    EXPECT_EQ(take(), Events{hidden("parkingstartpanel")});
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_TRUE(active("HUD/StartBtn"));
    EXPECT_FALSE(active("TriggerA"));
    EXPECT_FALSE(active("FreeRoamA"));
    EXPECT_FALSE(active("FreeRoamB"));
    EXPECT_TRUE(active("Parking"));
    // Not a mission: volumes and cameras stay, the pause panel offers the garage.
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_TRUE(active("SpeedCamA"));
    EXPECT_TRUE(active("TriggerB"));

    find("HUD/parkingcompleteRandom")->SetActive(true);
    take();
    gh->parkingcomplete_continue();
    EXPECT_EQ(take(), Events{hidden("parkingcompleteRandom")});
    EXPECT_FALSE(active("Parking"));
    EXPECT_TRUE(active("TriggerA"));
    EXPECT_TRUE(active("HUD/StartBtn"));
    runGame(3.9);
    EXPECT_FALSE(active("FreeRoamA"));
    runGame(0.2);
    EXPECT_TRUE(active("FreeRoamA"));
    EXPECT_TRUE(active("FreeRoamB"));
}

TEST_F(MissionsTest, APauseDelaysTheReturnOfFreeRoam) {
    ASSERT_NE(start(), nullptr);
    gh->parking_continuefn();
    gh->parkingcomplete_continue();
    runGame(2);
    gh->Pause_Btn();
    runReal(10);
    EXPECT_FALSE(active("FreeRoamA"));
    gh->Resume_Btn();
    runGame(1.9);
    EXPECT_FALSE(active("FreeRoamA"));
    runGame(0.2);
    EXPECT_TRUE(active("FreeRoamA"));
}

// ---------------------------------------------------------------------------
// Parking level.

struct ParkingCompleteCase {
    const char* name;
    int selected, unlocked;
    int expectedUnlocked;
};

class ParkingComplete : public MissionsTest, public ::testing::WithParamInterface<ParkingCompleteCase> {};

TEST_P(ParkingComplete, HighestUnlockedUnlocksTheNextBothPay500) {
    const ParkingCompleteCase& c = GetParam();
    prefs().SetInt(keys::SelectedParkingMission, c.selected);
    prefs().SetInt(keys::UnlockedParkingMissions, c.unlocked);
    prefs().SetInt(keys::TotalCash, 100);
    ASSERT_NE(start(), nullptr);
    gh->ParkingMissionComplete();
    EXPECT_EQ(e.time().timeScale(), 0.0f);
    EXPECT_EQ(prefs().GetInt(keys::UnlockedParkingMissions), c.expectedUnlocked);
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 600);
    EXPECT_EQ(take(), Events{shown("ParkingLevelCompletePanel")});
}

INSTANTIATE_TEST_SUITE_P(Levels, ParkingComplete,
                         ::testing::Values(ParkingCompleteCase{"Highest", 4, 4, 5},
                                           ParkingCompleteCase{"FirstEver", 0, 0, 1},
                                           ParkingCompleteCase{"Older", 2, 4, 4},
                                           // A stored level outside the 22 played level 0: that is what counts.
                                           ParkingCompleteCase{"StoredTooHighPlayedTheFirst", 40, 0, 1},
                                           ParkingCompleteCase{"StoredTooHighMatchingUnlocked", 40, 40, 40},
                                           ParkingCompleteCase{"StoredNegative", -1, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NextLevelCase {
    const char* name;
    int stored;
    int next;
    bool logs;
};

class NextLevel : public MissionsTest, public ::testing::WithParamInterface<NextLevelCase> {};

TEST_P(NextLevel, StoresTheNextLevelAndReloadsTheScene) {
    const NextLevelCase& c = GetParam();
    prefs().SetInt(keys::SelectedParkingMission, c.stored);
    ASSERT_NE(start(), nullptr);
    gh->ParkingMissionComplete();
    take();
    gh->NextParkingLevel();
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_EQ(prefs().GetInt(keys::SelectedParkingMission), c.next);
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    EXPECT_EQ(LoadingManager::instance->SceneName, "Gameplay_City");
    const Events ev = take();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0], "_ShowInterstitialAd");  // before the loading screen's own requests
    // Completing and advancing the level each say that level 0 was played.
    EXPECT_EQ(logLines("stored SelectedParkingMission", false), c.logs ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, NextLevel,
                         ::testing::Values(NextLevelCase{"First", 0, 1, false}, NextLevelCase{"Middle", 7, 8, false},
                                           NextLevelCase{"LastWrapsToFirst", 21, 0, false},
                                           NextLevelCase{"TooHigh", 40, 1, true},
                                           NextLevelCase{"Negative", -1, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Stunts scene.

struct StuntsCase {
    const char* name;
    bool random;
    int stored;
    size_t enableLines;
};

class StuntsContinue : public MissionsTest, public ::testing::WithParamInterface<StuntsCase> {};

TEST_P(StuntsContinue, StoresTheChoiceAndLoadsTheStuntsScene) {
    const StuntsCase& c = GetParam();
    prefs().SetInt(keys::EnableStunts, 1 - c.stored);
    ASSERT_NE(start(), nullptr);
    find("HUD/stuntstartpanel")->SetActive(true);
    take();
    gh->Stunts_continuefn(c.random);
    EXPECT_EQ(prefs().GetInt(keys::EnableStunts), c.stored);
    EXPECT_EQ(logLines("enable", true), c.enableLines);
    EXPECT_EQ(LoadingManager::instance->SceneName, "Gameplay_Stunts");
    const Events ev = take();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.front(), hidden("stuntstartpanel"));
    EXPECT_EQ(ev.back(), "_ShowInterstitialAd");
}

INSTANTIATE_TEST_SUITE_P(Choice, StuntsContinue,
                         ::testing::Values(StuntsCase{"Random", true, 1, 1}, StuntsCase{"Chosen", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Speed camera.

TEST_F(MissionsTest, SpeedCameraPanelOneAndAHalfRealSecondsLaterFrozenForTheLastSecond) {
    ASSERT_NE(start(), nullptr);
    vehicle::VehiclePackage& pkg = e.service<vehicle::VehiclePackage>();
    gh->SpeedCamSuccess();
    EXPECT_TRUE(playing("Finish"));
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_TRUE(pkg.carAudioPaused());
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Intro);

    const double game0 = e.time().time();
    runReal(0.45);
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    runReal(0.1);
    EXPECT_EQ(e.time().timeScale(), 0.0f);
    const double frozenAt = e.time().time();
    EXPECT_NEAR(frozenAt - game0, 0.5, 0.02);
    runReal(0.9);
    EXPECT_FALSE(active("HUD/SpeedCamSuccessPanel"));
    runReal(0.1);
    EXPECT_TRUE(active("HUD/SpeedCamSuccessPanel"));
    EXPECT_TRUE(active("Victory"));
    EXPECT_TRUE(playing("Complete"));
    EXPECT_FALSE(playing("Music"));
    EXPECT_DOUBLE_EQ(e.time().time(), frozenAt);

    gh->SpeedCamSuccessContinue();
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_FALSE(active("HUD/SpeedCamSuccessPanel"));
    EXPECT_FALSE(active("Victory"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    EXPECT_FALSE(pkg.carAudioPaused());
    EXPECT_EQ(cameraMode(), vehicle::CameraMode::Chase);
    EXPECT_FALSE(playing("Complete"));
    EXPECT_FALSE(playing("Finish"));
    EXPECT_TRUE(playing("Music"));
}

}  // namespace
}  // namespace carsim
