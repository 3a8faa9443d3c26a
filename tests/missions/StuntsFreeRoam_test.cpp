// The stunts pieces of free roam: the stunts-scene offer, the zero-gravity
// zone, the reset volume, the free-roam course through the gameplay
// controller's mission operations and its finish; and the obstacle movers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/PrefKeys.h"
#include "missions/CheckpointTrigger_Parkour.h"
#include "missions/ContinuousRotation.h"
#include "missions/FinishPoint_Parkour.h"
#include "missions/HammerScript.h"
#include "missions/ParkourMission.h"
#include "missions/ParkourMissions_Parent.h"
#include "missions/Parkour_ResetTrigger.h"
#include "missions/Reset_Trigger.h"
#include "missions/Stunts_trigger.h"
#include "missions/ZeroGravityTrigger.h"
#include "missions/missions_test_world.h"
#include "platform/engine/prefs.h"
#include "platform/path/path.h"

namespace carsim {
namespace {

using missionstest::kAway;

// The player's vehicle with a second "Player" collider on its cabin.
engine::GameObject* vehicleWithCabin(enginetest::SceneBuilder& b) {
    // The cabin has a collider of its own, so driving into a volume brings two "Player" colliders
    // with it. A volume that acts on each entry without keeping track would act twice.
    engine::GameObject* car = missionstest::body(b, "Car", "Player");
    auto* cabin = enginetest::SceneBuilder::child(car, std::make_unique<engine::GameObject>("Cabin"));
    cabin->tag = "Player";
    cabin->transform().setLocalPosition({0, 1, 0});
    cabin->AddComponent<engine::BoxCollider>();
    return car;
}

engine::AudioSource* source(engine::GameObject* parent, const char* name, bool active = true) {
    auto* go = enginetest::SceneBuilder::child(parent, std::make_unique<engine::GameObject>(name));
    go->SetActive(active);
    return go->AddComponent<engine::AudioSource>();
}

TEST(StuntsOffer, JinglesOncePanelOnEveryStepAndBothOffOnLeaving) {
    engine::Engine e;
    // Long enough to be still sounding when the car leaves; a clip that had run out by itself
    // would make the last check pass for nothing.
    e.assets().addClip("Offer", 10.0f);
    enginetest::SceneBuilder b(e);
    missionstest::Controller c = missionstest::controller(b);
    auto* jingle = source(c.gh->gameObject(), "stuntsmissionaudio");
    jingle->clip = e.assets().clip("Offer");
    c.gh->stuntsmissionaudio = jingle;
    c.gh->stuntstartpanel = missionstest::hidden(c.gh->gameObject(), "stuntstartpanel");
    auto* offer = missionstest::volume<Stunts_trigger>(b, "Offer", {0, 0, 0});
    engine::GameObject* car = vehicleWithCabin(b);
    engine::GameObject* other = missionstest::body(b, "Traffic", "Untagged");
    b.adopt();
    e.runFrames(1);
    // The untagged body goes first and stays inside, so the panel shown later must come from the
    // car.
    missionstest::moveTo(e, other, {0, 0, 0});
    EXPECT_FALSE(c.gh->stuntstartpanel->activeSelf());
    missionstest::moveTo(e, car, {0, 0, 0});
    EXPECT_EQ(jingle->playCount(), 1);  // body and cabin, one jingle
    EXPECT_TRUE(c.gh->stuntstartpanel->activeSelf());
    EXPECT_EQ(c.gh->CurrentMissionTrigger.get(), offer->gameObject());
    // Hiding the panel by hand while the car stands inside shows that the offer renews it on every
    // step and not only on entry.
    c.gh->stuntstartpanel->SetActive(false);
    e.runFrames(2);
    EXPECT_TRUE(c.gh->stuntstartpanel->activeSelf());  // shown again while inside
    // Leaving has to undo both, the panel and the jingle, although the jingle has seconds left to
    // play.
    missionstest::moveTo(e, car, kAway);
    EXPECT_FALSE(c.gh->stuntstartpanel->activeSelf());
    EXPECT_FALSE(jingle->isPlaying());
}

TEST(ZeroGravityZone, FloatsTheVehicleStartsTheMoverAndLetsGoOnLeaving) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    missionstest::Controller c = missionstest::controller(b);
    c.gh->ZeroGravityAudio = missionstest::hidden(c.gh->gameObject(), "ZeroGravityAudio");
    c.gh->ZeroGravityExit = source(c.gh->gameObject(), "ZeroGravityExit");
    e.assets().addClip("Landing", 1.0f);
    c.gh->ZeroGravityExit->clip = e.assets().clip("Landing");
    // The path needs two points to give the mover a way to go, here from x = 0 to x = 50 at a
    // height of 20.
    auto* pathGo = b.root(std::make_unique<engine::GameObject>("Path"));
    auto* path = pathGo->AddComponent<path::Path>();
    for (float x : {0.0f, 50.0f})
        enginetest::SceneBuilder::child(pathGo, std::make_unique<engine::GameObject>("W"))->transform().setLocalPosition({x, 20, 0});
    auto* mover = b.root(std::make_unique<engine::GameObject>("Drone"))->AddComponent<path::PathMover>();
    mover->path = path;
    // The zone is never given a reference to this mover; the flag is all the test sets to mark it
    // as the one to start.
    mover->singleInstance = true;
    // A parent of its own lets the end of the test switch the zone off from above, as happens when
    // a whole arena is hidden.
    auto* zoneParent = b.root(std::make_unique<engine::GameObject>("Arena"));
    missionstest::volume<ZeroGravityTrigger>(b, "Zone", {0, 0, 0}, zoneParent);
    engine::GameObject* car = vehicleWithCabin(b);
    c.gh->CurrentVehicle = car;
    auto* body = car->GetComponent<engine::Rigidbody>();
    // Gravity is on to begin with, so that both the loss and the return of it are changes made by
    // the zone.
    body->setUseGravity(true);
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, car, {0, 0, 0});
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(c.gh->ZeroGravityAudio->activeSelf());
    EXPECT_TRUE(mover->isPlaying());
    // The cabin alone leaving keeps the vehicle afloat.
    car->transform().setPosition({0, -2.2f, 0});
    e.runFrames(3);
    EXPECT_FALSE(body->useGravity());
    missionstest::moveTo(e, car, kAway);
    EXPECT_TRUE(body->useGravity());
    EXPECT_FALSE(c.gh->ZeroGravityAudio->activeSelf());
    EXPECT_EQ(c.gh->ZeroGravityExit->playCount(), 1);
    // Switched off with the vehicle inside, the zone lets go of it.
    missionstest::moveTo(e, car, {0, 0, 0});
    // No frame runs between this and the checks, so the zone must give gravity back and stop its
    // sound during the deactivation itself. Waiting for an exit event would leave the vehicle
    // floating.
    zoneParent->SetActive(false);
    EXPECT_TRUE(body->useGravity());
    EXPECT_FALSE(c.gh->ZeroGravityAudio->activeSelf());
}

