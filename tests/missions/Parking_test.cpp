// Parking missions in a small gameplay scene built as scene data: the
// controller with its parking panels, a parking root with its mission
// chooser and one bay per mission, an offer volume and vehicle templates
// whose bodies are two colliders tagged "Player" (body and cabin).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/ParkingArea_Handler.h"
#include "missions/ParkingArea_Inside.h"
#include "missions/ParkingArea_OutSide.h"
#include "missions/ParkingLevel.h"
#include "missions/ParkingManager.h"
#include "missions/Trigger_PArk.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"

namespace carsim {
namespace {

using nlohmann::json;

constexpr float kBayZ = 15;  // bay centre, 15 m ahead of each mission's start
// A centred car, 1.8 by 4.5, has 0.8 m free on each side and 1.25 m at each end. Its body
// therefore stays clear of the front and back lines while its centre is between z 13.75 and 16.25.
constexpr float kBayLength = 7, kBayWidth = 3.4f, kBorder = 0.3f;

// Gravity is off, so the car stays at the height where a test puts it, with no ground in the
// scene. The cabin is shorter than the body and set back by 0.2, which lets a test put the body on
// a line while the cabin is clear of it.
json vehicleTemplate(const std::string& name) {
    return {{"name", name},
            {"tag", "Player"},
            {"components",
             {{{"type", "Rigidbody"}, {"useGravity", false}},
              {{"type", "BoxCollider"}, {"center", {0, 0.7, 0}}, {"size", {1.8, 1.4, 4.5}}}}},
            {"children",
             {{{"name", "Cabin"},
               {"tag", "Player"},
               {"position", {0, 1.4, -0.2}},
               {"components", {{{"type", "BoxCollider"}, {"size", {1.4, 0.7, 2.0}}}}}}}}};
}

// A trigger box with one script component on the same object, so the script named by `type` gets
// the overlap events of that box.
json volume(const std::string& name, const std::string& type, json pos, json size) {
    return {{"name", name},
            {"position", pos},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", size}}, {{"type", type}}}}};
}

// Mission k: start at (100 k, 0, 0) facing +z, its bay straight ahead.
json mission(int k) {
    // References in scene data are written as full paths from the scene root, so the mission's
    // name and its bay's path must match the objects nested below.
    std::string name = "M" + std::to_string(k), bay = "Parking/" + name + "/Bay";
    // The lines lie directly against the bay. The back line is centred at -(7 + 0.3) / 2 = -3.65
    // from the bay's centre and is 0.3 deep, which gives z 11.2 to 11.5 in the mission's frame.
    // Front and back are wider by two borders, so they also close the corners.
    float l = kBayLength, w = kBayWidth, t = kBorder;
    return {{"name", name},
            {"active", false},
            {"components", {{{"type", "ParkingLevel"}, {"MissionStartPosition", "Parking/" + name + "/Start"}}}},
            {"children",
             {{{"name", "Start"}, {"position", {100.0 * k, 0, 0}}},
              {{"name", "Bay"},
               {"position", {100.0 * k, 0, kBayZ}},
               {"components",
                {{{"type", "ParkingArea_Handler"},
                  {"inside", bay + "/Inside"},
                  {"outside_0", bay + "/Back"},
                  {"outside_1", bay + "/Front"},
                  {"outside_2", bay + "/Left"},
                  {"outside_3", bay + "/Right"}}}},
               {"children",
                {volume("Inside", "ParkingArea_Inside", {0, 1.5, 0}, {w, 3, l}),
                 volume("Back", "ParkingArea_OutSide", {0, 1.5, -(l + t) / 2}, {w + 2 * t, 3, t}),
                 volume("Front", "ParkingArea_OutSide", {0, 1.5, (l + t) / 2}, {w + 2 * t, 3, t}),
                 volume("Left", "ParkingArea_OutSide", {-(w + t) / 2, 1.5, 0}, {t, 3, l}),
                 volume("Right", "ParkingArea_OutSide", {(w + t) / 2, 1.5, 0}, {t, 3, l})}}}}}};
}

// Builds the whole scene for a number of missions. The parking root and its missions start
// switched off; activating the root is what starts a free-roam challenge. Names with "@" refer to
// templates, the other references to objects in the scene.
json scene(int missions) {
    json list = json::array(), children = json::array();
    for (int k = 0; k < missions; ++k) {
        // The list and the children are filled in the same loop, so entry k of the chooser is
        // mission Mk.
        list.push_back("Parking/M" + std::to_string(k));
        children.push_back(mission(k));
    }
    return {{"scene", "Gameplay_City"},
            {"templates", {vehicleTemplate("CarA"), vehicleTemplate("CarB"), vehicleTemplate("CarC")}},
            {"objects",
             {{{"name", "Controller"},
               {"components",
                {{{"type", "Gameplay_Handler"},
                  {"instantiatePoint_City", "Spawn"},
                  {"Vehicles", {"@CarA", "@CarB", "@CarC"}},
                  {"ToEnableForParking", "Parking"},
                  {"parkingstartpanel", "StartPanel"},
                  {"parkingcompleteRandom", "CompletePanel"},
                  {"ParkingLevelCompletePanel", "LevelCompletePanel"},
                  {"stuntsmissionaudio", "OfferAudio"}}}}},
              {{"name", "Spawn"}, {"position", {-50, 0, -50}}},
              {{"name", "StartPanel"}, {"active", false}},
              {{"name", "CompletePanel"}, {"active", false}},
              {{"name", "LevelCompletePanel"}, {"active", false}},
              {{"name", "OfferAudio"}, {"components", {{{"type", "AudioSource"}, {"clip", "Offer"}}}}},
              {{"name", "Offer"},
               {"position", {-50, 0, 50}},
               {"components",
                {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1.5, 0}}, {"size", {6, 3, 6}}},
                 {{"type", "Trigger_PArk"}}}}},
              {{"name", "Stranger"}, {"position", {-50, 0, -80}},
               {"components", {{{"type", "Rigidbody"}, {"useGravity", false}}, {{"type", "BoxCollider"}}}}},
              {{"name", "Parking"},
               {"active", false},
               {"components", {{{"type", "ParkingManager"}, {"Missions", list}}}},
               {"children", children}}}}};
}

