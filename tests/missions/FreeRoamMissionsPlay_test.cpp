// The missions of the shipped "Gameplay" scene played to their end: the
// vehicle is driven by its input axes along each route (Autopilot), from the
// offer through every stage, so a route that cannot be driven, a volume out
// of reach or a stage that never ends fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/DestructionMission.h"
#include "missions/DestructionMission_Parent.h"
#include "missions/ParkingArea_Handler.h"
#include "missions/SpeedCameraTrigger.h"
#include "missions/TaxiMission_Handler.h"
#include "missions/TaxiMissions_Parent.h"
#include "missions/TimeManager.h"
#include "missions/autopilot.h"
#include "missions/missions_test_world.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui/widgets.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

using engine::Vec3;
using missionstest::Autopilot;

using missionstest::shippedData;

class FreeRoamPlay : public ::testing::Test {
protected:
    // The scene started and the start button pressed, as the player does.
    void SetUp() override {
        ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
        e.runFrames(2);
        gh = Gameplay_Handler::instance.get();
        ASSERT_NE(gh, nullptr);
        ASSERT_NE(gh->CurrentVehicle.get(), nullptr);
        gh->Drive();
        car = gh->CurrentVehicle.get();
        pilot = std::make_unique<Autopilot>(e, *car);
    }

    engine::Rigidbody* body() const { return car->GetComponent<engine::Rigidbody>(); }
    bool shown(const engine::Ref<engine::GameObject>& go) const { return go && go->activeInHierarchy(); }
    int cash() { return e.prefs().GetInt(keys::TotalCash); }
    Vec3 at(const std::string& path) {
        engine::GameObject* go = e.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->transform().position() : Vec3{};
    }
    // Drives into the offer volume and stops there, so its panel shows.
    void stopIn(const std::string& volume) {
        ASSERT_TRUE(pilot->driveTo(at(volume), 10, 1.5f)) << volume;
        ASSERT_TRUE(pilot->stop());
        e.runFrames(2);
    }
    // Makes the next random pick of one among `count` land on `index`.
    void nextPickIs(int index, int count) {
        for (uint64_t seed = 1;; ++seed) {
            engine::Random probe(seed);
            if (probe.Range(0, count) == index) {
                e.random().seed(seed);
                return;
            }
        }
    }
    // From the city spawn point round the barrier onto the offer street, into the taxi offer.
    void goToTaxiOffer() {
        ASSERT_TRUE(pilot->driveTo({-38, 0, 3}, 10, 3));
        ASSERT_TRUE(pilot->driveTo({-38, 0, 22}, 10, 3));
        stopIn("MissionTriggers/Taxi_0");
    }
    bool runUntil(const std::function<bool()>& done, double seconds) { return pilot->waitFor(done, seconds); }

    engine::Engine e{shippedData()};
    Gameplay_Handler* gh = nullptr;
    engine::GameObject* car = nullptr;
    std::unique_ptr<Autopilot> pilot;
};

// ---------------------------------------------------------------------------
// Taxi.

struct Ride {
    const char* name;
    int index;                    // in TaxiMissions_Parent.TaxiMissions
    std::vector<Vec3> toPickUp;   // waypoints from the taxi offer to the bay's approach
    std::vector<Vec3> toDropOff;  // waypoints from the bay toward the drop-off
};

class TaxiRide : public FreeRoamPlay, public ::testing::WithParamInterface<Ride> {};