TEST(ResetVolume, ReloadsFreeRoamDirectlyOnlyForThePlayer) {
    enginetest::ScratchData data;
    // The stored scene holds nothing but "Fresh", so finding that object later proves that the
    // scene was loaded from data and replaced the one built here.
    data.scene("Gameplay", R"({"scene": "Gameplay", "objects": [{"name": "Fresh"}]})");
    engine::Engine e(data.options());
    enginetest::SceneBuilder b(e);
    missionstest::volume<Reset_Trigger>(b, "Reset", {0, 0, 0});
    engine::GameObject* other = missionstest::body(b, "Traffic", "Untagged");
    engine::GameObject* car = vehicleWithCabin(b);
    b.adopt();
    e.runFrames(1);
    // "Reset" belongs to the built scene and would be gone after a reload, so its presence shows
    // that the untagged body caused none.
    missionstest::moveTo(e, other, {0, 0, 0});
    EXPECT_NE(e.Find("Reset"), nullptr);
    // Moved directly, because the reload takes the car with it; the pointer must not be used after
    // these frames. Body and cabin both enter, and the empty error log shows that the double entry
    // does no harm.
    car->transform().setPosition({0, 0, 0});
    e.runFrames(2);
    EXPECT_NE(e.Find("Fresh"), nullptr);
    EXPECT_TRUE(enginetest::loggedErrors(e).empty());
}

