// The stunts scene's controller and a course in a small scene: the course
// choice, the vehicle at the start, checkpoints, the finish and its unlock,
// the fall zone, next, pause and the slope camera. The vehicle has two
// colliders tagged "Player", as the shipped vehicles do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PrefKeys.h"
#include "missions/ParkourMission.h"
#include "missions/SlopeCamera.h"
#include "missions/StuntsManager_New.h"
#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

using nlohmann::json;

// Builds one scene object in the JSON form the loader reads. Components and children are taken by
// value and moved in; leaving them out gives empty arrays and an active object.
json obj(const std::string& name, json components = json::array(), json children = json::array(), bool active = true) {
    return {{"name", name}, {"active", active}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// Changes its own copy of the object and returns it, so calls can be nested. With a null tag no
// "tag" key is written at all.
json at(json o, double z, const char* tag = nullptr) {
    o["position"] = {0.0, 0.0, z};
    if (tag) o["tag"] = tag;
    return o;
}

// The box is 2 deep, so a volume at z = 20 reaches from 19 to 21. Volumes set 20 apart leave a gap
// of 18, which lets a test touch one without its neighbours. The components in `extra` follow the
// collider.
json volume(const std::string& name, double z, json extra = json::array(), const char* tag = nullptr) {
    json comps = {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {6, 4, 2}}}};
    for (auto& c : extra) comps.push_back(c);
    return at(obj(name, comps), z, tag);
}

// The mission's paths are built from the course name, so the course has to be a root object of
// that name. Without pieces it has just a start: it can be chosen and played, but there is nothing
// to drive into.
json course(const std::string& name, bool withPieces) {
    json children = {obj("Start")};
    json course = {{"type", "ParkourMission"}, {"MissionStartPosition", name + "/Start"}};
    if (withPieces) {
        course["CheckPoints"] = {name + "/CP0", name + "/CP1"};
        // Three brace levels make an array holding one object. Two would make the object itself,
        // and volume() would then loop over its values instead of its components.
        json cp = {{{"type", "CheckpointTrigger_Parkour"}}};
        children.push_back(volume("CP0", 20, cp));
        children.push_back(volume("CP1", 40, cp));
        children.push_back(volume("Finish", 60, {{{"type", "FinishPoint_Parkour"}}}));
        children.push_back(volume("Fall", 80, {{{"type", "Parkour_ResetTrigger"}}}));
        children.push_back(volume("SlopeIn", 100, json::array(), "SlopeEnter"));
        children.push_back(volume("SlopeOut", 120, json::array(), "SlopeExit"));
        // Carries the vehicle's own tag and no script, to show that the slope camera goes by the
        // volume's tag and not by the touch of a trigger alone.
        children.push_back(volume("PlayerTagged", 140, json::array(), "Player"));
    }
    // Courses start inactive, so one that is found active later was switched on while the scene
    // ran.
    return obj(name, {course}, children, false);
}

