#include "app/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/probe.h"
#include "core/GameManifest.h"
#include "platform/culture/wall_clock.h"
#include "platform/engine/scene_loader.h"

namespace carsim::test {

CARSIM_REGISTER(ScenarioProbe)

void ScenarioProbe::declare(engine::Class<ScenarioProbe>& c) {
    c.field("count", &ScenarioProbe::count)
        .field("ticks", &ScenarioProbe::ticks)
        .field("f5", &ScenarioProbe::f5)
        .field("speed", &ScenarioProbe::speed)
        .field("on", &ScenarioProbe::on)
        .field("name", &ScenarioProbe::name)
        .field("mode", &ScenarioProbe::mode)
        .field("target", &ScenarioProbe::target)
        .field("label", &ScenarioProbe::label)
        .field("items", &ScenarioProbe::items)
        .op("Bump", &ScenarioProbe::Bump)
        .op("SetCount", &ScenarioProbe::SetCount)
        .op("SetName", &ScenarioProbe::SetName)
        .op("SetOn", &ScenarioProbe::SetOn)
        .op("SetSpeed", &ScenarioProbe::SetSpeed)
        .op("SetMode", &ScenarioProbe::SetMode)
        .op("Show", &ScenarioProbe::Show)
        .op("Say", &ScenarioProbe::Say)
        .op("Request", &ScenarioProbe::Request)
        .op("Pause", &ScenarioProbe::Pause)
        .op("Throw", &ScenarioProbe::Throw);
}

}  // namespace carsim::test

