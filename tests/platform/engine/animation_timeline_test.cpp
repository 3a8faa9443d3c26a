// Animation timelines: bound operations called at points of a clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/animation.h"
#include "platform/engine/animation_timeline.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/object_switch.h"

namespace {

using nlohmann::json;

// Calls at points of a 1-second clip: at 0 shows A, at 0.5 shows B, at 1
// hides the animated object itself (via its own switch).
json clip(const json& extra) {
    auto call = [](double time, const char* target, const char* op) {
        return json{{"time", time}, {"target", target}, {"component", "ObjectSwitch"}, {"op", op}};
    };
    auto switchFor = [](const char* target) { return json{{"type", "ObjectSwitch"}, {"target", target}}; };
    json timeline = {{"type", "AnimationTimeline"}, {"length", 1.0}};
    // The 0.5 event is listed ahead of the 0.0 one, so the tests hold only if firing goes by time
    // and not by position in the list.
    timeline["events"] = json::array({call(0.5, "Anim/ShowB", "Show"), call(0.0, "Anim/ShowA", "Show"),
                                      call(1.0, "Anim", "Hide")});
    // Merges at the top level: a test's extra key, such as unscaledTime or parameter, is added,
    // and a key already present would be replaced whole.
    timeline.update(extra);
    // Anim starts inactive, so playback begins only when a test activates it.
    json anim = {{"name", "Anim"}, {"active", false}};
    anim["components"] = json::array({json{{"type", "Animator"}}, switchFor("Anim"), timeline});
    anim["children"] = json::array({json{{"name", "ShowA"}, {"components", json::array({switchFor("A")})}},
                                    json{{"name", "ShowB"}, {"components", json::array({switchFor("B")})}}});
    // A and B are roots outside Anim, so hiding Anim at the end leaves their active flags as the
    // events set them.
    json objects = json::array({json{{"name", "A"}, {"active", false}}, json{{"name", "B"}, {"active", false}}, anim});
    return {{"scene", "MainMenu"}, {"objects", objects}};
}

// Loads the clip scene into an engine of its own. The engine takes the scene over in adoptNow; the
// raw pointer kept here is for lookups only.
struct Clip {
    engine::Engine e;
    engine::Scene* scene = nullptr;
    explicit Clip(const json& extra = json::object()) {
        std::vector<std::string> errors;
        auto s = engine::SceneLoader(e).parse("MainMenu", clip(extra).dump(), "clip.json", errors);
        for (const auto& err : errors) ADD_FAILURE() << err;
        scene = &e.scenes().adoptNow(std::move(s));
        e.runFrames(1);
    }
    engine::GameObject* find(const char* p) const { return scene->find(p); }
    bool on(const char* p) const { return find(p)->activeSelf(); }
    engine::AnimationTimeline* timeline() const { return find("Anim")->GetComponent<engine::AnimationTimeline>(); }
};

TEST(AnimationTimeline, PlaysOnActivationAndCallsEachEventOnceAtItsTime) {
    Clip c;
    c.find("Anim")->SetActive(true);
    c.e.runFrames(1);
    EXPECT_TRUE(c.on("A"));
    EXPECT_FALSE(c.on("B"));
    c.e.runFrames(28);  // 29/60 s
    EXPECT_FALSE(c.on("B"));
    c.e.runFrames(2);
    EXPECT_TRUE(c.on("B"));
    // Hidden by hand so that a second firing of the event at 0 would show up as A being active
    // again.
    c.find("A")->SetActive(false);
    // Now 59 frames, about 0.983 s, just short of the event that hides Anim; the next two make 61
    // and pass it.
    c.e.runFrames(28);
    EXPECT_TRUE(c.on("Anim"));
    c.e.runFrames(2);
    EXPECT_FALSE(c.on("Anim"));  // the last event hid it
    EXPECT_FALSE(c.on("A"));     // fired once only
    EXPECT_FALSE(c.timeline()->isPlaying());
    // Shown again, it plays from the start.
    c.find("B")->SetActive(false);
    c.find("Anim")->SetActive(true);
    c.e.runFrames(1);
    EXPECT_TRUE(c.on("A"));
    EXPECT_FALSE(c.on("B"));
}

TEST(AnimationTimeline, ScaledClipsStopWithTheGameUnscaledOnesPlayOn) {
    for (bool unscaled : {false, true}) {
        Clip c(json{{"unscaledTime", unscaled}});
        c.find("Anim")->SetActive(true);
        c.e.time().setTimeScale(0);
        // 120 frames are 2 s of unscaled time, twice the clip's length. With the scale at 0 a
        // scaled clip never reaches 0.5, so B stays hidden and Anim active; the unscaled one runs
        // through and hides Anim.
        c.e.runFrames(120);
        EXPECT_EQ(c.on("Anim"), !unscaled) << unscaled;
        EXPECT_EQ(c.on("B"), unscaled) << unscaled;
    }
}

TEST(AnimationTimeline, AParameterClipPlaysEachTimeItsBoolTurnsTrue) {
    Clip c(json{{"parameter", "GotHit"}});
    c.find("Anim")->SetActive(true);
    // A full second passes, in which a clip without the parameter would have shown A on its first
    // frame.
    c.e.runFrames(60);
    EXPECT_FALSE(c.on("A"));  // waiting for its condition
    auto* animator = c.find("Anim")->GetComponent<engine::Animator>();
    animator->SetBool("GotHit", true);
    c.e.runFrames(1);
    EXPECT_TRUE(c.on("A"));
    EXPECT_TRUE(c.timeline()->isPlaying());
}

TEST(AnimationTimeline, ValidationNamesEventsThatCannotBeCalled) {
    engine::AnimationTimeline t;
    t.length = 1;
    engine::GameObject target("T");
    t.events.push_back({0.5f, &target, "ObjectSwitch", "Show", {}});
    // This one event yields two problems, its time 2 lying past length 1 and its target being
    // null; with the missing switch on T that makes three.
    t.events.push_back({2.0f, nullptr, "ObjectSwitch", "Show", {}});
    std::vector<std::string> problems;
    t.validate(problems);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "events[0]: object 'T' has no ObjectSwitch");
    EXPECT_EQ(problems[1], "events[1].time: outside 0..length");
    EXPECT_EQ(problems[2], "events[1]: no target object");
}

}  // namespace