// Fields that refer to other objects hold paths from the root, such as "HUD/Cash", and the car is
// a template the controller names as "@Car". Renaming an object here means changing the paths to
// it, also those in the tests.
json stuntsScene() {
    // The scene has no ground, so gravity is off to keep the car where a test puts it. The cabin
    // is a child with its own collider and the same tag, so one arrival at a volume gives two
    // contacts from one car.
    json car = {{"name", "Car"},
                {"tag", "Player"},
                {"components",
                 {{{"type", "Rigidbody"}, {"useGravity", false}},
                  {{"type", "BoxCollider"}},
                  {{"type", "SlopeCamera"}}}},
                {"children", {{{"name", "Cabin"}, {"tag", "Player"}, {"position", {0, 1, 0}},
                               {"components", {{{"type", "BoxCollider"}}}}}}}};
    // Each entry is both a controller field and the name of a HUD object, which lets the loop
    // below wire them together: "PauseScreen" gets the path "HUD/PauseScreen".
    const char* panels[] = {"PauseScreen", "FailedScreen", "CompleteScreen", "RandomMissionStuntsComplete",
                            "randomstuntsfailedpanel"};
    json controller = {{"type", "StuntsManager_New"},
                       {"PlayerCars", {"@Car"}},
                       {"Missions", {"Course0", "Course1", "Course2"}},
                       {"MobileControls", "HUD/MobileControls"},
                       {"Cash_Text", "HUD/Cash"},
                       {"Diamond_Text", "HUD/Diamond"},
                       {"FinishPoint", "Audio/Finish"},
                       {"MissionComplete", "Audio/Complete"},
                       {"GameplayMusic", "Audio/Music"}};
    json hud = {obj("MobileControls"), obj("Cash", {{{"type", "Text"}}}), obj("Diamond", {{{"type", "Text"}}})};
    for (const char* p : panels) {
        controller[p] = std::string("HUD/") + p;
        // Panels start hidden; otherwise a check that one has been shown would pass without the
        // controller doing anything.
        hud.push_back(obj(p, json::array(), json::array(), false));
    }
    json audio = json::array();
    for (const char* a : {"Finish", "Complete", "Music"})
        audio.push_back(obj(a, {{{"type", "AudioSource"}, {"clip", "Tune"}}}));
    json objects = {
        obj("Ads", {{{"type", "AdsManager"}, {"adLoadingBG", "Ads/Panel"}}}, {obj("Panel", json::array(), json::array(), false)}),
        obj("Camera", {{{"type", "Camera"}}, {{"type", "DrivingCamera"}}},
            {obj("SlopeCam", {{{"type", "Camera"}, {"enabled", false}}})}),
        obj("Audio", json::array(), audio),
        obj("HUD", json::array(), hud),
        course("Course0", true),
        course("Course1", false),
        course("Course2", false),
        obj("Controller", {controller}),
    };
    return {{"scene", "Gameplay_Stunts"}, {"templates", {car}}, {"objects", objects}};
}

// Nothing is loaded by the constructor, so a test can store its prefs before it calls start(). A
// test may call start() again: scene and controller are replaced, while the prefs and the recorded
// ads stay, because the engine is the same one.
class StuntsScene : public ::testing::Test {
protected:
    StuntsScene() {
        e.assets().addClip("Tune", 60.0f);
        e.timeline().addSink([this](const engine::TimelineEvent& ev) {
            if (ev.kind == engine::TimelineEvent::Kind::Ad) ads.push_back(ev.text);
        });
    }

    // Loader errors become test failures but do not stop the load. The result is null when no
    // scene came out or no controller registered itself, so callers assert on it before they use
    // `stunts`. The one frame lets the controller set itself up before its instance is read.
    StuntsManager_New* start() {
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay_Stunts", stuntsScene().dump(), "test", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        if (!scene) return nullptr;
        // The engine takes over the scene and the fixture keeps a plain pointer to it, which the
        // next start() sets anew.
        scene_ = &e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        stunts = StuntsManager_New::instance.get();
        return stunts;
    }
    engine::GameObject* find(const std::string& p) const { return scene_->find(p); }
    // The path has to exist in the scene, since the result of find() is used without a null check.
    bool active(const std::string& p) const { return find(p)->activeSelf(); }
    engine::GameObject* car() const { return stunts->CurrentVehicle.get(); }
    // Puts the car straight into the volume, so nothing between the old and the new place is
    // touched. It counts frames and not game time, and therefore also returns when the contact
    // sets the time scale to 0, as the fall zone does.
    void driveTo(const std::string& p) {
        car()->transform().setPosition(find(p)->transform().position());
        e.runFrames(2);
    }
    // Waits on the game clock, so it must not be called while the time scale is 0: the loop would
    // not end. The 1e-6 absorbs rounding in the summed frame times, which could otherwise cost one
    // extra frame.
    void runGame(double seconds) {
        const double end = e.time().time() + seconds;
        while (e.time().time() < end - 1e-6) e.runFrames(1);
    }
    // Compares the whole text, so an ad event that carried anything after its name would not be
    // counted.
    size_t count(const std::string& ad) const { return static_cast<size_t>(std::count(ads.begin(), ads.end(), ad)); }
    bool logged(const std::string& line) {
        for (const auto& l : e.log().lines())
            if (l.text == line) return true;
        return false;
    }

    engine::Engine e;
    StuntsManager_New* stunts = nullptr;
    std::vector<std::string> ads;

private:
    engine::Scene* scene_ = nullptr;
};