// Holds one engine for the whole test. Stored settings and log lines therefore survive another
// start(), while the scene and its objects are replaced, and tests must look objects up again
// after a reload.
class ParkingTest : public ::testing::Test {
protected:
    // The clip is registered before any scene is loaded because the OfferAudio object refers to it
    // by name.
    ParkingTest() { e.assets().addClip("Offer", 2.0f); }

    // Loads (or reloads) the scene and runs its first frame.
    void start(int missions = 2) {
        std::vector<std::string> errors;
        // The scene goes through the loader as text, so paths and component names are resolved as
        // they are for scene files. Each loader error becomes a test failure of its own.
        auto s = engine::SceneLoader(e).parse("Gameplay_City", scene(missions).dump(), "test", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        ASSERT_TRUE(s);
        // Ownership passes to the engine; scene_ only points at the adopted scene and is set anew
        // by each start().
        scene_ = &e.scenes().adoptNow(std::move(s));
        e.runFrames(1);
    }
    engine::GameObject* find(const std::string& path) const { return scene_->find(path); }
    Gameplay_Handler& gh() { return *Gameplay_Handler::instance.get(); }
    engine::PrefStore& prefs() { return e.prefs(); }
    ParkingArea_Handler& bay(int k) { return *find("Parking/M" + std::to_string(k) + "/Bay")->GetComponent<ParkingArea_Handler>(); }
    // The player's vehicle: the controller's, or the copy a parking level made.
    engine::GameObject* vehicle() {
        // In a parking level the controller's CurrentVehicle is null, so the vehicle is then found
        // by its template name. Null comes back if there is none.
        if (auto* v = gh().CurrentVehicle.get()) return v;
        for (const char* n : {"CarA", "CarB", "CarC"})
            if (auto* v = find(n)) return v;
        return nullptr;
    }
    // Puts the vehicle's centre `z` metres into mission k's frame and lets physics see it.
    void placeAt(int k, float z, int frames = 2) {
        // Resets the rotation as well, so the car faces +z and the extents used in the tests hold
        // whatever it did before.
        vehicle()->transform().setPositionAndRotation({100.0f * k, 0, z}, engine::Quat{});
        e.runFrames(frames);
    }
    // Returns the index of the mission that is switched on, or -1 if there is none. It goes on
    // after the first hit so that a second active mission is reported as a failure.
    int activeMission(int missions) {
        int found = -1;
        for (int k = 0; k < missions; ++k)
            if (find("Parking/M" + std::to_string(k))->activeSelf()) {
                EXPECT_EQ(found, -1) << "two missions on";
                found = k;
            }
        return found;
    }
    // Counts over the engine's whole log, including earlier loads in the same test, so expected
    // counts grow with each reload.
    size_t logLines(const std::string& s) {
        return static_cast<size_t>(std::count_if(e.log().lines().begin(), e.log().lines().end(),
                                                 [&](const engine::LogLine& l) { return l.text.find(s) != std::string::npos; }));
    }
    // Both settings must be stored before start(), because the level and its vehicle are set up
    // while the scene starts. A plain start() without them gives free roam.
    void startParkingLevel(int level, int missions = 2) {
        prefs().SetInt(keys::EnableParking, 1);
        prefs().SetInt(keys::SelectedParkingMission, level);
        start(missions);
    }

    engine::Engine e;
    // Null until the first start(), so find() and the helpers built on it need a loaded scene.
    engine::Scene* scene_ = nullptr;
};

// Body [z-2.25, z+2.25], cabin [z-1.2, z+0.8]; back line [11.2, 11.5],
// bay [11.5, 18.5], front line [18.5, 18.8].
TEST_F(ParkingTest, TouchingABorderDoesNotCompleteAndMovingOffCompletesNextFrame) {
    startParkingLevel(0);
    // The body covers 11.35 to 15.85 and so overlaps the back line by 0.15, while the cabin covers
    // 12.4 to 14.4.
    placeAt(0, 13.6);  // the body's tail on the back line, the cabin clear of it
    EXPECT_TRUE(bay(0).pInside);
    EXPECT_TRUE(bay(0).p0);
    // Waiting shows that time alone does not complete the level while a border flag is set.
    e.runFrames(30);
    EXPECT_FALSE(bay(0).isLevelComplete);
    // The body now covers 12.75 to 17.25, clear of both lines. A single frame is run because
    // completion must come in the same frame as the cleared flag.
    placeAt(0, 15.0, 1);
    EXPECT_TRUE(bay(0).isLevelComplete);
    EXPECT_FALSE(bay(0).p0);
}

// The border keeps one flag and no count of the colliders inside it, so the first player collider
// to leave clears it.
TEST_F(ParkingTest, OneOfSeveralPlayerCollidersLeavingClearsTheFlag) {
    startParkingLevel(0);
    // The body covers 9.75 to 14.25 and the cabin 10.8 to 12.8, so both span the line.
    placeAt(0, 12.0);  // body and cabin both on the back line
    auto* back = find("Parking/M0/Bay/Back")->GetComponent<ParkingArea_OutSide>();
    EXPECT_TRUE(back->isTrue);
    placeAt(0, 13.6);  // the cabin leaves; the body's tail is still on the line
    EXPECT_FALSE(back->isTrue);
}

TEST_F(ParkingTest, FreeRoamCompletionPaysAndLeavesTheVehicleFree) {
    prefs().SetInt(keys::TotalCash, 100);
    start();
    engine::GameObject* car = gh().CurrentVehicle.get();
    ASSERT_NE(car, nullptr);
    // The car is rolling when the challenge starts, to show that the move to the start works on a
    // moving body. The speed is along z, so x can still be compared with the start position.
    car->GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 3});
    // The mission is chosen during activation, so it can be read on the next line without running
    // a frame.
    find("Parking")->SetActive(true);
    int k = activeMission(2);
    ASSERT_GE(k, 0);
    EXPECT_NEAR(car->transform().position().x, 100.0f * k, 0.2f);  // moved to the start, still rolling
    placeAt(k, 15.0, 1);
    EXPECT_TRUE(bay(k).isLevelComplete);
    EXPECT_TRUE(find("CompletePanel")->activeSelf());
    // The 100 stored at the start plus the reward of 500.
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 600);
    EXPECT_FALSE(car->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(gh().CurrentVehicle.get(), car);
    // The car stays in the bay, so the completion conditions still hold in these frames and a
    // repeated payment would show.
    e.runFrames(10);
    EXPECT_EQ(prefs().GetInt(keys::TotalCash), 600);  // paid once
}