TEST_P(TaxiRide, FromTheOfferThroughPickUpToThePaidDropOff) {
    const Ride& r = GetParam();
    goToTaxiOffer();
    ASSERT_TRUE(shown(gh->TaxiMissionStartPanel));
    gh->StartInstruction_TaxiMission();
    nextPickIs(r.index, 3);
    gh->Start_TaxiMission();
    ASSERT_NE(TaxiMissions_Parent::instance.get(), nullptr);
    EXPECT_EQ(TaxiMissions_Parent::instance->CurrentActiveMissionName, r.name);
    TaxiMission_Handler* ride = TaxiMission_Handler::instance.get();
    ASSERT_NE(ride, nullptr);
    EXPECT_EQ(ride->gameObject()->name, r.name);

    // Into the bay and wait there: the bar fills, the car stops, she walks over.
    for (const Vec3& w : r.toPickUp) ASSERT_TRUE(pilot->driveTo(w, 10, 3));
    ASSERT_TRUE(pilot->driveTo(ride->PickupPoint->transform().position(), 6, 1.0f));
    ASSERT_TRUE(pilot->stop());
    ASSERT_TRUE(runUntil([&] { return shown(ride->DropoutPoint); }, 12)) << "the passenger never got in";
    EXPECT_FALSE(shown(ride->PickupPoint));
    EXPECT_TRUE(shown(gh->MobileControls));
    EXPECT_TRUE(shown(gh->TaxiDestination_BG));

    // Pick-ups on the way pay too; the drop-off adds its 500 in the frame its panel shows.
    int before = cash();
    auto dropped = [&] {
        if (shown(gh->TaxiMissionCompletePanel)) return true;
        before = cash();
        return false;
    };
    for (const Vec3& w : r.toDropOff) ASSERT_TRUE(pilot->driveTo(w, 12, 3, 60, dropped));
    ASSERT_TRUE(pilot->driveTo(ride->DropoutPoint->transform().position(), 12, 0.5f, 60, dropped));
    EXPECT_TRUE(car->GetComponent<engine::Rigidbody>()->isKinematic());
    e.runFrames(1);
    EXPECT_TRUE(shown(gh->TaxiMissionCompletePanel));
    EXPECT_EQ(cash(), before + 500);
    EXPECT_EQ(e.prefs().GetInt(r.name), 1);
    EXPECT_EQ(gh->Cash_Text->text, std::to_string(before + 500));
    for (const auto& cam : gh->SpeedCameras) EXPECT_TRUE(cam->activeSelf());  // back at the drop-off

    gh->TaxiMissionCompleteContinue();
    EXPECT_FALSE(ride->gameObject()->activeSelf());
    EXPECT_FALSE(shown(gh->TaxiDestination_BG));
    EXPECT_FALSE(gh->isMissionActive);
    EXPECT_FALSE(car->GetComponent<engine::Rigidbody>()->isKinematic());  // free to drive on
    EXPECT_TRUE(shown(gh->MobileControls));
}