// `stored` is the value in the prefs and `played` the course expected from it. With three courses
// the valid values are 0 to 2; 99 and -1 both fall back to course 0 and are logged.
struct ChoiceCase {
    const char* name;
    int stored;
    int played;
    bool warned;
};

class StuntsChoice : public StuntsScene, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(StuntsChoice, PlaysTheStoredCourseWithTheVehicleAtItsStart) {
    const ChoiceCase& c = GetParam();
    e.prefs().SetInt(keys::SelectedStuntMission, c.stored);
    e.prefs().SetInt(keys::TotalCash, 250);
    // Both prefs are written before this call, because the course choice and the cash text are
    // checked right after the first frame.
    ASSERT_NE(start(), nullptr);
    EXPECT_FALSE(stunts->IsStunts);
    EXPECT_EQ(stunts->playedCourse(), c.played);
    // Checks the two other courses as well: exactly the played one may be active.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(active("Course" + std::to_string(i)), i == c.played) << i;
    EXPECT_EQ(ParkourMission::instance.get(), find("Course" + std::to_string(c.played))->GetComponent<ParkourMission>());
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->transform().position(), find("Course" + std::to_string(c.played) + "/Start")->transform().position());
    EXPECT_EQ(e.service<vehicle::VehiclePackage>().camera()->target.get(), &car()->transform());
    EXPECT_EQ(find("HUD/Cash")->GetComponent<engine::Text>()->text, "250");
    EXPECT_EQ(count("_DestroyCustomBannerAd"), 1u);
    // The logged line is compared in full, including the count of 3, so adding a course to the
    // scene means changing this text too. For a valid stored value the line must be absent.
    EXPECT_EQ(logged("StuntsManager_New: stored SelectedStuntMission " + std::to_string(c.stored) +
                     " is not one of the 3 courses; playing course 0"),
              c.warned);
    EXPECT_EQ(e.prefs().GetInt(keys::SelectedStuntMission), c.stored);  // kept
}

// The last argument names each case after its `name` field. Googletest accepts just letters,
// digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Stored, StuntsChoice,
                         ::testing::Values(ChoiceCase{"First", 0, 0, false}, ChoiceCase{"Last", 2, 2, false},
                                           ChoiceCase{"PastTheEnd", 99, 0, true},
                                           ChoiceCase{"Negative", -1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The draw can be any course, so the test does not expect a certain one. It asks that exactly one
// is active and that playedCourse() reports that one.
TEST_F(StuntsScene, ARandomRunPlaysOneCourse) {
    e.prefs().SetInt(keys::EnableStunts, 1);
    e.prefs().SetInt(keys::SelectedStuntMission, 1);
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(stunts->IsStunts);
    int on = 0;
    for (int i = 0; i < 3; ++i) on += active("Course" + std::to_string(i));
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(active("Course" + std::to_string(stunts->playedCourse())));
}

TEST_F(StuntsScene, CheckpointsCountOncePerVehicleAndComeBack) {
    ASSERT_NE(start(), nullptr);
    auto* course = ParkourMission::instance.get();
    driveTo("Course0/CP0");
    EXPECT_EQ(course->CurrentCheckpoint, 1);  // body and cabin, one checkpoint
    EXPECT_FALSE(active("Course0/CP0"));
    driveTo("Course0/CP1");
    EXPECT_EQ(course->CurrentCheckpoint, 2);
    // The collider has its own enabled flag beside the object's active state. Restoring has to
    // reset both, or the checkpoint would be back but could not be touched.
    EXPECT_FALSE(find("Course0/CP1")->GetComponent<engine::BoxCollider>()->enabled());
    course->RestoreCheckPoints();
    EXPECT_EQ(course->CurrentCheckpoint, 0);
    EXPECT_TRUE(active("Course0/CP0") && active("Course0/CP1"));
    EXPECT_TRUE(find("Course0/CP1")->GetComponent<engine::BoxCollider>()->enabled());
}

// Follows the finish in its order: reward, hidden controls and intro camera at once, the car
// stopped within half a second, and the panel, ad and unlock by 1.5 seconds.
TEST_F(StuntsScene, TheFinishPaysOnceStopsTheCarAndUnlocksTheNextCourse) {
    ASSERT_NE(start(), nullptr);
    // No checkpoint passed: the finish still completes the course.
    driveTo("Course0/Finish");
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 1000);
    EXPECT_FALSE(active("HUD/MobileControls"));
    EXPECT_EQ(e.service<vehicle::VehiclePackage>().camera()->mode(), vehicle::CameraMode::Intro);
    auto* body = car()->GetComponent<engine::Rigidbody>();
    // The car is still free right after the contact; it is made kinematic a little later.
    EXPECT_FALSE(body->isKinematic());
    runGame(0.5);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(active("HUD/CompleteScreen"));
    runGame(1.0);
    EXPECT_TRUE(active("HUD/CompleteScreen"));
    EXPECT_EQ(count("_ShowVideoAd"), 1u);  // once, though both colliders entered
    // Nothing was stored before, so finishing course 0 raises the value from 0 to 1.
    EXPECT_EQ(e.prefs().GetInt(keys::UnlockedStuntsMissions), 1);
    EXPECT_TRUE(find("Audio/Complete")->GetComponent<engine::AudioSource>()->isPlaying());

    // Out and in again: the panel and the ad again, the reward and unlock not.
    body->setKinematic(false);
    // z = -30 lies before the start and clear of the volumes, the first of which begins at 19. The
    // car has to leave the finish before it can enter it a second time.
    car()->transform().setPosition({0, 0, -30});
    e.runFrames(2);
    // Hidden by hand, so that finding it active again proves a second showing.
    find("HUD/CompleteScreen")->SetActive(false);
    driveTo("Course0/Finish");
    runGame(1.5);
    EXPECT_TRUE(active("HUD/CompleteScreen"));
    EXPECT_EQ(count("_ShowVideoAd"), 2u);
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 1000);
    EXPECT_EQ(e.prefs().GetInt(keys::UnlockedStuntsMissions), 1);
}