TEST_F(ParkingTest, RepeatedFreeRoamChallengeCompletesEachTime) {
    start();
    std::set<int> played;
    // With two bays, eight rounds must repeat a bay at least once, which covers the case where
    // flags from the previous visit could still be set.
    for (int round = 1; round <= 8; ++round) {
        find("Parking")->SetActive(true);
        int k = activeMission(2);
        ASSERT_GE(k, 0);
        played.insert(k);
        e.runFrames(3);  // at the start: the stale flags of the last round are gone
        EXPECT_FALSE(bay(k).isLevelComplete) << "round " << round;
        placeAt(k, 15.0);
        EXPECT_TRUE(bay(k).isLevelComplete) << "round " << round;
        // Each round adds 500 to an account that began empty, so a missed or doubled reward shows
        // in the round where it happens.
        EXPECT_EQ(prefs().GetInt(keys::TotalCash), 500 * round);
        find("CompletePanel")->SetActive(false);
        // The root must be off before the next round, since it is switching it on again that makes
        // a new choice.
        find("Parking")->SetActive(false);  // continue: the car stays in the bay
    }
    EXPECT_EQ(played.size(), 2u);  // the same bay again and the other one
}

TEST_F(ParkingTest, RandomChoiceCanPickAnyMission) {
    start(3);
    std::set<int> chosen;
    for (int i = 0; i < 60; ++i) {
        find("Parking")->SetActive(true);
        // A round without an active mission would put -1 in the set and fail the comparison below.
        chosen.insert(activeMission(3));
        find("Parking")->SetActive(false);
    }
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));
}

