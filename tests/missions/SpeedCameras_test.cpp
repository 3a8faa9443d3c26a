// Speed cameras, their too-slow warning, the flash and the damage animation's
// end, and the pedestrians: a car driven through each volume at an exact
// dashboard speed.
#include <gtest/gtest.h>

#include <string>

#include "garage/PlayerVehicle_Settings.h"
#include "missions/FemalePadestrian.h"
#include "missions/MalePadestrian.h"
#include "missions/SpeedCamFailedAnimHandler.h"
#include "missions/SpeedCameraTrigger.h"
#include "missions/StopDamageAnim.h"
#include "missions/enableCurrentSpeed.h"
#include "missions/enableRequiredSpeed.h"
#include "missions/flashScript.h"
#include "missions/mission_objects_scene.h"
#include "missions/resetAnimation.h"
#include "platform/engine/animation.h"
#include "platform/engine/prefs.h"

namespace carsim {
namespace {

using engine::Vec3;
using namespace missionstest;

constexpr float kCameraZ = 20;  // the camera volume across the road, 20 m from the car's start

// The component finds its parts by path from the scene root, such as "SpeedCam/Reward", so
// renaming the node or a label means changing these strings too.
json camera(int reward, int kmh) {
    return at(node("SpeedCam",
                   {triggerBox({12, 3, 2}),
                    {{"type", "SpeedCameraTrigger"}, {"Parent", "SpeedCam"}, {"RewardText", "SpeedCam/Reward"},
                     {"RequiredSpeedText", "SpeedCam/Required"}, {"reward", reward}, {"MaxSpeed", kmh}}},
                   {label("Reward"), label("Required")}),
              {0, 0, kCameraZ});
}

class SpeedCameraTest : public MissionObjectsScene {
protected:
    // Has to run before pass(): trigger stays null until the scene has been started and the camera
    // looked up.
    void startWith(int reward, int kmh) {
        start({camera(reward, kmh)});
        trigger = find("SpeedCam")->GetComponent<SpeedCameraTrigger>();
    }
    // From 10 m before the camera at a steady `kmh`, until just past it.
    void pass(float kmh) {
        // The car starts at z = 10 and is followed until z = 24, 4 m beyond the camera's centre,
        // so that the whole crossing lies behind it when the checks run.
        place({0, 0, kCameraZ - 10});
        cruise(kmh);
        runUntil([&] { return car->transform().position().z > kCameraZ + 4; }, 10);
    }
    SpeedCameraTrigger* trigger = nullptr;
};

TEST_F(SpeedCameraTest, SignsShowTheRewardAndTheRequiredSpeed) {
    startWith(500, 100);
    EXPECT_EQ(find("SpeedCam/Reward")->GetComponent<engine::Text>()->text, "Reward: 500$");
    EXPECT_EQ(find("SpeedCam/Required")->GetComponent<engine::Text>()->text, "100 KMPH");
}

// pays and warns are never both set; with both false the camera ignores the car.
struct PassCase {
    const char* name;
    int maxSpeed;
    float kmh;
    bool pays, warns;
};
// Takes WithParamInterface instead of TestWithParam because the fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class SpeedCameraPassAt : public SpeedCameraTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SpeedCameraPassAt, PaysWarnsOrIgnores) {
    const PassCase& c = GetParam();
    // A starting total other than 0 tells adding from overwriting: a paid pass must give 10 + 500
    // = 510, not 500.
    e.prefs().SetInt("TotalCash", 10);
    startWith(500, c.maxSpeed);
    pass(c.kmh);
    // The speed is recorded in every case, also when the camera ignores the car, as at 39 km/h.
    EXPECT_EQ(trigger->speed, static_cast<int>(c.kmh));
    EXPECT_EQ(cash(), c.pays ? 510 : 10);
    // Only a camera that paid switches itself off; after a warning or an ignored pass it stays
    // armed.
    EXPECT_EQ(find("SpeedCam")->activeSelf(), !c.pays);
    EXPECT_EQ(gh->SpeedCamFailedAnim->activeSelf(), c.warns);
    EXPECT_EQ(audio("Flash")->playCount(), c.pays || c.warns ? 1 : 0);
    if (c.pays) {
        EXPECT_EQ(gh->SpeedCamRewardText->text, "+500");
        EXPECT_EQ(gh->Cash_Text->text, "510");  // at the pass, before the panel
        EXPECT_FALSE(gh->MobileControls->activeSelf());
    }
    if (c.warns) {
        EXPECT_EQ(gh->SpeedCamCurrentSpeedText->text, std::to_string(static_cast<int>(c.kmh)) + " KM/h");
        EXPECT_EQ(gh->SpeedCamRequiredSpeedText->text, std::to_string(c.maxSpeed) + " KM/h");
    }
}

// The cases sit on both edges of each rule. At a camera for 100, a speed of 100 pays and 99 warns,
// while 40 still warns and 39 is ignored. At a camera for 30, a speed of 30 pays although it is
// under 40, so that lower limit must apply to the warning alone; 29 reaches neither.
INSTANTIATE_TEST_SUITE_P(Cases, SpeedCameraPassAt,
                         ::testing::Values(PassCase{"AtTheSpeed", 100, 100, true, false},
                                           PassCase{"Faster", 100, 140, true, false},
                                           PassCase{"OneLess", 100, 99, false, true},
                                           PassCase{"Forty", 100, 40, false, true},
                                           PassCase{"ThirtyNine", 100, 39, false, false},
                                           PassCase{"LowCameraAtItsSpeed", 30, 30, true, false},
                                           PassCase{"LowCameraSlower", 30, 29, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeedCameraTest, TooSlowCanBeTriedAgainAtOnceAndAPaidCameraComesBack) {
    startWith(300, 100);
    pass(60);
    EXPECT_EQ(cash(), 0);
    // Puts the warning away by hand, then drives through again: the failed try must have left the
    // camera active.
    gh->SpeedCamFailedAnim->SetActive(false);
    pass(110);
    EXPECT_EQ(cash(), 300);
    EXPECT_FALSE(find("SpeedCam")->activeSelf());
    gh->SpeedCamSuccessContinue();
    // find() also returns inactive objects, which this line needs, as the paid camera is switched
    // off at this point. EnableSpeedCameras then has it in its list to switch on again, and the
    // next pass adds another 300 to make 600.
    gh->SpeedCameras = {find("SpeedCam")};
    gh->EnableSpeedCameras();
    ASSERT_TRUE(find("SpeedCam")->activeSelf());
    pass(120);
    EXPECT_EQ(cash(), 600);
}

// The warning display as the HUD has it: its handler and the three receivers.
class WarningDisplay : public MissionObjectsScene {
protected:
    // The components are added while the display is still hidden, so the handler does not start
    // until a test activates the display.
    void SetUp() override {
        start(json::array());
        engine::GameObject* w = gh->SpeedCamFailedAnim.get();
        auto* h = w->AddComponent<SpeedCamFailedAnimHandler>();
        h->WarningText = w->child("WarningText");
        h->CurrentSpeed = w->child("CurrentSpeed");
        h->RequiredSpeed = w->child("RequiredSpeed");
        handler = h;
        current = w->AddComponent<enableCurrentSpeed>();
        required = w->AddComponent<enableRequiredSpeed>();
        reset = w->AddComponent<resetAnimation>();
    }
    SpeedCamFailedAnimHandler* handler = nullptr;
    enableCurrentSpeed* current = nullptr;
    enableRequiredSpeed* required = nullptr;
    resetAnimation* reset = nullptr;
};

TEST_F(WarningDisplay, ReceiversSkipUntilTheDisplayHasStartedThenSwitchItsParts) {
    // Not started yet (the display is hidden): the receivers do nothing.
    SpeedCamFailedAnimHandler::instance = nullptr;
    // WarningText staying on is the proof that the call did nothing, since a working
    // EnableCurrentSpeed turns it off.
    current->EnableCurrentSpeed();
    EXPECT_TRUE(handler->WarningText->activeSelf());
    gh->SpeedCamFailedAnim->SetActive(true);
    e.runFrames(1);
    // The receivers reach the display's parts through this instance, so going on without it would
    // make the checks below meaningless.
    ASSERT_EQ(SpeedCamFailedAnimHandler::instance.get(), handler);
    // Both parts are hidden first, so that finding them active later proves the receivers switched
    // them on.
    handler->CurrentSpeed->SetActive(false);
    handler->RequiredSpeed->SetActive(false);

    // The order follows the warning: each call replaces the part shown by the call before it,
    // first the text by the current speed, then that by the required speed. ResetAnim brings the
    // text back for the next showing and hides the display as a whole.
    current->EnableCurrentSpeed();
    EXPECT_FALSE(handler->WarningText->activeSelf());
    EXPECT_TRUE(handler->CurrentSpeed->activeSelf());
    required->EnableRequiredSpeed();
    EXPECT_TRUE(handler->RequiredSpeed->activeSelf());
    EXPECT_FALSE(handler->CurrentSpeed->activeSelf());
    reset->ResetAnim();
    EXPECT_TRUE(handler->WarningText->activeSelf());
    EXPECT_FALSE(handler->RequiredSpeed->activeSelf());
    EXPECT_FALSE(handler->CurrentSpeed->activeSelf());
    EXPECT_FALSE(gh->SpeedCamFailedAnim->activeSelf());
}

TEST_F(WarningDisplay, TheFlashHidesItselfAndTheDamageAnimationEnds) {
    engine::GameObject* flash = gh->FlashScreen.get();
    auto* f = flash->AddComponent<flashScript>();
    // Shown first, as the check after DisableFlash would otherwise pass without the call having
    // any effect.
    flash->SetActive(true);
    f->DisableFlash();
    EXPECT_FALSE(flash->activeSelf());

    // Added to the object that carries the animator. The flag has to be seen true before StopAnim,
    // so that its later false is the work of that call.
    auto* damage = gh->DamageAnim->gameObject()->AddComponent<StopDamageAnim>();
    gh->ShowDamageAnimation();
    EXPECT_TRUE(gh->DamageAnim->GetBool("GotHit"));
    damage->StopAnim();
    EXPECT_FALSE(gh->DamageAnim->GetBool("GotHit"));
}

// ---------------------------------------------------------------------------
// Pedestrians.

json pedestrian(const std::string& kind, Vec3 p) {
    // Two nested volumes: the outer one on the pedestrian senses a car coming near, the small one
    // on Body holds the converter that swaps the pedestrian for the doll. kind is both the
    // object's name and the start of the component type, so "Female" gives "FemalePadestrian".
    const std::string me = kind;
    return at(node(me, {triggerBox({3, 2, 3}), {{"type", kind + "Padestrian"}}},
                   {node("Body", {triggerBox({0.6f, 1.8f, 0.6f}),
                                  {{"type", "RagdollConverter"}, {"Pedestrian", me}, {"Ragdoll", "@Doll"}}})}),
              p);
}

class PedestrianTest : public MissionObjectsScene {
protected:
    void SetUp() override {
        // The doll is handed to start() apart from the scene's objects, so none stands in the
        // scene until someone is run over.
        json doll = {{"name", "Doll"}, {"components", {{{"type", "AutoDestroy"}, {"Time_To_Destroy", 10}}}}};
        start({pedestrian("Female", {0, 0, 20}), pedestrian("Male", {40, 0, 20})}, {doll});
    }
    engine::AudioSource* voice() { return audio("StreetFx"); }
    // From 10 m before the pedestrian at `x` at a steady `kmh`, into their
    // reach but short of their body.
    void reach(float x, float kmh) {
        place({x, 0, 10});
        cruise(kmh);
        // Stops at z = 16.8, measured at the car's origin; its front is further on and must lie in
        // the outer volume but not in Body. Clearing the velocity keeps it from rolling on into
        // the body.
        runUntil([&] { return car->transform().position().z > 20 - 3.2f; }, 10);
        body()->setVelocity({});
    }
    int dolls() {
        int n = 0;
        for (const auto& r : e.scenes().activeScene()->roots()) n += r->name == "Doll";
        return n;
    }
};

struct ScreamCase {
    const char* name;
    float x;
    float kmh;
    bool voiceBusy;
    bool screams;
};
class PedestrianScream : public PedestrianTest, public ::testing::WithParamInterface<ScreamCase> {};

TEST_P(PedestrianScream, ScreamsFrom20KmhUnlessAVoiceIsPlaying) {
    const ScreamCase& c = GetParam();
    // Started before the count is taken, so the difference below holds only the scream. The clip
    // has to outlast the approach: 6.8 m at 60 km/h takes about 0.4 s.
    if (c.voiceBusy) voice()->PlayOneShot(e.assets().clip("Man"));
    const int before = voice()->playCount();
    reach(c.x, c.kmh);
    EXPECT_EQ(voice()->playCount() - before, c.screams ? 1 : 0);
    if (c.screams) {
        // The one street voice is moved to whoever screams.
        EXPECT_EQ(voice()->transform().position(), (Vec3{c.x, 0, 20}));
    }
    // x picks the pedestrian as well as the lane: 0 is the woman, 40 the man.
    const int speed = c.x == 0 ? find("Female")->GetComponent<FemalePadestrian>()->speed
                               : find("Male")->GetComponent<MalePadestrian>()->speed;
    EXPECT_EQ(speed, static_cast<int>(c.kmh));
    EXPECT_EQ(dolls(), 0);  // reached, not run over
}

INSTANTIATE_TEST_SUITE_P(Cases, PedestrianScream,
                         ::testing::Values(ScreamCase{"Woman19", 0, 19, false, false},
                                           ScreamCase{"Woman20", 0, 20, false, true},
                                           ScreamCase{"Man60", 40, 60, false, true},
                                           ScreamCase{"Man60WhileAVoicePlays", 40, 60, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PedestrianTest, RunOverTheyFallAsARagDollWhereTheyStood) {
    place({0, 0, 10});
    cruise(40);
    // Waits for find() to return null, which means destroyed and not just hidden. 10 m at 40 km/h
    // take about 0.9 s.
    runUntil([&] { return find("Female") == nullptr; }, 3);
    EXPECT_EQ(find("Female"), nullptr);
    // Exactly one doll, which also ensures that the loop below finds it before its position is
    // read.
    ASSERT_EQ(dolls(), 1);
    auto* vehicle = PlayerVehicle_Settings::instance.get();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->col.get(), nullptr);  // its volume went with the pedestrian
    engine::GameObject* doll = nullptr;
    for (const auto& r : e.scenes().activeScene()->roots())
        if (r->name == "Doll") doll = r.get();
    EXPECT_EQ(doll->transform().position(), (Vec3{0, 0, 20}));
    EXPECT_NE(find("Male"), nullptr);
}

TEST_F(PedestrianTest, OtherBodiesAreIgnored) {
    // The same car on the same run as in the run-over test, so the tag is the only difference.
    car->tag = "Untagged";
    place({0, 0, 10});
    cruise(40);
    // Past z = 25 the car has driven right through the pedestrian at 20.
    runUntil([&] { return car->transform().position().z > 25; }, 3);
    EXPECT_NE(find("Female"), nullptr);
    EXPECT_EQ(voice()->playCount(), 0);
}

}  // namespace
}  // namespace carsim