INSTANTIATE_TEST_SUITE_P(Shipped, TaxiRide,
                         ::testing::Values(Ride{"TaxiRide_Library", 0, {}, {}},
                                           Ride{"TaxiRide_Market", 1, {{-42, 0, 16}, {-28, 0, 8}}, {{0, 0, 20}}},
                                           Ride{"TaxiRide_Harbour", 2, {{-90, 0, 55}}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeRoamPlay, TaxiRideChosenAgainStartsAtItsPickUp) {
    goToTaxiOffer();
    gh->StartInstruction_TaxiMission();
    nextPickIs(0, 3);
    gh->Start_TaxiMission();
    TaxiMission_Handler* ride = TaxiMission_Handler::instance.get();
    ASSERT_NE(ride, nullptr);
    const Vec3 waiting = ride->taxi_girl->transform().position();
    ASSERT_TRUE(pilot->driveTo(ride->PickupPoint->transform().position(), 6, 1.0f));
    ASSERT_TRUE(pilot->stop());
    ASSERT_TRUE(runUntil([&] { return shown(ride->DropoutPoint); }, 12));
    // Left through the pause panel in the drop-off stage: back at the city spawn point.
    gh->Pause_Btn();
    gh->LeaveMissionBtn();
    EXPECT_FALSE(ride->gameObject()->activeSelf());

    goToTaxiOffer();
    gh->StartInstruction_TaxiMission();
    nextPickIs(0, 3);
    gh->Start_TaxiMission();
    ASSERT_EQ(TaxiMission_Handler::instance.get(), ride);
    EXPECT_TRUE(shown(ride->PickupPoint));
    EXPECT_FALSE(shown(ride->DropoutPoint));
    EXPECT_EQ(ride->taxi_girl->transform().position(), waiting);
    EXPECT_FALSE(ride->taxi_girl->animator->GetBool("CanWalk"));
    // And it plays through again.
    ASSERT_TRUE(pilot->driveTo(ride->PickupPoint->transform().position(), 6, 1.0f));
    ASSERT_TRUE(pilot->stop());
    EXPECT_TRUE(runUntil([&] { return shown(ride->DropoutPoint); }, 12));
}

// ---------------------------------------------------------------------------
// The player's vehicle meets each volume once, whatever part of it touches.

TEST_F(FreeRoamPlay, ABayIsNotParkedWhileTheCarsRearStillLiesAcrossItsBackLine) {
    gh->parking_continuefn();
    ParkingArea_Handler* bay = nullptr;
    for (auto* h : e.Find("ParkingMissions")->GetComponentsInChildren<ParkingArea_Handler>())
        if (h->isActiveAndEnabled()) bay = h;
    ASSERT_NE(bay, nullptr);
    const engine::Transform& frame = bay->transform();
    const float back = bay->outside_0->transform().localPosition().z;  // the back line's centre, behind the bay
    // Reversed in until the cabin's rear is over the back line, then drawn
    // forward until the cabin is clear of it while the tail still lies across.
    const float half = 4.5f / 2, cabinRear = 0.2f + 2.02f / 2;
    body()->setKinematic(true);
    car->transform().setPositionAndRotation(frame.TransformPoint({0, 0, back + cabinRear}), frame.rotation());
    e.runFrames(3);
    car->transform().setPositionAndRotation(frame.TransformPoint({0, 0, back + half - 0.2f}), frame.rotation());
    e.runFrames(10);
    EXPECT_TRUE(bay->p0);
    EXPECT_FALSE(bay->isLevelComplete);
    EXPECT_FALSE(shown(gh->parkingcompleteRandom));
    // Drawn fully in, it is parked on the next frame.
    car->transform().setPositionAndRotation(frame.position(), frame.rotation());
    e.runFrames(3);
    EXPECT_TRUE(bay->isLevelComplete);
    EXPECT_TRUE(shown(gh->parkingcompleteRandom));
}

TEST_F(FreeRoamPlay, AMissionVolumeSoundsOnceAndKeepsItsPanelUntilTheWholeCarHasLeft) {
    engine::GameObject* volume = e.Find("MissionTriggers/Taxi_0");
    const int sounds = gh->itemSoundEffect->playCount();
    body()->setKinematic(true);
    car->transform().setPosition(volume->transform().position());
    e.runFrames(3);
    EXPECT_EQ(gh->itemSoundEffect->playCount(), sounds + 1);
    ASSERT_TRUE(shown(gh->TaxiMissionStartPanel));
    // Backing out: the cabin is out, the body's nose still inside.
    const float edge = volume->transform().position().z - 4;  // the volume is 8 m deep
    car->transform().setPosition({volume->transform().position().x, 0, edge + 0.5f - 2.25f});
    e.runFrames(3);
    EXPECT_TRUE(shown(gh->TaxiMissionStartPanel));
    car->transform().setPosition({volume->transform().position().x, 0, edge - 3});
    e.runFrames(3);
    EXPECT_FALSE(shown(gh->TaxiMissionStartPanel));
}

// ---------------------------------------------------------------------------
// Destruction.

struct Demolition {
    const char* name;
    const char* offer;
    int index;
    std::vector<Vec3> toOffer;  // waypoints from the spawn point (or a start placed below)
    const char* startFrom;      // where the approach starts, or null for the City spawn point
};

class DestructionRun : public FreeRoamPlay, public ::testing::WithParamInterface<Demolition> {};

TEST_P(DestructionRun, EveryBoxRammedPays1000AndShowsThePanel) {
    const Demolition& d = GetParam();
    if (d.startFrom) gh->RespositionPlayer(&e.Find(d.startFrom)->transform());
    for (const Vec3& w : d.toOffer) ASSERT_TRUE(pilot->driveTo(w, 12, 3));
    stopIn(d.offer);
    ASSERT_TRUE(shown(gh->DestructionMissionStartPanel));
    const int before = cash();
    gh->Start_DestructionMission();
    DestructionMission* mission = DestructionMission::instance.get();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->gameObject(), DestructionMission_Parent::instance->DestructionMissions[d.index].get());
    EXPECT_EQ(mission->gameObject()->name, d.name);
    EXPECT_EQ(car->transform().position(), mission->MissionStartPosition->transform().position());
    gh->DestructionInstruction_OK();
    auto* countdown = gh->DestructionTimer->GetComponent<TimeManager>();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->timer);

    for (const auto& box : mission->DestructionBoxes) {
        SCOPED_TRACE(box->name);
        ASSERT_TRUE(pilot->driveTo(box->transform().position(), 10, 0, 30, [&] { return !box->activeSelf(); }));
    }
    EXPECT_EQ(mission->totalBoxesDestroyed, static_cast<int>(mission->DestructionBoxes.size()));
    EXPECT_EQ(cash(), before + 1000);
    EXPECT_TRUE(countdown->timer);  // the countdown runs on until the panel hides it
    ASSERT_TRUE(runUntil([&] { return shown(gh->DestructionMissionCompletePanel); }, 2));
    EXPECT_FALSE(shown(gh->DestructionTimer));
    EXPECT_EQ(cash(), before + 1000);

    gh->Continue_DestructionMission();
    EXPECT_FALSE(mission->gameObject()->activeSelf());
    EXPECT_FALSE(gh->isMissionActive);
}