// `stored` is the level in the settings, `played` the mission expected to be on, and `logged`
// whether a message about the stored value is expected.
struct LevelCase {
    int stored;
    int played;
    bool logged;
};
// The parameter interface is added to the plain fixture, so these cases share its helpers while
// the other tests stay without parameters.
class ParkingStoredLevel : public ParkingTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ParkingStoredLevel, PlaysTheStoredLevelOrLevelZero) {
    // Three missions make 0 to 2 the valid levels; 40 and -1 fall outside and lead to level 0 with
    // one log line.
    startParkingLevel(GetParam().stored, 3);
    EXPECT_EQ(activeMission(3), GetParam().played);
    EXPECT_EQ(logLines("stored SelectedParkingMission"), GetParam().logged ? 1u : 0u);
    // The fallback applies to this run alone: the stored value is not corrected.
    EXPECT_EQ(prefs().GetInt(keys::SelectedParkingMission), GetParam().stored);
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingStoredLevel,
                         ::testing::Values(LevelCase{0, 0, false}, LevelCase{2, 2, false}, LevelCase{40, 0, true},
                                           LevelCase{-1, 0, true}));

// There are three vehicles, so 3 is the first index past the end; it and -1 fall back to CarA with
// one log line.
struct CarCase {
    int stored;
    const char* created;
    bool logged;
};
class ParkingSelectedCar : public ParkingTest, public ::testing::WithParamInterface<CarCase> {};

