// The destruction mission objects in a small scene: two missions of three
// boxes in a row along z, the countdown on the HUD, the burst template, a
// loose prop, and AutoDestroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/AutoDestroy.h"
#include "missions/BreakObjects.h"
#include "missions/DestructionMission.h"
#include "missions/DestructionMission_Parent.h"
#include "missions/TimeManager.h"
#include "missions/mission_objects_scene.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/prefs.h"

namespace carsim {
namespace {

using engine::Vec3;
using namespace missionstest;

// Plays destruction missions from the accepted offer to the reward and the clearing up. mission()
// and countdown() write the scene's objects as JSON, startWith() starts a scene with them, and
// accept() opens an offer and confirms its instructions, which sets the countdown going. After
// that ram() drives the car through single boxes, and the tests read the outcome from the
// mission's counter, the HUD texts, the stored cash and the scene's roots. The order startWith,
// accept, ram matters, because the later steps use objects the earlier ones bring into being.
// AutoDestroy is tested apart, on an engine of its own.
json mission(const std::string& name, float x) {
    const std::string me = "Missions/" + name;
    json boxes = json::array(), list = json::array();
    for (int i = 0; i < 3; ++i) {
        const std::string box = "Box_" + std::to_string(i);
        // The boxes stand at z 10, 20 and 30, so a car put on one of them does not touch its
        // neighbours.
        boxes.push_back(at(node(box, {triggerBox({1.5f, 1.5f, 1.5f}), {{"type", "DestructionBox_Trigger"}}}),
                           {x, 0, 10.0f * static_cast<float>(i + 1)}));
        // The mission refers to its boxes by full path from the root, so this text has to follow
        // the nesting built below: Missions, the mission's name, Boxes, the box.
        list.push_back(me + "/Boxes/" + box);
    }
    return node(name,
                {{{"type", "DestructionMission"},
                  {"MissionStartPosition", me + "/Start"},
                  {"DestructionParticles", "@Burst"},
                  {"DestructionBoxes", list}}},
                {at(node("Start"), {x, 0, 0}), node("Boxes", json::array(), boxes)}, false);
}

json countdown(bool test) {
    const std::string me = "Countdown";
    return node(me,
                {{{"type", "TimeManager"},
                  {"TimerObject", me + "/Display"},
                  {"BoxesDestroyed", me + "/Boxes"},
                  {"secondBox", me + "/Display/Seconds"},
                  {"minuteBox", me + "/Display/Minutes"},
                  {"Test", test}}},
                {node("Display", json::array(), {label("Minutes"), label("Seconds")}),
                 label("Boxes")},
                false);
}

class DestructionTest : public MissionObjectsScene {
protected:
    void startWith(bool testCountdown = false, json extra = json::array()) {
        // The order of this list sets the offer index: Near is 0 and Far is 1. Far lies 100 m to
        // the side, out of the way of a car playing Near.
        json objects = {node("Missions",
                             {{{"type", "DestructionMission_Parent"},
                               {"DestructionMissions", {"Missions/Near", "Missions/Far"}}}},
                             {mission("Near", 0), mission("Far", 100)}),
                        countdown(testCountdown)};
        for (auto& o : extra) objects.push_back(o);
        json burst = {{"name", "Burst"},
                      {"components", {{{"type", "ParticleSystem"}}, {{"type", "DestructionParticle"}}}}};
        start(objects, {burst});
        ASSERT_NE(DestructionMission_Parent::instance.get(), nullptr);
        // Wired up only now, because the countdown object cannot be found before the scene has
        // started.
        gh->DestructionTimer = find("Countdown");
    }
    // The mission accepted from an offer of `index` and its countdown confirmed.
    DestructionMission* accept(int index) {
        // The index has to be set first, as Start_DestructionMission picks the mission by it.
        gh->MissionTriggerIndex = index;
        gh->Start_DestructionMission();
        gh->DestructionInstruction_OK();
        return DestructionMission::instance.get();
    }
    TimeManager* timer() { return find("Countdown")->GetComponent<TimeManager>(); }
    std::string shown(const std::string& label) {
        return find("Countdown/" + label)->GetComponent<engine::Text>()->text;
    }
    int bursts() {
        int n = 0;
        // Each burst is a root object bearing the template's name. The template itself must not be
        // among the roots, or the count could never come back to 0.
        for (const auto& r : e.scenes().activeScene()->roots()) n += r->name == "Burst";
        return n;
    }
    // Rams box i of `m`: the car through it and back out.
    void ram(DestructionMission& m, size_t i) {
        // The box's position can be read even after it was hidden, which lets a test ram the same
        // place twice. Moving away afterwards makes the next ram a new entry. One call takes four
        // frames.
        place(m.DestructionBoxes[i]->transform().position());
        e.runFrames(2);
        place(kAway);
        e.runFrames(2);
    }
};

TEST_F(DestructionTest, EachBoxBurstsCountsOnceAndTheLastOneCompletesTheMission) {
    startWith();
    DestructionMission* m = accept(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name, "Near");
    EXPECT_EQ(car->transform().position(), m->MissionStartPosition->transform().position());
    // The HUD text is read after a frame has run, so the countdown has had its chance to write it.
    e.runFrames(1);
    EXPECT_EQ(shown("Boxes"), "00");
    engine::AudioSource* hit = audio("PointBox");
    ram(*m, 0);
    EXPECT_EQ(m->totalBoxesDestroyed, 1);
    EXPECT_FALSE(m->DestructionBoxes[0]->activeSelf());
    // The collider is switched off besides the object itself, so a restart has to bring back both.
    EXPECT_FALSE(m->DestructionBoxes[0]->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_EQ(bursts(), 1);
    EXPECT_EQ(hit->playCount(), 1);
    EXPECT_EQ(shown("Boxes"), "01");
    // The same place again: the box is gone and counts no more.
    ram(*m, 0);
    EXPECT_EQ(m->totalBoxesDestroyed, 1);
    // A hit while the sound still plays starts it over.
    ASSERT_TRUE(hit->isPlaying());
    ram(*m, 1);
    EXPECT_EQ(hit->playCount(), 2);
    EXPECT_TRUE(hit->isPlaying());
    // Two of three boxes pay nothing; the whole reward comes with the last one.
    EXPECT_EQ(cash(), 0);
    ram(*m, 2);
    EXPECT_EQ(m->totalBoxesDestroyed, 3);
    EXPECT_EQ(cash(), 1000);
    EXPECT_TRUE(timer()->timer);  // still running; the completion hides it
    // A condition that stays false makes runUntil simply let the time pass. The oldest burst is at
    // most 16 frames old here, about 0.27 s, so after 1.6 s it is still under its two seconds and
    // all three remain.
    runUntil([] { return false; }, 1.6);
    EXPECT_FALSE(find("Countdown")->activeSelf());
    EXPECT_EQ(bursts(), 3);
    runUntil([] { return false; }, 0.6);  // each lives two seconds
    EXPECT_EQ(bursts(), 0);
}

TEST_F(DestructionTest, BurstsStayWhilePausedAndGoAfterTwoSecondsOfGameTime) {
    startWith();
    DestructionMission* m = accept(0);
    ram(*m, 0);
    ASSERT_EQ(bursts(), 1);
    // With the time scale at 0 five seconds pass without ageing the burst. Had it counted real
    // time, it would be gone by the next line.
    e.time().setTimeScale(0);
    e.runFor(5);
    EXPECT_EQ(bursts(), 1);
    e.time().setTimeScale(1);
    // The ram took up to four frames, so the burst is at most about 1.87 s old after this wait,
    // and past 2 s after the next one.
    runUntil([] { return false; }, 1.8);
    EXPECT_EQ(bursts(), 1);
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(bursts(), 0);
}

TEST_F(DestructionTest, RestartBringsEveryBoxBackAndTheCounterToZero) {
    startWith();
    DestructionMission* m = accept(1);
    ASSERT_EQ(m->gameObject()->name, "Far");
    for (size_t i = 0; i < 3; ++i) ram(*m, i);
    // The completion must have run its course first, so that the restart begins from the finished
    // state and nothing of the old round arrives later.
    runUntil([] { return false; }, 2);  // the completion shows its panel
    gh->Restart_DestructionMission();
    for (const auto& box : m->DestructionBoxes) {
        EXPECT_TRUE(box->activeSelf());
        EXPECT_TRUE(box->GetComponent<engine::BoxCollider>()->enabled());
    }
    EXPECT_EQ(m->totalBoxesDestroyed, 3);  // kept until the countdown starts again
    gh->DestructionInstruction_OK();
    e.runFrames(1);
    EXPECT_EQ(m->totalBoxesDestroyed, 0);
    EXPECT_EQ(shown("Boxes"), "00");
    ram(*m, 0);
    EXPECT_EQ(m->totalBoxesDestroyed, 1);
}

TEST_F(DestructionTest, TheBoxCounterShowsTwoDigitsUpToNine) {
    startWith();
    DestructionMission* m = accept(0);
    // The counter is written directly, since a mission of three boxes never gets this far. One
    // digit is padded with a zero, while 10 and 123 appear as they are.
    for (auto [n, text] : std::vector<std::pair<int, const char*>>{{0, "00"}, {9, "09"}, {10, "10"}, {123, "123"}}) {
        m->totalBoxesDestroyed = n;
        e.runFrames(1);
        EXPECT_EQ(shown("Boxes"), text);
    }
}

struct StartCase {
    const char* name;
    bool test;
    const char* minutes;
    const char* seconds;
    // Game seconds from the confirmation to the end, which is not what the display adds up to: a
    // start of 01 and 60 ends after 108.1 s.
    double endsAfter;
};
// DestructionTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DestructionCountdownStart : public DestructionTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(DestructionCountdownStart, ShowsItsStartAndEndsOnTime) {
    const StartCase& c = GetParam();
    startWith(c.test);
    accept(0);
    TimeManager* t = timer();
    EXPECT_TRUE(t->timer);
    EXPECT_TRUE(t->TimerObject->activeSelf());
    e.runFrames(1);
    EXPECT_EQ(shown("Display/Minutes"), c.minutes);
    EXPECT_EQ(shown("Display/Seconds"), c.seconds);
    // Paused, the countdown stands still.
    e.time().setTimeScale(0);
    e.runFor(30);
    EXPECT_EQ(shown("Display/Seconds"), c.seconds);
    e.time().setTimeScale(1);
    // One frame has run since the confirmation, so the start lies 1/60 s back. The pause above
    // does not disturb this, as game time stood still during it.
    const double t0 = e.time().time() - 1.0 / 60;
    ASSERT_TRUE(runUntil([&] { return !t->timer; }, c.endsAfter + 1));
    // The end can only be seen at a frame boundary, hence the tolerance of one frame and a little
    // for rounding.
    EXPECT_NEAR(e.time().time() - t0, c.endsAfter, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(t->TimerObject->activeSelf());
    // No box was hit, yet running out of time pays the same 1000 as destroying them all.
    EXPECT_EQ(cash(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestructionCountdownStart,
                         ::testing::Values(StartCase{"Normal", false, "01", "60", 108.1},
                                           StartCase{"Test", true, "00", "10", 9.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestructionTest, AnOfferIndexOutsideTheListShowsTheFirstMissionAndSaysSo) {
    startWith();
    DestructionMission* m = accept(7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name, "Near");
    EXPECT_EQ(car->transform().position(), m->MissionStartPosition->transform().position());
    bool logged = false;
    // The whole line is compared, so the text must name both the index asked for and the number of
    // missions.
    for (const auto& l : e.log().lines())
        logged |= l.text == "DestructionMission_Parent: mission index 7 is not one of the 2 destruction missions; "
                            "showing mission 0";
    EXPECT_TRUE(logged);
}

TEST_F(DestructionTest, ALoosePropFallsWhenThePlayerHitsItAndStandsForOthers) {
    json prop = {{"name", "Cone"},
                 {"position", {0, 0, -30}},
                 {"components",
                  {{{"type", "Rigidbody"}, {"isKinematic", true}},
                   {{"type", "BoxCollider"}, {"center", {0, 0.4, 0}}, {"size", {0.4, 0.8, 0.4}}},
                   {{"type", "BreakObjects"}}}}};
    json traffic = {{"name", "Traffic"},
                    {"position", {20, 0, -30}},
                    {"components",
                     {{{"type", "Rigidbody"}, {"useGravity", false}}, {{"type", "BoxCollider"}, {"size", {2, 1.4, 4}}}}}};
    json otherCone = prop;
    otherCone["name"] = "OtherCone";
    // Set 20 m to the side of the player's path, so only the traffic can reach it.
    otherCone["position"] = {20, 0, -24};
    startWith(false, {prop, otherCone, traffic});
    engine::AudioSource* items = audio("Items");
    place({0, 0, -36});
    cruise(30);
    runUntil([&] { return items->playCount() > 0; }, 2);
    EXPECT_EQ(items->playCount(), 1);
    EXPECT_FALSE(find("Cone")->GetComponent<engine::Rigidbody>()->isKinematic());
    // Traffic running into a prop leaves it standing.
    find("Traffic")->GetComponent<engine::Rigidbody>()->setVelocity({0, 0, 8});
    runUntil([] { return false; }, 1.5);
    EXPECT_TRUE(find("OtherCone")->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(items->playCount(), 1);
}

TEST(AutoDestroy, GoesOnTheFirstFrameAfterItsTime) {
    for (float life : {0.5f, 2.0f}) {
        engine::Engine e;
        enginetest::SceneBuilder b(e);
        auto* go = b.root(enginetest::object<AutoDestroy>("Debris"));
        go->GetComponent<AutoDestroy>()->Time_To_Destroy = life;
        b.adopt();
        // At 60 frames a second a life of 0.5 s is 30 frames: the object must be there after 29
        // and gone after 32. For 2 s the frames are 119 and 122.
        const auto frames = static_cast<uint64_t>(life * 60);
        e.runFrames(frames - 1);
        EXPECT_NE(e.Find("Debris"), nullptr) << life;
        e.runFrames(3);
        EXPECT_EQ(e.Find("Debris"), nullptr) << life;
    }
    // The default life is checked on a bare component, as the loop above always sets its own.
    EXPECT_EQ(AutoDestroy().Time_To_Destroy, 0.5f);
}

}  // namespace
}  // namespace carsim
