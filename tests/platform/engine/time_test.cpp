/*
 * Checks how real seconds per frame become game time, fixed steps and Update calls, including time
 * scales and bad input, and that a scripted run repeats exactly. Most tests choose a frame step,
 * build an engine, add one counting component and run a number of frames. A few drive engine::Time
 * alone, calling beginFrame by hand. The last test records a small game with input, random numbers
 * and a coroutine twice and compares the text.
 */
#include "platform/engine/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/routine.h"

namespace timetest {

using enginetest::object;
using enginetest::SceneBuilder;

// Counts its calls and records what the clock said in each.
class TmCounter : public engine::Behaviour {
    CARSIM_COMPONENT(TmCounter, engine::Behaviour)

public:
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    std::vector<int> fixedPerFrame;  // fixed steps seen before each Update
    // The -1 marks a value that was not recorded yet, as no frame gives a negative delta.
    float lastDelta = -1, lastUnscaledDelta = -1, fixedDelta = -1;
    double lastTime = -1;
    int fixedSinceUpdate = 0;

    void Update() override {
        ++updates;
        // Fixed steps run before Update within a frame, so the count gathered so far belongs to
        // this frame. Resetting it afterwards starts the next frame's count.
        fixedPerFrame.push_back(fixedSinceUpdate);
        fixedSinceUpdate = 0;
        lastDelta = engine().time().deltaTime();
        lastUnscaledDelta = engine().time().unscaledDeltaTime();
        lastTime = engine().time().time();
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        ++fixedSinceUpdate;
        // The same deltaTime() that Update reads, asked during a fixed step. Here it has to give
        // the step length and not the frame's length.
        fixedDelta = engine().time().deltaTime();
    }
    void LateUpdate() override { ++lateUpdates; }
};
CARSIM_REGISTER(TmCounter)

TmCounter* counterScene(engine::Engine& e) {
    SceneBuilder b(e);
    auto* go = b.root(object<TmCounter>("Clock"));
    b.adopt();
    // The object belongs to the engine once the builder has handed it over, so the pointer is good
    // for as long as the engine is.
    return go->GetComponent<TmCounter>();
}

struct StepCase {
    const char* name;
    double frameStep;  // seconds of real time per frame
    float timeScale;
    int frames;
    int fixedSteps;  // expected in total
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

// The total depends on game seconds and not on the number of frames. At half speed, 120 frames are
// 2 real seconds but 1 game second, which makes 50 steps of 0.02 s.
TEST_P(FixedSteps, ComeFromGameTimeAtFiftyPerSecond) {
    const StepCase& c = GetParam();
    engine::EngineOptions o;
    o.frameStep = c.frameStep;
    engine::Engine e(o);
    TmCounter* t = counterScene(e);
    e.time().setTimeScale(c.timeScale);
    e.runFrames(static_cast<uint64_t>(c.frames));
    EXPECT_EQ(t->fixedUpdates, c.fixedSteps) << c.name;
    EXPECT_EQ(t->updates, c.frames) << c.name << ": Update is once per frame, whatever the steps";
    EXPECT_EQ(t->lateUpdates, c.frames) << c.name;
}

// Most cases add up to one game second and so to 50 steps. A one-second frame is cut to a third of
// a second, which would still be 16 steps, and then to the limit of 8, so five frames give 40 and
// not 250.
INSTANTIATE_TEST_SUITE_P(
    Time, FixedSteps,
    ::testing::Values(StepCase{"sixty frames a second", 1.0 / 60, 1.0f, 60, 50},
                      StepCase{"fifty frames a second", 1.0 / 50, 1.0f, 50, 50},
                      StepCase{"thirty frames a second", 1.0 / 30, 1.0f, 30, 50},
                      StepCase{"paused", 1.0 / 60, 0.0f, 120, 0},
                      StepCase{"half speed", 1.0 / 60, 0.5f, 120, 50},
                      StepCase{"double speed", 1.0 / 60, 2.0f, 30, 50},
                      StepCase{"tenth of a second frames", 0.1, 1.0f, 10, 50},
                      // A frame counts at most a third of a second and runs at most 8 steps.
                      StepCase{"one second frames hit the cap", 1.0, 1.0f, 5, 40},
                      StepCase{"a third of a second", 1.0 / 3, 1.0f, 3, 24}),
    [](const auto& info) {
        // Turns "half speed" into "half_speed", because a generated test name may not contain
        // spaces.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Time, LongFrameRunsSeveralStepsBeforeItsUpdate) {
    engine::EngineOptions o;
    o.frameStep = 0.1;
    engine::Engine e(o);
    TmCounter* t = counterScene(e);
    e.runFrames(4);
    // 0.1 s divided by 0.02 s is 5. All four frames must show it, so no step may be lost or
    // carried over through rounding.
    EXPECT_EQ(t->fixedPerFrame, (std::vector<int>{5, 5, 5, 5}));
    EXPECT_FLOAT_EQ(t->fixedDelta, 0.02f) << "deltaTime inside FixedUpdate is the fixed step";
}

// Three stretches of 60 frames, one real second each, at scales 1, 0.5 and 0. Game time goes 1.0,
// 1.5, 1.5 while unscaled time goes 1.0, 2.0, 3.0. Frames are counted during the pause too.
TEST(Time, ScaledAndUnscaledClocks) {
    engine::Engine e;
    TmCounter* t = counterScene(e);
    e.runFrames(60);
    EXPECT_NEAR(e.time().time(), 1.0, 1e-9);
    EXPECT_NEAR(e.time().unscaledTime(), 1.0, 1e-9);

    e.time().setTimeScale(0.5f);
    e.runFrames(60);
    EXPECT_NEAR(e.time().time(), 1.5, 1e-6);
    EXPECT_NEAR(e.time().unscaledTime(), 2.0, 1e-6);
    EXPECT_FLOAT_EQ(t->lastDelta, 0.5f / 60);
    EXPECT_FLOAT_EQ(t->lastUnscaledDelta, 1.0f / 60);

    e.time().setTimeScale(0);
    e.runFrames(60);
    EXPECT_NEAR(e.time().time(), 1.5, 1e-6);
    EXPECT_NEAR(e.time().unscaledTime(), 3.0, 1e-6);
    EXPECT_EQ(t->lastDelta, 0.0f);
    EXPECT_EQ(e.time().frameCount(), 180u);
}

TEST(Time, FrameStepThatTakesNoTimeFallsBackToSixtyAFrame) {
    for (double step : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
        engine::EngineOptions o;
        o.frameStep = step;
        engine::Engine e(o);
        e.runFor(1.0);  // would never end on a clock that stands still
        EXPECT_EQ(e.time().frameCount(), 60u) << step;
        // A bad step set later is replaced as well, not just one given at the start: the next
        // frame still adds a sixtieth, which makes 61/60 s in all.
        e.virtualClock()->setStep(0);
        e.frame();
        EXPECT_NEAR(e.time().unscaledTime(), 61 / 60.0, 1e-9) << step;
    }
}

TEST(Time, BadTimeScalesClampToZero) {
    engine::Time t;
    for (float s : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Back to 1 before each bad value, so the 0 that follows must come from this value and not
        // from the one before.
        t.setTimeScale(1);
        t.setTimeScale(s);
        EXPECT_EQ(t.timeScale(), 0.0f) << s;
    }
    t.setTimeScale(3);
    EXPECT_EQ(t.timeScale(), 3.0f);
}

// The frame is counted even when its duration is rejected. Time stands still and no fixed step
// falls due, so a bad clock reading cannot move the game backwards or spread NaN.
TEST(Time, BadFrameDurationsCountAsZero) {
    engine::Time t;
    t.beginFrame(-1);
    t.beginFrame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t.time(), 0.0);
    EXPECT_EQ(t.fixedStepsDue(), 0);
    EXPECT_EQ(t.frameCount(), 2u);
}

// A small game whose outcome depends on input, time and random numbers.
class TmRecorder : public engine::Behaviour {
    CARSIM_COMPONENT(TmRecorder, engine::Behaviour)

public:
    // Must be set before the first frame, since note uses it without a check.
    std::vector<std::string>* out = nullptr;
    float speed = 0;
    void Update() override {
        auto& in = engine().input();
        speed += in.GetAxis("Horizontal") * engine().time().deltaTime();
        if (in.GetKeyDown(engine::KeyCode::Space)) StartCoroutine(Burst());
        note("U " + std::to_string(speed));
    }
    // Draws from the same generator as the coroutine below. One fixed step more or less would
    // shift the numbers that follow, so the log is sensitive to step counts too.
    void FixedUpdate() override { note("F " + std::to_string(engine().random().Range(0, 1000))); }
    engine::Routine Burst() {
        note("burst");
        co_await engine::WaitForSeconds{0.25f};
        note("burst end " + std::to_string(engine().random().Range(0.0f, 1.0f)));
    }

private:
    void note(const std::string& s) {
        out->push_back(std::to_string(engine().time().frameCount()) + " " + std::to_string(engine().time().time()) +
                       " " + s);
    }
};
CARSIM_REGISTER(TmRecorder)

std::vector<std::string> playRun() {
    engine::EngineOptions o;
    o.seed = 42;
    engine::Engine e(o);
    std::vector<std::string> out;
    SceneBuilder b(e);
    auto* go = b.root(object<TmRecorder>("R"));
    // Set before the object joins the scene, and so before any callback can write a line.
    go->GetComponent<TmRecorder>()->out = &out;
    b.adopt();
    // The script: right arrow held from pass 10 up to 40, space tapped at passes 7, 57, 107 and
    // 157, and quarter speed from pass 120. Each event is queued just before the frame that should
    // see it.
    for (int f = 0; f < 200; ++f) {
        if (f == 10) e.input().queueKey(engine::KeyCode::RightArrow, true);
        if (f == 40) e.input().queueKey(engine::KeyCode::RightArrow, false);
        if (f % 50 == 7) e.input().queueKey(engine::KeyCode::Space, true);
        if (f % 50 == 8) e.input().queueKey(engine::KeyCode::Space, false);
        if (f == 120) e.time().setTimeScale(0.25f);
        e.frame();
    }
    return out;
}

TEST(Time, SameInputGivesTheSameRun) {
    auto a = playRun();
    auto b = playRun();
    // Keeps two empty logs from passing as equal. 200 updates, about 100 fixed steps in the 2 s at
    // full speed and about 16 in the slow part come to more than 300 lines.
    ASSERT_GT(a.size(), 300u);
    EXPECT_EQ(a, b);
}

}  // namespace timetest
