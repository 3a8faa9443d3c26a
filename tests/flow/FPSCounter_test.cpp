// The frame-rate label counts frames per half second of real time.
#include "flow/FPSCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"

namespace carsim_test {
namespace {

using carsim::FPSCounter;
namespace keys = carsim::keys;

struct Label {
    engine::Engine e;
    engine::Text* text = nullptr;
    FPSCounter* counter = nullptr;

    explicit Label(double frameStep = 1.0 / 60.0, bool withText = true) : e(options(frameStep)) {
        auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
        auto go = std::make_unique<engine::GameObject>("FPS");
        if (withText) text = go->AddComponent<engine::Text>();
        counter = go->AddComponent<FPSCounter>();
        scene->addRoot(std::move(go));
        e.scenes().adoptNow(std::move(scene));
    }
    static engine::EngineOptions options(double step) {
        engine::EngineOptions o;
        o.frameStep = step;
        return o;
    }

    // Runs `frames` frames; for each reading the label shows, its text and the
    // frames run with the label shown since the previous reading. The label
    // is blanked after each reading so that equal readings are seen too.
    struct Reading {
        std::string text;
        int frames;
    };
    std::vector<Reading> run(int frames) {
        std::vector<Reading> out;
        text->text.clear();
        int since = 0;
        for (int i = 0; i < frames; ++i) {
            e.frame();
            if (text->enabled()) ++since;
            if (!text->text.empty()) {
                out.push_back({text->text, since});
                text->text.clear();
                since = 0;
            }
        }
        return out;
    }
};

struct RateCase {
    double step;
    int nominal;  // frames per second of the clock
};

class FPSCounterRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FPSCounterRate, ShowsTwiceTheFramesOfEachHalfSecondTwiceASecond) {
    Label l(GetParam().step);
    l.e.prefs().SetInt(keys::ShowFPS, 1);
    auto readings = l.run(static_cast<int>(2.0 / GetParam().step) + 1);
    ASSERT_EQ(readings.size(), 4u);  // two seconds, a reading each half second
    for (const auto& r : readings) {
        EXPECT_EQ(r.text, std::to_string(2 * r.frames) + " FPS");
        // The period's both ends count, so a reading may hold two frames more.
        EXPECT_NEAR(2 * r.frames, GetParam().nominal, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(FPSCounter, FPSCounterRate,
                         ::testing::Values(RateCase{1.0 / 60.0, 60}, RateCase{1.0 / 30.0, 30}, RateCase{0.05, 20}));

TEST(FPSCounter, CountsOnTheRealTimeClockWhileTheGameIsPaused) {
    Label l;
    l.e.prefs().SetInt(keys::ShowFPS, 1);
    l.e.time().setTimeScale(0);
    auto readings = l.run(61);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings.back().text, std::to_string(2 * readings.back().frames) + " FPS");
}

TEST(FPSCounter, HiddenUnlessTheStoredSettingIsOne) {
    for (int stored : {0, 2, -1}) {
        Label l;
        l.text->text = "label";
        l.e.prefs().SetInt(keys::ShowFPS, stored);
        l.e.runFrames(60);
        EXPECT_FALSE(l.text->enabled()) << stored;
        EXPECT_EQ(l.text->text, "label") << stored;
        EXPECT_EQ(l.counter->m_FpsAccumulator, 0) << stored;
    }
}

TEST(FPSCounter, ShownAgainItMeasuresAFreshPeriodInsteadOfCatchingUp) {
    Label l;
    l.e.runFrames(600);  // ten seconds hidden
    ASSERT_FALSE(l.text->enabled());
    l.e.prefs().SetInt(keys::ShowFPS, 1);
    auto readings = l.run(40);
    ASSERT_TRUE(l.text->enabled());
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_NEAR(std::stoi(readings[0].text), 60, 2);
}

TEST(FPSCounter, SwitchingOffHidesTheLabelAndKeepsTheLastReading) {
    Label l;
    l.e.prefs().SetInt(keys::ShowFPS, 1);
    l.e.runFrames(40);
    std::string shown = l.text->text;
    ASSERT_NE(shown, "");
    l.e.prefs().SetInt(keys::ShowFPS, 0);
    l.e.runFrames(60);
    EXPECT_FALSE(l.text->enabled());
    EXPECT_EQ(l.text->text, shown);
}

TEST(FPSCounter, WithoutALabelItLogsOnceAndDoesNothing) {
    Label l(1.0 / 60.0, /*withText=*/false);
    l.e.prefs().SetInt(keys::ShowFPS, 1);
    l.e.runFrames(60);
    int lines = 0;
    for (const auto& line : l.e.log().lines()) lines += line.text.find("FPSCounter") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(l.counter->m_FpsAccumulator, 0);
}

}  // namespace
}  // namespace carsim_test