// With 2 already stored, finishing course 0 must neither raise the value nor pull it down to 1.
// The second pass plays a random run, which also has a complete panel of its own.
TEST_F(StuntsScene, AnOlderCourseOrARandomRunUnlocksNothing) {
    for (bool random : {false, true}) {
        e.prefs().SetInt(keys::UnlockedStuntsMissions, 2);
        e.prefs().SetInt(keys::EnableStunts, random ? 1 : 0);
        ASSERT_NE(start(), nullptr);
        if (random && stunts->playedCourse() != 0) continue;  // the pieces are on course 0
        driveTo("Course0/Finish");
        runGame(1.5);
        EXPECT_EQ(active("HUD/RandomMissionStuntsComplete"), random);
        EXPECT_EQ(active("HUD/CompleteScreen"), !random);
        EXPECT_EQ(e.prefs().GetInt(keys::UnlockedStuntsMissions), 2);
    }
}

// The stored run is not a random one, so the failed panel of random runs has to stay hidden.
TEST_F(StuntsScene, AFallFreezesOnceAndShowsTheFailedPanel) {
    ASSERT_NE(start(), nullptr);
    driveTo("Course0/Fall");
    EXPECT_EQ(e.time().timeScale(), 0.0f);
    EXPECT_TRUE(e.audio().pause());
    EXPECT_TRUE(active("HUD/FailedScreen"));
    EXPECT_FALSE(active("HUD/randomstuntsfailedpanel"));
    EXPECT_FALSE(active("HUD/MobileControls"));
    // The restart's loading screen runs on game time: a collider still
    // settling into the zone must not freeze the game again.
    e.time().setTimeScale(1);
    // Moves the car by half a unit up and along, which keeps its centre inside the zone: the box
    // reaches 2 up and 1 along from its middle.
    car()->transform().setPosition(car()->transform().position() + engine::Vec3{0, 0.5f, 0.5f});
    e.runFrames(3);
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 0);
}