// A free-roam scene with one course under its parent, as "Gameplay" has it.
struct FreeRoamCourse {
    // The order of these members matters: they are initialised from top to bottom, the builder
    // needs the engine and the controller needs the builder.
    engine::Engine e;
    enginetest::SceneBuilder b{e};
    missionstest::Controller c = missionstest::controller(b);
    engine::GameObject* car = nullptr;
    engine::GameObject* course = nullptr;
    engine::GameObject* panel = nullptr;

    FreeRoamCourse() {
        auto* parentGo = b.root(std::make_unique<engine::GameObject>("ParkourCourses"));
        auto* parent = parentGo->AddComponent<ParkourMissions_Parent>();
        course = enginetest::SceneBuilder::child(parentGo, std::make_unique<engine::GameObject>("Course"));
        // Hidden before the mission component is added, so that the course does not start until a
        // mission or a test shows it.
        course->SetActive(false);
        auto* mission = course->AddComponent<ParkourMission>();
        auto* start = enginetest::SceneBuilder::child(course, std::make_unique<engine::GameObject>("Start"));
        // Start, checkpoint, finish and fall zone lie 20 m apart along z, and 300 m to the side,
        // so the car touches none of them before it is sent there.
        start->transform().setLocalPosition({300, 12, 0});
        mission->MissionStartPosition = start;
        missionstest::volume<CheckpointTrigger_Parkour>(b, "CP", {300, 12, 20}, course);
        // Only the checkpoint is listed; the finish is a volume of its own and does not count as
        // one.
        mission->CheckPoints = {course->child("CP")};
        missionstest::volume<FinishPoint_Parkour>(b, "Finish", {300, 12, 40}, course);
        missionstest::volume<Parkour_ResetTrigger>(b, "Fall", {300, 12, 60}, course);
        parent->ParkourMissions = {course};
        panel = missionstest::hidden(c.gh->gameObject(), "ParkourMissionCompletePanel");
        c.gh->ParkourMissionCompletePanel = panel;
        c.gh->MobileControls = enginetest::SceneBuilder::child(c.gh->gameObject(), std::make_unique<engine::GameObject>("Controls"));
        c.gh->savedPlayerPosition = &enginetest::SceneBuilder::child(c.gh->gameObject(), std::make_unique<engine::GameObject>("Saved"))->transform();
        car = vehicleWithCabin(b);
        c.gh->CurrentVehicle = car;
        // Adopted only once all references are set, since the frame that follows starts the
        // components and they may read them then.
        b.adopt();
        e.runFrames(1);
    }
    // name must be a direct child of the course, as the result of the lookup is used at once.
    void driveTo(const char* name) { missionstest::moveTo(e, car, course->child(name)->transform().position()); }
};