namespace carsim::app {
namespace {

using Status = RunOutcome::Status;

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "Panel", "active": false, "panel": true, "children": [
      {"name": "Label", "components": [{"type": "Text", "text": "hello"}]}]},
    {"name": "Go", "components": [{"type": "Button",
      "onClick": [{"target": "Probe", "component": "ScenarioProbe", "op": "Bump"}]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Button"}]}]},
  {"name": "Probe", "components": [{"type": "ScenarioProbe", "speed": 0.1, "name": "probe",
    "target": "Canvas/Panel", "label": "Canvas/Panel/Label", "items": ["Canvas/Go", "Canvas/Locked"]}]}
]})";

// Runs `script` in the test scene, built in code as a gameplay scene.
RunOutcome runInScene(const std::string& script, engine::Engine& e) {
    std::vector<std::string> loadErrors;
    auto scene = engine::SceneLoader(e).parse("Gameplay", kScene, "test.json", loadErrors);
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.front();
    e.scenes().adoptNow(std::move(scene));
    std::vector<ParseError> errors;
    Script s = parseScenario(script, "s.txt", errors);
    EXPECT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
    ScenarioRunner runner(e);
    return runner.run(s, {RunStart::Mode::Current, ""});
}

RunOutcome runInScene(const std::string& script) {
    engine::Engine e;
    return runInScene(script, e);
}

struct Case {
    const char* name;
    const char* script;
    Status status;
    const char* message;  // expected message ("" when passing)
};

class Runs : public testing::TestWithParam<Case> {};

TEST_P(Runs, EndAsExpected) {
    const Case& c = GetParam();
    RunOutcome r = runInScene(c.script);
    EXPECT_EQ(r.status, c.status) << r.message;
    EXPECT_EQ(r.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Runner, Runs,
    testing::Values(
        Case{"PressRunsTheBoundOperations", "press Canvas/Go\npress ScenarioProbe.items[0]\nexpect field ScenarioProbe.count 2\n",
             Status::Passed, ""},
        Case{"PressingAnInactiveButtonFails", "press Canvas/Hidden\n", Status::Failed,
             "s.txt:1: expected an active button at Canvas/Hidden, got an inactive one"},
        Case{"PressingALockedButtonFails", "frames 1\npress ScenarioProbe.items[1]\n", Status::Failed,
             "s.txt:2: expected an interactable button at ScenarioProbe.items[1], got one that is not interactable"},
        Case{"PressingAMissingObjectFails", "press Canvas/Nope\n", Status::Failed,
             "s.txt:1: expected a button to press at Canvas/Nope, got no object at 'Canvas/Nope' in Gameplay"},
        Case{"PressingAnObjectWithoutButtonFails", "press Probe\n", Status::Failed,
             "s.txt:1: expected a button to press at Probe, got an object without a Button"},
        Case{"CallPassesEachArgumentKind",
             "call ScenarioProbe.SetCount 7\ncall ScenarioProbe.SetName \"a b\"\ncall ScenarioProbe.SetOn true\n"
             "call ScenarioProbe.SetSpeed 2.5\ncall ScenarioProbe.SetMode Busy\n"
             "expect field ScenarioProbe.count 7\nexpect field ScenarioProbe.name \"a b\"\n"
             "expect field ScenarioProbe.on true\nexpect field ScenarioProbe.speed 2.5\n"
             "expect field ScenarioProbe.mode Busy\n",
             Status::Passed, ""},
        Case{"ObjectArgumentsResolveByPathOrField",
             "expect active ScenarioProbe.target false\ncall ScenarioProbe.Show ScenarioProbe.target\n"
             "expect active Canvas/Panel true\nexpect text ScenarioProbe.label \"hello\"\n",
             Status::Passed, ""},
        Case{"AThrowingOperationIsLoggedAndTheRunGoesOn", "call ScenarioProbe.Throw\ncall ScenarioProbe.Bump\n"
             "expect field ScenarioProbe.count 1\n", Status::Passed, ""},
        Case{"FieldsCompareAsWritten",
             "expect field ScenarioProbe.speed 0.1\nexpect field ScenarioProbe.target Canvas/Panel\n"
             "expect field ScenarioProbe.items[1] Canvas/Locked\nexpect field ScenarioProbe.label Canvas/Panel/Label\n"
             "expect field ScenarioProbe.name probe\n",
             Status::Passed, ""},
        Case{"FieldsReadThroughAComponentReference",
             "expect field ScenarioProbe.label.text hello\nexpect field ScenarioProbe.label.enabled true\n",
             Status::Passed, ""},
        Case{"AWrongFieldValueFails", "expect field ScenarioProbe.name \"other\"\n", Status::Failed,
             "s.txt:1: expected ScenarioProbe.name = \"other\", got \"probe\""},
        Case{"AnIndexPastTheEndFails", "expect field ScenarioProbe.items[5] x\n", Status::Failed,
             "s.txt:1: expected ScenarioProbe.items[5] = x, got ScenarioProbe.items has 2 elements"},
        Case{"AClassWithNoLiveComponentFails", "expect field Slider.value 0\n", Status::Failed,
             "s.txt:1: expected Slider.value = 0, got no live Slider"},
        Case{"WrongTextFails", "expect text Canvas/Panel/Label \"bye\"\n", Status::Failed,
             "s.txt:1: expected text \"bye\" on Canvas/Panel/Label, got \"hello\""},
        Case{"WrongActivityFails", "expect active Canvas/Panel true\n", Status::Failed,
             "s.txt:1: expected Canvas/Panel active, got inactive"},
        Case{"FramesRunTheUpdates", "frames 3\nexpect field ScenarioProbe.ticks 3\nwait 1\nexpect field ScenarioProbe.ticks 63\n",
             Status::Passed, ""},
        Case{"KeysTakeEffectInTheNextFrame", "key F5 down\nexpect field ScenarioProbe.f5 0\nframes 1\n"
             "expect field ScenarioProbe.f5 1\nframes 1\nexpect field ScenarioProbe.f5 1\n", Status::Passed, ""},
        Case{"PrefsAreSetAndChecked", "pref set TotalCash 5\npref set Name \"x\"\nexpect pref TotalCash 5\n"
             "expect pref Name \"x\"\npref delete TotalCash\nexpect pref TotalCash 5\n", Status::Failed,
             "s.txt:6: expected pref TotalCash = 5, got 0 (not set)"},
        Case{"APausedGameStillLetsTheClockRun", "call ScenarioProbe.Pause\nwait 1\nexpect timescale 0\n"
             "expect field ScenarioProbe.ticks 60\nexpect timescale 1\n", Status::Failed,
             "s.txt:5: expected timescale 1, got 0"},
        Case{"LogLinesAreSearchedForward", "call ScenarioProbe.Say a\ncall ScenarioProbe.Say b\nexpect log \"b\"\nexpect log \"a\"\n",
             Status::Failed, "s.txt:4: expected log \"a\", got no log lines since the last match"},
        Case{"LogLinesMatchInOrder", "call ScenarioProbe.Say a\ncall ScenarioProbe.Say b\nexpect log \"a\"\nexpect log \"b\"\n",
             Status::Passed, ""},
        Case{"AdRequestsAreSearchedForward",
             "call ScenarioProbe.Request _ShowBannerAd\ncall ScenarioProbe.Request _DestroyBannerAd\n"
             "expect ad _DestroyBannerAd\nexpect ad _ShowBannerAd\n",
             Status::Failed, "s.txt:4: expected ad _ShowBannerAd, got no ad requests since the last match"},
        Case{"AnAdRequestMissingListsWhatCame", "call ScenarioProbe.Request _ShowBannerAd\nexpect ad _ShowInterstitialAd\n",
             Status::Failed, "s.txt:2: expected ad _ShowInterstitialAd, got _ShowBannerAd"},
        Case{"TheFirstFailureEndsTheRun", "expect scene MainMenu\ncall ScenarioProbe.Bump\n", Status::Failed,
             "s.txt:1: expected scene MainMenu, got Gameplay"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Runner, PanelChangesAndStoreWritesReachTheTimeline) {
    engine::Engine e;
    notePrefWrites(e);
    RunOutcome r = runInScene("call ScenarioProbe.Show Canvas/Panel\npref set TotalCash 3\n", e);
    ASSERT_EQ(r.status, Status::Passed) << r.message;
    std::vector<std::string> seen;
    for (const auto& ev : e.timeline().events())
        if (ev.kind != engine::TimelineEvent::Kind::Scene) seen.push_back(std::string(engine::kindName(ev.kind)) + " " + ev.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"panel Canvas/Panel shown", "pref TotalCash = 3"}));
}

TEST(Runner, ClockStepsMoveTheWallClockTheGameReads) {
    engine::Engine e;
    RunOutcome r = runInScene("clock set 2025-03-11T09:00:00\nwait 1\nclock advance -1d\n", e);
    ASSERT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_EQ(culture::isoText(std::chrono::floor<std::chrono::seconds>(e.service<culture::WallClock>().now())),
              "2025-03-10T09:00:01");
}

TEST(Runner, ClockStepsNeedAClockThatCanBeMoved) {
    engine::Engine e;
    e.provide<culture::WallClock>(std::make_shared<culture::SystemWallClock>());
    RunOutcome r = runInScene("clock advance 1h\n", e);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message, "s.txt:1: expected a wall clock that can be moved, got the system's");
}

// A data directory of scenes that hold only a probe.
class RunnerStart : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("carsim-runner-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "scenes");
        for (const char* name : {"Splash", "MainMenu"})
            std::ofstream(dir_ / "scenes" / (std::string(name) + ".json"))
                << R"({"scene": ")" << name << R"(", "objects": [{"name": "P", "components": [{"type": "ScenarioProbe"}]}]})";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    RunOutcome run(const std::string& text, RunStart start) {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = dir_;
        engine::Engine e(o);
        std::vector<ParseError> errors;
        Script s = parseScenario(text, "s.txt", errors);
        EXPECT_TRUE(errors.empty());
        return ScenarioRunner(e).run(s, start);
    }

    std::filesystem::path dir_;
};

TEST_F(RunnerStart, LaunchBeginsOnTheSplashAndMarkersAreChecked) {
    RunOutcome r = run("expect scene Splash\nat MainMenu\n", {});
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message, "s.txt:2: expected to be at MainMenu, got Splash");
}

TEST_F(RunnerStart, ASceneStartBeginsAfterItsMarker) {
    RunOutcome r = run("expect scene Splash\nat MainMenu\nexpect scene MainMenu\n", {RunStart::Mode::Scene, "MainMenu"});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_EQ(r.steps, 1u);
}

TEST_F(RunnerStart, ASceneWithoutMarkerRunsTheWholeScript) {
    RunOutcome r = run("expect scene MainMenu\nframes 1\n", {RunStart::Mode::Scene, "MainMenu"});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_EQ(r.steps, 2u);
}

TEST_F(RunnerStart, TheScriptsStartSceneReplacesTheSplash) {
    RunOutcome r = run("start MainMenu\nexpect scene MainMenu\n", {});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
}

TEST_F(RunnerStart, ASceneThatDoesNotLoadIsAnError) {
    RunOutcome r = run("frames 1\n", {RunStart::Mode::Scene, "Garage"});
    EXPECT_EQ(r.status, Status::Error);
    EXPECT_EQ(exitCode(r), 2);
    EXPECT_NE(r.message.find("scene 'Garage' does not load"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace carsim::app