TEST_F(StuntsScene, NextMovesOnFromThePlayedCourseAndWrapsAfterTheLast) {
    // The last pair shows that the played course counts and not the stored number: 7 plays course
    // 0, so the next is 1 and not 8. From 2, the last course, it goes back to 0.
    for (auto [stored, next] : {std::pair{0, 1}, std::pair{2, 0}, std::pair{7, 1}}) {
        e.prefs().SetInt(keys::SelectedStuntMission, stored);
        ASSERT_NE(start(), nullptr);
        // Loading the scene sends an ad event itself, and earlier passes leave theirs, so the list
        // is emptied just before the button.
        ads.clear();
        // Stands for a game that a panel has frozen; the button has to set time running again.
        e.time().setTimeScale(0);
        stunts->NextBtn();
        EXPECT_EQ(e.prefs().GetInt(keys::SelectedStuntMission), next) << stored;
        EXPECT_EQ(e.time().timeScale(), 1.0f);
        EXPECT_EQ(count("_ShowInterstitialAd"), 1u);
        e.runFrames(1);
    }
}

TEST_F(StuntsScene, PauseAndResumeKeepTheStoredAllSoundOff) {
    e.prefs().SetInt(keys::Audio, 1);
    ASSERT_NE(start(), nullptr);
    stunts->PauseBtn();
    EXPECT_EQ(e.time().timeScale(), 0.0f);
    EXPECT_TRUE(e.audio().pause());
    EXPECT_TRUE(active("HUD/PauseScreen"));
    EXPECT_FALSE(active("HUD/MobileControls"));
    stunts->ResumeBtn();
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    EXPECT_TRUE(e.audio().pause());  // the player's "all sound off" stays
    EXPECT_FALSE(active("HUD/PauseScreen"));
    EXPECT_TRUE(active("HUD/MobileControls"));
    // Changed with the scene already running: the resume must follow the value stored now, not the
    // one found at the start.
    e.prefs().SetInt(keys::Audio, 0);
    stunts->PauseBtn();
    stunts->ResumeBtn();
    EXPECT_FALSE(e.audio().pause());
}

// Going on is tied to entering the "SlopeEnter" volume and going back to leaving the "SlopeExit"
// one, so both moves are checked, along with a volume that has neither tag.
TEST_F(StuntsScene, TheSlopeCameraSwitchesOnlyForSlopeVolumes) {
    ASSERT_NE(start(), nullptr);
    auto* mainCam = find("Camera")->GetComponent<engine::Camera>();
    auto* slopeCam = find("Camera/SlopeCam")->GetComponent<engine::Camera>();
    auto* sc = car()->GetComponent<SlopeCamera>();
    driveTo("Course0/SlopeOut");  // leaving it before any switch on does nothing
    car()->transform().setPosition({0, 0, -30});
    e.runFrames(2);
    driveTo("Course0/PlayerTagged");
    EXPECT_FALSE(sc->slope);
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_FALSE(slopeCam->enabled());

    driveTo("Course0/SlopeIn");
    EXPECT_TRUE(sc->slope);
    EXPECT_FALSE(mainCam->enabled());
    EXPECT_TRUE(slopeCam->enabled());
    EXPECT_EQ(sc->previousCamera.get(), mainCam);
    EXPECT_EQ(sc->newCamera.get(), slopeCam);
    // This move also leaves SlopeIn, and that must not switch the cameras back either.
    driveTo("Course0/SlopeOut");
    EXPECT_FALSE(mainCam->enabled());  // switched back only on leaving
    car()->transform().setPosition({0, 0, -30});
    e.runFrames(2);
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_FALSE(slopeCam->enabled());
    // The flag stays set after the switch back, so it does not tell which camera is in use.
    EXPECT_TRUE(sc->slope);
}

// The controller is added bare, with no field filled in, so its course list is empty.
// playedCourse() then reports -1, and the next button must not leave that or another bad index in
// the prefs.
TEST(StuntsSceneData, NoCoursesIsLoggedAndNothingBreaks) {
    engine::Engine e;
    enginetest::SceneBuilder b(e, "Gameplay_Stunts");
    auto* go = b.root(std::make_unique<engine::GameObject>("Controller"));
    auto* stunts = go->AddComponent<StuntsManager_New>();
    b.adopt();
    e.runFrames(1);
    EXPECT_EQ(stunts->playedCourse(), -1);
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Missions is empty"));
    stunts->NextBtn();
    EXPECT_EQ(e.prefs().GetInt(keys::SelectedStuntMission), 0);
}

}  // namespace
}  // namespace carsim