TEST(FreeRoamCourse, AMissionRunsFromTheStartToTheCoursePanelWithoutPay) {
    FreeRoamCourse w;
    // Starts out moving freely, so that the kinematic body found after the finish is the work of
    // the finish.
    w.car->GetComponent<engine::Rigidbody>()->setKinematic(false);
    w.c.gh->MissionTriggerIndex = 5;  // not a course: course 0, with a log line
    w.c.gh->Start_StuntsMission();
    EXPECT_TRUE(w.course->activeSelf());
    EXPECT_EQ(w.car->transform().position(), (engine::Vec3{300, 12, 0}));
    bool warned = false;
    // The whole line must match, with both the rejected index 5 and the count of 1 in it.
    for (const auto& l : w.e.log().lines())
        warned |= l.text == "ParkourMissions_Parent: course 5 is not one of the 1 courses; showing course 0";
    EXPECT_TRUE(warned);
    w.driveTo("CP");
    // One checkpoint passed out of one, which leaves the finish as the next goal.
    EXPECT_EQ(ParkourMission::instance->CurrentCheckpoint, 1);
    EXPECT_EQ(w.c.sfx->playCount(), 1);
    w.driveTo("Fall");  // no stunts controller here: the fall zone leaves free roam alone
    EXPECT_EQ(w.e.time().timeScale(), 1.0f);
    w.driveTo("Finish");
    EXPECT_FALSE(w.c.gh->MobileControls->activeSelf());
    // The controls go off at the crossing itself, while the frozen car and the panel are looked
    // for only after these 90 frames, 1.5 s at 60 a second.
    for (int i = 0; i < 90; ++i) w.e.runFrames(1);
    EXPECT_TRUE(w.car->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(w.panel->activeSelf());
    EXPECT_EQ(w.e.prefs().GetInt(keys::TotalCash), 0);

    // A restart has to undo the whole run: the checkpoint is back, the count is 0 and the car
    // stands at the start again. Index 5 is still set, so this also falls back to course 0.
    w.c.gh->Restart_StuntsMission();
    EXPECT_TRUE(w.course->child("CP")->activeSelf());
    EXPECT_EQ(ParkourMission::instance->CurrentCheckpoint, 0);
    EXPECT_EQ(w.car->transform().position(), (engine::Vec3{300, 12, 0}));
    // Continuing ends the mission, which hides the course again.
    w.c.gh->Continue_StuntsMission();
    EXPECT_FALSE(w.course->activeSelf());
}

TEST(FreeRoamCourse, TheFinishOutsideAMissionDoesNothing) {
    FreeRoamCourse w;
    w.c.gh->MobileControls->SetActive(true);
    // Shown by hand without Start_StuntsMission, so the finish volume works but no mission is
    // running.
    w.course->SetActive(true);
    w.driveTo("Finish");
    // More than the 90 frames after which the panel is up in a real mission, so a late panel would
    // be caught.
    for (int i = 0; i < 120; ++i) w.e.runFrames(1);
    EXPECT_FALSE(w.panel->activeSelf());
    EXPECT_TRUE(w.c.gh->MobileControls->activeSelf());
}

TEST(HammerScript, SwingsFromUprightTowardPlusSeventyOnGameTime) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto* go = b.root(std::make_unique<engine::GameObject>("Hammer"));
    auto* hammer = go->AddComponent<HammerScript>();
    b.adopt();
    // Euler angles may come back as 0 to 360, so a swing to the other side has to be folded: 290
    // becomes -70.
    auto roll = [&] {
        float r = go->transform().eulerAngles().z;
        return r > 180 ? r - 360 : r;
    };
    e.runFrames(1);
    EXPECT_NEAR(roll(), 0, 1e-3f);
    e.runFrames(30);
    EXPECT_GT(roll(), 0);
    while (hammer->timer < 3.14159265f / 2) e.runFrames(1);
    // The loop stops at the first frame with the timer at or past a quarter turn, where a sine
    // swing peaks. The tolerance covers that overshoot.
    EXPECT_NEAR(roll(), 70, 1.5f);
    e.time().setTimeScale(0);
    // One frame passes before the angle is noted, so the comparison starts from a settled pose and
    // can demand exact equality.
    e.runFrames(1);
    const float held = roll();
    e.runFrames(30);
    EXPECT_EQ(roll(), held);
    // Needed before the next loop: the timer stands still while time is stopped, and the loop
    // would never end.
    e.time().setTimeScale(1);
    while (hammer->timer < 3 * 3.14159265f / 2) e.runFrames(1);
    // Three quarters of the cycle is the opposite peak, so the swing is even on both sides.
    EXPECT_NEAR(roll(), -70, 1.5f);
}

TEST(ContinuousRotation, TurnsAboutTheFirstAxisSetPerPhysicsStep) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto* both = b.root(std::make_unique<engine::GameObject>("Both"))->AddComponent<ContinuousRotation>();
    both->speed = 90;
    // Two axes are set on purpose: X comes first and wins, and Z must stay at 0.
    both->x = both->z = true;
    auto* none = b.root(std::make_unique<engine::GameObject>("None"))->AddComponent<ContinuousRotation>();
    none->speed = 90;
    b.adopt();
    while (e.time().fixedTime() < 0.5 - 1e-6) e.runFrames(1);
    // The 1e-6 in the loop above absorbs rounding in the summed step times; without it one extra
    // step could run and turn the object past 45 degrees.
    const engine::Vec3 a = both->transform().eulerAngles();
    EXPECT_NEAR(a.x, 45, 1e-2f);  // 90 degrees per second for 0.5 s, about X only
    EXPECT_NEAR(a.z, 0, 1e-2f);
    // With no axis chosen the rotation is never touched, so it can be compared exactly with the
    // identity, speed or not.
    EXPECT_EQ(none->transform().rotation(), engine::Quat{});
}

}  // namespace
}  // namespace carsim