INSTANTIATE_TEST_SUITE_P(Shipped, DestructionRun,
                         ::testing::Values(Demolition{"DestructionMission_Yard", "MissionTriggers/Destruction_0", 0,
                                                      {{-38, 0, 3}, {-38, 0, 22}, {-45, 0, 70}}, nullptr},
                                           Demolition{"DestructionMission_Docks", "MissionTriggers/Destruction_1", 1,
                                                      {}, "SeaPort/SpawnPoint"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountdownCase {
    const char* name;
    bool test;
    double seconds;  // game time from the confirm to the completion
};

class DestructionCountdown : public FreeRoamPlay, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(DestructionCountdown, RunningOutCompletesWithTheFullReward) {
    const CountdownCase& c = GetParam();
    gh->DestructionTimer->GetComponent<TimeManager>()->Test = c.test;
    gh->MissionTriggerIndex = 0;
    gh->Start_DestructionMission();
    const int before = cash();
    gh->DestructionInstruction_OK();
    const double t0 = e.time().time();
    auto* countdown = gh->DestructionTimer->GetComponent<TimeManager>();
    e.runFrames(1);
    EXPECT_EQ(countdown->minuteBox->GetComponent<engine::Text>()->text, c.test ? "00" : "01");
    EXPECT_EQ(countdown->BoxesDestroyed->text, "00");
    ASSERT_TRUE(runUntil([&] { return cash() != before; }, c.seconds + 1));
    // Frames of 1/60 s: the last second ends within a frame of the stated time.
    EXPECT_NEAR(e.time().time() - t0, c.seconds, 1.0 / 60 + 1e-6);
    EXPECT_EQ(cash(), before + 1000);
    EXPECT_FALSE(countdown->timer);
    EXPECT_FALSE(countdown->TimerObject->activeSelf());
    EXPECT_TRUE(runUntil([&] { return shown(gh->DestructionMissionCompletePanel); }, 2));
}

INSTANTIATE_TEST_SUITE_P(Shipped, DestructionCountdown,
                         ::testing::Values(CountdownCase{"Normal", false, 108.1}, CountdownCase{"Test", true, 9.1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Speed cameras.

struct CameraPass {
    const char* name;
    const char* spawn;
    const char* camera;
    float throttle;  // held from a standing start at the spawn point
    bool pays, warns;
};

class SpeedCameraPass : public FreeRoamPlay, public ::testing::WithParamInterface<CameraPass> {};

TEST_P(SpeedCameraPass, FastEnoughPaysTooSlowWarnsSlowerIsIgnored) {
    const CameraPass& c = GetParam();
    engine::GameObject* cameraObject = e.Find(c.camera);
    ASSERT_NE(cameraObject, nullptr);
    auto* trigger = cameraObject->GetComponent<SpeedCameraTrigger>();
    ASSERT_NE(trigger, nullptr);
    gh->RespositionPlayer(&e.Find(c.spawn)->transform());
    const int before = cash();
    const bool passed = pilot->waitFor(
        [&] {
            e.input().queueAxis("Vertical", c.throttle);
            return trigger->speed != 0 || shown(gh->FlashScreen);
        },
        15);
    ASSERT_TRUE(passed || !c.warns) << "never reached the camera";
    if (c.pays) {
        EXPECT_GE(trigger->speed, trigger->MaxSpeed);
        EXPECT_EQ(cash(), before + trigger->reward);
        EXPECT_EQ(gh->SpeedCamRewardText->text, "+" + std::to_string(trigger->reward));
        EXPECT_FALSE(cameraObject->activeSelf());
        e.input().queueAxis("Vertical", 0);
        // The success panel follows 1.5 s of real time later; the game is frozen by then.
        EXPECT_TRUE(runUntil([&] { return shown(gh->SpeedCamSuccessPanel); }, 2));
        EXPECT_EQ(e.time().timeScale(), 0.0f);
        gh->SpeedCamSuccessContinue();
        EXPECT_EQ(e.time().timeScale(), 1.0f);
        // Gone until the speed cameras are enabled again.
        gh->EnableSpeedCameras();
        EXPECT_TRUE(cameraObject->activeSelf());
    } else if (c.warns) {
        EXPECT_LT(trigger->speed, trigger->MaxSpeed);
        EXPECT_GE(trigger->speed, SpeedCameraTrigger::kWarningSpeed);
        EXPECT_EQ(cash(), before);
        EXPECT_TRUE(shown(gh->SpeedCamFailedAnim));
        EXPECT_EQ(gh->SpeedCamCurrentSpeedText->text, std::to_string(trigger->speed) + " KM/h");
        EXPECT_EQ(gh->SpeedCamRequiredSpeedText->text, std::to_string(trigger->MaxSpeed) + " KM/h");
        EXPECT_TRUE(cameraObject->activeSelf());  // may be tried again at once
    } else {
        pilot->waitFor([] { return false; }, 1);
        EXPECT_EQ(cash(), before);
        EXPECT_FALSE(shown(gh->SpeedCamFailedAnim));
        EXPECT_FALSE(shown(gh->FlashScreen));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, SpeedCameraPass,
    ::testing::Values(CameraPass{"OffroadFlatOut", "Offroad/SpawnPoint", "SpeedCameras/SpeedCamera_0", 1, true, false},
                      CameraPass{"OffroadTooSlow", "Offroad/SpawnPoint", "SpeedCameras/SpeedCamera_0", 0.3f, false, true},
                      CameraPass{"OffroadCrawling", "Offroad/SpawnPoint", "SpeedCameras/SpeedCamera_0", 0.1f, false, false},
                      CameraPass{"AirportFlatOut", "Airport/SpawnPoint", "SpeedCameras/SpeedCamera_1", 1, true, false},
                      CameraPass{"AirportTooSlow", "Airport/SpawnPoint", "SpeedCameras/SpeedCamera_1", 0.45f, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreeRoamPlay, TheTwoCamerasAskDifferentSpeedsAndPayDifferentRewards) {
    auto* a = e.Find("SpeedCameras/SpeedCamera_0")->GetComponent<SpeedCameraTrigger>();
    auto* b = e.Find("SpeedCameras/SpeedCamera_1")->GetComponent<SpeedCameraTrigger>();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->reward, b->reward);
    EXPECT_NE(a->MaxSpeed, b->MaxSpeed);
    EXPECT_EQ(a->RewardText->text, "Reward: " + std::to_string(a->reward) + "$");
    EXPECT_EQ(b->RequiredSpeedText->text, std::to_string(b->MaxSpeed) + " KMPH");
    ASSERT_EQ(gh->SpeedCameras.size(), 2u);
    EXPECT_EQ(gh->SpeedCameras[0].get(), a->gameObject());
    EXPECT_EQ(gh->SpeedCameras[1].get(), b->gameObject());
}

// The warning plays through its three parts and leaves them ready for the next time.
TEST_F(FreeRoamPlay, TooSlowWarningShowsSpeedThenRequiredSpeedThenHides) {
    gh->RespositionPlayer(&e.Find("Offroad/SpawnPoint")->transform());
    ASSERT_TRUE(pilot->waitFor(
        [&] {
            e.input().queueAxis("Vertical", 0.3f);
            return shown(gh->SpeedCamFailedAnim);
        },
        15));
    engine::GameObject* anim = gh->SpeedCamFailedAnim.get();
    engine::GameObject* warning = anim->child("WarningText");
    engine::GameObject* current = anim->child("CurrentSpeed");
    engine::GameObject* required = anim->child("RequiredSpeed");
    EXPECT_TRUE(warning->activeSelf() && !current->activeSelf() && !required->activeSelf());
    EXPECT_TRUE(shown(gh->FlashScreen));
    runUntil([] { return false; }, 1.0);
    EXPECT_FALSE(shown(gh->FlashScreen));  // the flash ends by itself
    EXPECT_TRUE(!warning->activeSelf() && current->activeSelf() && !required->activeSelf());
    runUntil([] { return false; }, 0.8);
    EXPECT_TRUE(!warning->activeSelf() && !current->activeSelf() && required->activeSelf());
    runUntil([] { return false; }, 0.8);
    EXPECT_FALSE(anim->activeSelf());
    EXPECT_TRUE(warning->activeSelf() && !current->activeSelf() && !required->activeSelf());
}

// ---------------------------------------------------------------------------
// Pedestrians.

struct PedestrianCase {
    const char* name;
    const char* pedestrian;
    float speed;  // m/s when driving at the pedestrian
    bool screams;
};

class PedestrianHit : public FreeRoamPlay, public ::testing::WithParamInterface<PedestrianCase> {};

TEST_P(PedestrianHit, ScreamsWhenReachedFastAndFallsAsARagDoll) {
    const PedestrianCase& c = GetParam();
    engine::GameObject* walker = e.Find(c.pedestrian);
    ASSERT_NE(walker, nullptr);
    const Vec3 where = walker->transform().position();
    engine::AudioSource* voice = gh->StreetFx.get();
    ASSERT_NE(voice, nullptr);
    // A run-up from 20 m straight through the pedestrian, at an even speed.
    gh->CurrentVehicle->transform().setPosition({where.x, 0, where.z - 20});
    const Vec3 through{where.x, 0, where.z + 40};
    ASSERT_TRUE(pilot->driveTo(through, c.speed, 0, 10, [&] { return voice->isPlaying() || !e.Find(c.pedestrian); }));
    EXPECT_EQ(voice->isPlaying(), c.screams);
    if (c.screams) {
        EXPECT_EQ(voice->transform().position(), where);
    }
    ASSERT_TRUE(pilot->driveTo(through, c.speed, 0, 10, [&] { return !e.Find(c.pedestrian); }));
    e.runFrames(1);
    EXPECT_EQ(e.Find(c.pedestrian), nullptr);
    ASSERT_TRUE(pilot->stop());
    int dolls = 0;
    for (const auto& root : e.scenes().activeScene()->roots())
        dolls += root->name == "Ragdoll_Woman" || root->name == "Ragdoll_Man";
    EXPECT_EQ(dolls, 1);
    // Cleared away after a while.
    runUntil([] { return false; }, 11);
    dolls = 0;
    for (const auto& root : e.scenes().activeScene()->roots())
        dolls += root->name == "Ragdoll_Woman" || root->name == "Ragdoll_Man";
    EXPECT_EQ(dolls, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, PedestrianHit,
                         ::testing::Values(PedestrianCase{"Fast", "FreeRoamContent/Pedestrians/Pedestrian_Woman_0", 12,
                                                          true},
                                           PedestrianCase{"Slow", "FreeRoamContent/Pedestrians/Pedestrian_Man_0", 4.5f,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace carsim
