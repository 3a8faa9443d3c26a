/*
 * Runs the splash in a small scene built from text and checks the bar, the text, the log and the
 * moment of the switch. SplashRun sets up the engine with a chosen load time and the name of the
 * next scene, then hands out the splash component, which belongs to the splash scene. Tests that
 * follow the switch therefore collect the text frame by frame through runToSwitch instead of
 * reading it afterwards. The number formatting tests at the end call their functions directly and
 * need no engine.
 */
#include "flow/Splash.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "flow/flow_test_scenes.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/ui/widgets.h"

namespace {

using carsim::Splash;

// NEXT is replaced with the scene to load before the text is parsed. The slider and the text are
// found by their paths below Canvas, so renaming an object means changing its path too.
constexpr const char* kSplashObjects = R"({"name": "Canvas", "children": [
    {"name": "Slider", "components": [{"type": "Slider"}]},
    {"name": "Text", "components": [{"type": "Text", "text": ""}]}]},
  {"name": "Splash", "components": [{"type": "Splash", "LoadingSceneName": "NEXT",
     "LoadingSlider": "Canvas/Slider", "LoadingText": "Canvas/Text"}]})";

// A splash scene that loads `next`; loads of this data take `loadSeconds` to reach 0.9.
struct SplashRun {
    // Declared before the engine, which is built from its options, so that it is also destroyed
    // after it.
    enginetest::ScratchData data;
    std::unique_ptr<engine::Engine> e;
    Splash* splash = nullptr;

    explicit SplashRun(double loadSeconds, const std::string& next = "MainMenu") {
        // Only MainMenu gets scene data here; any other name passed as `next` stands for a scene
        // that can't be found.
        data.scene("MainMenu", flowtest::markerScene("MainMenu"));
        engine::EngineOptions o = data.options();
        o.sceneLoadSeconds = loadSeconds;
        e = std::make_unique<engine::Engine>(o);
        std::string objects = kSplashObjects;
        // The 4 is the length of NEXT; the name put in its place may be longer or shorter.
        objects.replace(objects.find("NEXT"), 4, next);
        auto* scene = flowtest::adoptText(*e, "Splash", flowtest::sceneText("Splash", {objects}));
        if (scene) splash = scene->find("Splash")->GetComponent<Splash>();
    }
    std::string scene() const { return e->scenes().activeScene()->name(); }
    std::string text() const { return splash->LoadingText->text; }
    // Leaves out warnings and errors, so that tests can compare the informational lines exactly.
    std::vector<std::string> infoLines() const {
        std::vector<std::string> out;
        for (const auto& l : e->log().lines())
            if (l.level == engine::LogLevel::Info) out.push_back(l.text);
        return out;
    }
    // Runs until the scene changes (or `limit` seconds); the text the bar
    // showed on the last splash frame and the time of the switch.
    std::pair<std::string, double> runToSwitch(double limit = 30) {
        // The text is copied before each frame, because the frame that switches takes the splash
        // off the stage. The limit ends the loop if the switch never comes, and the caller's check
        // of the scene then fails.
        std::string last;
        while (scene() == "Splash" && e->time().unscaledTime() < limit) {
            last = text();
            e->runFrames(1);
        }
        return {last, e->time().unscaledTime()};
    }
};

TEST(Splash, KeepsThePhoneAwakeAndLogsTheStartingProgress) {
    SplashRun run(0.5);
    ASSERT_NE(run.splash, nullptr);
    run.e->runFrames(1);
    EXPECT_EQ(run.e->screen().sleepTimeout, engine::Screen::kNeverSleep);
    EXPECT_TRUE(run.infoLines().empty());  // the load begins one frame later
    run.e->runFrames(1);
    EXPECT_EQ(run.infoLines(), std::vector<std::string>{"Pro :0"});
    // Sixty more frames must add no second line: the progress is logged once, not on every step.
    run.e->runFrames(60);
    EXPECT_EQ(run.infoLines(), std::vector<std::string>{"Pro :0"});
}

TEST(Splash, TextShowsTheBarInWholePerCent) {
    SplashRun run(0.5);
    // The first frame starts the splash and the second makes the first step, so 299 more bring it
    // to 300 steps: 300/600 is 0.5, shown as 50%.
    run.e->runFrames(2 + 299);  // 300 steps of 1/600
    EXPECT_EQ(run.text(), "<size=14>50%</size>");
    EXPECT_NEAR(run.splash->LoadingSlider->value(), 0.5f, 1e-4f);
}