TEST_P(ParkingSelectedCar, CreatesTheSelectedVehicleAtTheLevelStart) {
    // Stored before the level is started, because the vehicle is created during that start.
    prefs().SetInt(keys::SelectedCar, GetParam().stored);
    startParkingLevel(1);
    engine::GameObject* car = find(GetParam().created);
    ASSERT_NE(car, nullptr);
    // Exact comparison works because level 1 starts at x = 100 and nothing moves the new car: it
    // has no gravity and no speed.
    EXPECT_EQ(car->transform().position().x, 100.0f);
    EXPECT_EQ(car->transform().position().z, 0.0f);
    EXPECT_EQ(gh().CurrentVehicle.get(), nullptr);
    EXPECT_EQ(logLines("stored SelectedCar"), GetParam().logged ? 1u : 0u);
    // The other templates must not appear in the scene, which also keeps the lookup by name in
    // vehicle() unambiguous.
    for (const char* n : {"CarA", "CarB", "CarC"}) {
        if (std::string(n) != GetParam().created) {
            EXPECT_EQ(find(n), nullptr) << n;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingSelectedCar,
                         ::testing::Values(CarCase{0, "CarA", false}, CarCase{1, "CarB", false},
                                           CarCase{2, "CarC", false}, CarCase{3, "CarA", true},
                                           CarCase{-1, "CarA", true}));

// The level end belongs to the controller; a build without it says so.
TEST_F(ParkingTest, LevelCompletedAgainAfterRestartIsReportedAgain) {
    // Looks the operation up by name, so the test can tell at run time which of the two outcomes
    // below to expect.
    const bool levelEnd = Gameplay_Handler::staticClass().op("ParkingMissionComplete") != nullptr;
    for (int run = 1; run <= 2; ++run) {
        e.time().setTimeScale(1);  // as every scene load through the loading screen does
        // Reloads the scene in the same engine, so the second run starts with a new bay but keeps
        // the cash and the log of the first.
        startParkingLevel(0);
        placeAt(0, 15.0);
        EXPECT_TRUE(bay(0).isLevelComplete);
        // CompletePanel belongs to the free-roam challenge; a level must leave it closed and use
        // LevelCompletePanel.
        EXPECT_FALSE(find("CompletePanel")->activeSelf());
        if (levelEnd) {
            EXPECT_EQ(prefs().GetInt(keys::TotalCash), 500 * run);
            EXPECT_TRUE(find("LevelCompletePanel")->activeSelf());
        } else {
            EXPECT_EQ(prefs().GetInt(keys::TotalCash), 0);
            // One message per completion, and the log is kept between runs: 1 after the first and
            // 2 after the second.
            EXPECT_EQ(logLines("no ParkingMissionComplete"), static_cast<size_t>(run));
        }
    }
}

TEST_F(ParkingTest, OfferVolumeShowsThePanelWhileThePlayerIsInside) {
    start();
    engine::GameObject* car = gh().CurrentVehicle.get();
    auto* offerAudio = find("OfferAudio")->GetComponent<engine::AudioSource>();
    // An untagged body goes in first, so the silence that follows shows that the tag decides and
    // not the overlap itself.
    find("Stranger")->transform().setPositionAndRotation({-50, 0, 50}, engine::Quat{});
    e.runFrames(3);
    EXPECT_FALSE(offerAudio->isPlaying());
    EXPECT_FALSE(find("StartPanel")->activeSelf());
    car->transform().setPositionAndRotation({-50, 0, 50}, engine::Quat{});
    e.runFrames(3);
    EXPECT_TRUE(offerAudio->isPlaying());
    EXPECT_TRUE(find("StartPanel")->activeSelf());
    EXPECT_EQ(gh().CurrentMissionTrigger.get(), find("Offer"));
    // The car leaves while the untagged body stays in the volume, so the panel and the sound must
    // follow the player's exit, not the volume becoming empty.
    car->transform().setPositionAndRotation({-50, 0, -50}, engine::Quat{});
    e.runFrames(3);
    EXPECT_FALSE(offerAudio->isPlaying());
    EXPECT_FALSE(find("StartPanel")->activeSelf());
}

}  // namespace
}  // namespace carsim