// At 60 frames a second the upper bounds leave about four frames after the bar or the load is
// done: 0.06 s is 3.6 frames. The lower bound catches a switch that comes too early.
struct LoadCase {
    double loadSeconds;  // until the background load reaches 0.9
    double earliest, latest;  // the switch, in seconds since launch
};

// Lets googletest print the case readably. It has to stand in the same namespace as the type to be
// found.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << "load " << c.loadSeconds << " s"; }

class SplashTiming : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SplashTiming, SwitchesWhenTheBarIsFullAndTheLoadReadyWhicheverComesLast) {
    SplashRun run(GetParam().loadSeconds);
    auto [lastText, at] = run.runToSwitch();
    EXPECT_EQ(run.scene(), "MainMenu");
    EXPECT_EQ(lastText, "<size=14>100%</size>");
    EXPECT_GE(at, GetParam().earliest);
    EXPECT_LE(at, GetParam().latest);
}

// The bar takes ten seconds from the frame after the splash starts; a load
// done sooner waits for it, a slower one switches on the frame after it is ready.
INSTANTIATE_TEST_SUITE_P(Splash, SplashTiming,
                         ::testing::Values(LoadCase{0.0, 10.0, 10.06}, LoadCase{0.5, 10.0, 10.06},
                                           LoadCase{9.9, 10.0, 10.06}, LoadCase{12.0, 12.0, 12.07},
                                           LoadCase{15.0, 15.0, 15.07}));

// At 12 s the bar has been full for about two seconds and the load still needs three. The value
// must be exactly 1, so the bar may not run on past its end.
TEST(Splash, SlowLoadShowsAHundredPerCentWhileItWaits) {
    SplashRun run(15.0);
    run.e->runFor(12.0);
    EXPECT_EQ(run.scene(), "Splash");
    EXPECT_EQ(run.text(), "<size=14>100%</size>");
    EXPECT_EQ(run.splash->LoadingSlider->value(), 1.0f);
}

// Twelve seconds is past the ten the bar needs, so a full bar alone doesn't cause a switch.
TEST(Splash, UnknownNextSceneLeavesTheSplashUpWithAnError) {
    SplashRun run(0.5, "Nowhere");
    run.e->runFor(12.0);
    EXPECT_EQ(run.scene(), "Splash");
    EXPECT_TRUE(enginetest::loggedErrorContaining(*run.e, "Nowhere"));
}

struct WholeCase {
    double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const WholeCase& c) { return os << c.value; }

class SplashWholeNumber : public ::testing::TestWithParam<WholeCase> {};

TEST_P(SplashWholeNumber, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(carsim::wholeNumberText(GetParam().value), GetParam().text);
}

// 12.5 gives 13, where rounding halves to even would give 12, and -2.5 gives -3. -0.2 must come
// out as "0", without a minus sign.
INSTANTIATE_TEST_SUITE_P(Splash, SplashWholeNumber,
                         ::testing::Values(WholeCase{0, "0"}, WholeCase{0.4, "0"}, WholeCase{0.5, "1"},
                                           WholeCase{12.5, "13"}, WholeCase{99.49, "99"}, WholeCase{99.5, "100"},
                                           WholeCase{100, "100"}, WholeCase{-0.2, "0"}, WholeCase{-2.5, "-3"}));

struct DefaultCase {
    float value;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const DefaultCase& c) { return os << c.value; }

class SplashDefaultNumber : public ::testing::TestWithParam<DefaultCase> {};

// The text needs just enough digits to give the same float again: 0.9f is stored as roughly
// 0.89999998 but reads "0.9". Small values use a capital E and an exponent of two digits, as in
// 1E-05.
TEST_P(SplashDefaultNumber, ShortestTextThatReadsBack) {
    EXPECT_EQ(carsim::defaultNumberText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Splash, SplashDefaultNumber,
                         ::testing::Values(DefaultCase{0.0f, "0"}, DefaultCase{0.9f, "0.9"}, DefaultCase{1.0f, "1"},
                                           DefaultCase{0.45f, "0.45"}, DefaultCase{1e-5f, "1E-05"}));

}  // namespace
