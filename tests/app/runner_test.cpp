/*
 * Runs scenario scripts, given as text, against small scenes held in strings, and compares the
 * outcome's status and exact message with what each case expects. The scene JSON is parsed and
 * adopted into a fresh engine, the script is parsed, and a ScenarioRunner executes it in that
 * scene. The probe declared at the top is the bridge: buttons and script steps call its
 * operations, and its fields hold the effects for later steps to read. Plain scripts are rows of a
 * table, while tests that need the engine or the runner itself are written out. The RunnerStart
 * tests instead write scene files to a temporary directory, because they check how a run picks its
 * first scene.
 */
#include "app/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/probe.h"
#include "core/GameManifest.h"
#include "platform/engine/scene_loader.h"

namespace carsim::test {

// Scene JSON ("type": "ScenarioProbe") and scripts (ScenarioProbe.count) both refer to the class
// by this name.
CARSIM_REGISTER(ScenarioProbe)

void ScenarioProbe::declare(engine::Class<ScenarioProbe>& c) {
    // These strings are what scripts and scene JSON write, so a new member of the probe needs a
    // line here before a step can use it. The argument kinds come from the method signatures:
    // SetMode takes a ProbeMode, so "Busy" in a script is read as an enum value, while Place takes
    // an object and then an int.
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
        .field("held", &ScenarioProbe::held)
        .field("pressed", &ScenarioProbe::pressed)
        .field("dragged", &ScenarioProbe::dragged)
        .field("pointer", &ScenarioProbe::pointer)
        .op("Bump", &ScenarioProbe::Bump)
        .op("SetCount", &ScenarioProbe::SetCount)
        .op("SetName", &ScenarioProbe::SetName)
        .op("SetOn", &ScenarioProbe::SetOn)
        .op("SetSpeed", &ScenarioProbe::SetSpeed)
        .op("SetMode", &ScenarioProbe::SetMode)
        .op("Show", &ScenarioProbe::Show)
        .op("Hide", &ScenarioProbe::Hide)
        .op("Say", &ScenarioProbe::Say)
        .op("Request", &ScenarioProbe::Request)
        .op("Pause", &ScenarioProbe::Pause)
        .op("Throw", &ScenarioProbe::Throw)
        .op("Place", &ScenarioProbe::Place)
        .op("Press", &ScenarioProbe::Press)
        .op("Release", &ScenarioProbe::Release)
        .op("Toast", &ScenarioProbe::Toast)
        .op("Open", &ScenarioProbe::Open)
        .op("Quit", &ScenarioProbe::Quit);
}

}  // namespace carsim::test

namespace carsim::app {
namespace {

using Status = RunOutcome::Status;

// Many expected messages depend on this layout. Go is bound to Bump, so pressing it by path and
// again as items[0] leaves count at 2. Locked is items[1] and not interactable, Hidden is
// inactive, and Panel starts inactive until a script shows it. There is no Slider, which the case
// about a class with no live component needs.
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

// A scene of what a player sees and hears, for the steps that read it.
constexpr const char* kWorld = R"({"objects": [
  {"name": "Twins", "children": [
    {"name": "Twin", "components": [{"type": "Text", "text": "first"}]},
    {"name": "Twin", "active": false, "components": [{"type": "Text", "text": "second"}]}]},
  {"name": "Bays", "children": [
    {"name": "Bay0", "active": false, "children": [{"name": "Spot"}]},
    {"name": "Bay1", "children": [{"name": "Spot", "position": [5, 0, 2]}]}]},
  {"name": "Car", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "AudioSource", "clip": "Engine"},
                  {"type": "Animator"}]},
  {"name": "Canvas", "children": [
    {"name": "Volume", "components": [{"type": "Slider",
      "onValueChanged": [{"target": "Probe", "component": "ScenarioProbe", "op": "Bump"}]}]}]},
  {"name": "Probe", "components": [{"type": "ScenarioProbe", "target": "Car",
    "items": ["Bays/Bay0", "Bays/Bay1"]}]}
]})";

// Runs `script` in a scene built in code from `sceneJson` as a gameplay
// scene, with `runner` if one is given.
RunOutcome runIn(const char* sceneJson, const std::string& script, engine::Engine& e, ScenarioRunner* runner = nullptr) {
    // The clip goes in before the parse because the AudioSource in kWorld names it; kScene has no
    // use for it.
    e.assets().addClip("Engine", 10);
    std::vector<std::string> loadErrors;
    // "Gameplay" is the scene name that messages and "expect scene" report, so renaming it here
    // breaks the expected texts.
    auto scene = engine::SceneLoader(e).parse("Gameplay", sceneJson, "test.json", loadErrors);
    // The streamed part is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.front();
    // The scene is adopted without running a frame, so scripts start with the frame count and the
    // probe's ticks at 0. The local pointer is moved from and must not be used after this.
    e.scenes().adoptNow(std::move(scene));
    std::vector<ParseError> errors;
    // "s.txt" is only a label for messages such as "s.txt:1: expected ..."; no file of that name
    // is read.
    Script s = parseScenario(script, "s.txt", errors);
    EXPECT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
    // The fallback for callers that don't care about the runner. A caller that needs a print
    // callback passes its own, which must be built on the same engine e, since the scene was
    // adopted there.
    ScenarioRunner own(e);
    // Current means the script plays in the scene adopted above instead of loading one, so the
    // scene name stays empty.
    return (runner ? *runner : own).run(s, {RunStart::Mode::Current, ""});
}

RunOutcome runInScene(const std::string& script, engine::Engine& e) { return runIn(kScene, script, e); }
// The runner is optional here because the print test has to attach its callback before the script
// runs.
RunOutcome runInWorld(const std::string& script, engine::Engine& e, ScenarioRunner* runner = nullptr) {
    return runIn(kWorld, script, e, runner);
}

// One row of the table. The members are plain pointers that are kept until the tests run, so they
// have to point at string literals or other static text.
struct Case {
    // Becomes the last part of the test's name, so it must be unique within its suite and made of
    // letters, digits and underscores.
    const char* name;
    const char* script;
    Status status;
    const char* message;  // expected message ("" when passing)
    // Left out in the rows, which then play in kScene; inWorld() overrides it for a whole list.
    const char* scene = kScene;
};

// Works on its own copy of the list and overwrites the scene of every row, including one that a
// row set itself.
std::vector<Case> inWorld(std::vector<Case> cases) {
    for (auto& c : cases) c.scene = kWorld;
    return cases;
}

// GoogleTest finds this by argument lookup and prints the case's name; without it a parameter
// would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The empty fixture lets the Runner and World suites below share one test body.
class Runs : public testing::TestWithParam<Case> {};

// Each row gets an engine of its own, so the scene and field changes of one script don't reach the
// next.
TEST_P(Runs, EndAsExpected) {
    const Case& c = GetParam();
    engine::Engine e;
    RunOutcome r = runIn(c.scene, c.script, e);
    // The message is streamed because a wrong status alone would not tell which step ended the
    // run.
    EXPECT_EQ(r.status, c.status) << r.message;
    // The whole text is compared, including the script line number, so adding a line to a script
    // shifts the "s.txt:N" its row expects.
    EXPECT_EQ(r.message, c.message);
}

// Several rows rest on timing and order. One second is 60 frames, so "frames 3" and "wait 1" give
// ticks 63, and a paused game still counts 60. A key step takes effect in the next frame and
// counts as a press once: f5 reads 0, then 1, then still 1. Log and ad expectations search forward
// from the last match: after lines a and b, expecting "b" uses up both, so "a" is no longer found.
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


// The numbers follow from 60 frames a second. Holding for 0.5 s gives 30 frames. A drag of 0.1 s
// gives one B, six M and one E, and its 300 pixels read as 30 "Mouse X" units. Sliding to 7 is
// clamped to 1 but still runs the operation, so count reaches 2. A position off by 0.5 fails at
// the default 0.01 and passes within 0.6, and rotations of 90 and -270 degrees count as equal. An
// unset pref passes as 0, yet only an unset one passes as absent.
INSTANTIATE_TEST_SUITE_P(
    World, Runs,
    testing::ValuesIn(inWorld({
        Case{"TransformsReadInWorldSpace",
             "expect position Car 1 2 3\nexpect rotation Car 0 90 0\nexpect scale Car 2 2 2\n"
             "expect rotation Car 0 -270 0\nexpect position Bays/Bay1/Spot 5 0 2\n",
             Status::Passed, ""},
        Case{"APositionOffByMoreThanAllowedFails", "expect position Car 1 2 3.5\n", Status::Failed,
             "s.txt:1: expected position Car 1 2 3.5 within 0.01, got 1 2 3"},
        Case{"WithinWidensTheTolerance", "expect position Car 1 2 3.5 within 0.6\n", Status::Passed, ""},
        Case{"ARotationOffFails", "expect rotation Car 0 80 0\n", Status::Failed,
             "s.txt:1: expected rotation Car 0 80 0 within 0.1, got 0 90 0"},
        Case{"VelocityIsTheRigidBodys", "expect velocity Car 0 0 0\nexpect velocity Probe 0 0 0\n", Status::Failed,
             "s.txt:2: expected velocity Probe 0 0 0 within 0.01, got an object without a Rigidbody"},
        Case{"AudioSourcesPlayAndTheListenerPauses",
             "expect playing Car false\ncall AudioSource.Play\nexpect playing Car true\nexpect audiopause false\n",
             Status::Passed, ""},
        Case{"AnimatorParametersReadFalseUntilSet", "expect animator Car GotHit false\nexpect animator Car GotHit true\n",
             Status::Failed, "s.txt:2: expected animator Car GotHit true, got false"},
        Case{"QualityLevel", "expect quality 3\nexpect quality 5\n", Status::Failed, "s.txt:2: expected quality 5, got 3"},
        Case{"ToastsAndLinksAreSearchedForward",
             "call ScenarioProbe.Toast \"Not Enough Cash\"\ncall ScenarioProbe.Open https://example.com/a\n"
             "expect toast \"Not Enough Cash\"\nexpect link https://example.com/a\nexpect toast \"Not Enough Cash\"\n",
             Status::Failed, "s.txt:5: expected toast \"Not Enough Cash\", got no toasts since the last match"},
        Case{"AnIgnoredAdRequestIsNotOneThatWentThrough",
             "call ScenarioProbe.Request \"_ShowBannerAd (ignored)\"\nexpect ad _ShowBannerAd\n", Status::Failed,
             "s.txt:2: expected ad _ShowBannerAd, got _ShowBannerAd (ignored)"},
        Case{"AnIgnoredAdRequestIsExpectedAsSuch",
             "call ScenarioProbe.Request \"_ShowBannerAd (ignored)\"\nexpect ad _ShowBannerAd ignored\n"
             "expect no ad _ShowBannerAd\n",
             Status::Passed, ""},
        Case{"NothingSinceTheMark",
             "call ScenarioProbe.Request _ShowBannerAd\nmark\ncall ScenarioProbe.Request _DestroyBannerAd\n"
             "expect no ad _ShowBannerAd\nexpect no log \"x\"\nexpect no ad _DestroyBannerAd\n",
             Status::Failed, "s.txt:6: expected no ad _DestroyBannerAd since the mark, got _DestroyBannerAd at 0.00s"},
        Case{"AMarkAlsoMovesTheForwardSearch",
             "call ScenarioProbe.Request _ShowBannerAd\nmark\nexpect ad _ShowBannerAd\n", Status::Failed,
             "s.txt:3: expected ad _ShowBannerAd, got no ad requests since the last match"},
        Case{"AnAbsentKeyIsNotAStoredZero",
             "expect pref TotalCash absent\nexpect pref TotalCash 0\npref set TotalCash 0\nexpect pref TotalCash 0\n"
             "expect pref TotalCash absent\n",
             Status::Failed, "s.txt:5: expected pref TotalCash absent, got 0"},
        Case{"CallTakesSeveralArguments", "call ScenarioProbe.Place Bays/Bay1 7\nexpect field ScenarioProbe.count 7\n"
             "expect field ScenarioProbe.target Bays/Bay1\n", Status::Passed, ""},
        Case{"AnArrayOfObjectsPicksItsActiveOne",
             "expect field ScenarioProbe.items[active] Bays/Bay1\nexpect position ScenarioProbe.items[active]/Spot 5 0 2\n"
             "call ScenarioProbe.Place ScenarioProbe.items[active]/Spot 1\nexpect field ScenarioProbe.target Bays/Bay1/Spot\n",
             Status::Passed, ""},
        Case{"TheFirstActiveElementIsPicked", "call ScenarioProbe.Show Bays/Bay0\n"
             "expect field ScenarioProbe.items[active] Bays/Bay0\n",
             Status::Passed, ""},
        Case{"NoActiveElementIsAFailure", "call ScenarioProbe.Hide Bays/Bay1\nexpect active ScenarioProbe.items[active] true\n",
             Status::Failed, "s.txt:2: expected ScenarioProbe.items[active] active, got none of the 2 objects of "
             "ScenarioProbe.items is active"},
        Case{"APathBelowAReferenceMustExist", "expect active ScenarioProbe.items[1]/Nope true\n", Status::Failed,
             "s.txt:1: expected ScenarioProbe.items[1]/Nope active, got ScenarioProbe.items[1] refers to 'Bays/Bay1', "
             "which has nothing at 'Nope'"},
        Case{"ASliderMovesAndRunsItsOperations", "slide Canvas/Volume 0.25\nslide Canvas/Volume 7\n"
             "expect field Slider.value 1\nexpect field ScenarioProbe.count 2\n", Status::Passed, ""},
        Case{"AControlIsHeldForItsTime", "hold Probe 0.5\nexpect field ScenarioProbe.held 30\n"
             "expect field ScenarioProbe.pressed false\n", Status::Passed, ""},
        Case{"ADragIsHeldMovedAndReleasedOverFrames",
             "drag 100 300 400 300 0.1\nexpect field ScenarioProbe.pointer BMMMMMME\nexpect field ScenarioProbe.dragged 30\n",
             Status::Passed, ""},
        Case{"PointerStepsQueueForTheNextFrame",
             "pointer down 10 10\nframes 2\npointer move 20 10\nframes 1\npointer up 20 10\nframes 2\n"
             "expect field ScenarioProbe.pointer BSME\n",
             Status::Passed, ""}})),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// This builds its scene by hand instead of through runIn(), because the references have to be
// changed between parsing and adopting.
TEST(Runner, AReferenceIsFollowedToItsObjectNotLookedUpByItsPath) {
    // Two siblings share a name: the reference holds the second, which its
    // path would never find.
    engine::Engine e;
    e.assets().addClip("Engine", 10);
    std::vector<std::string> loadErrors;
    auto scene = engine::SceneLoader(e).parse("Gameplay", kWorld, "world.json", loadErrors);
    // A fatal check, since the next lines dereference the scene.
    ASSERT_NE(scene, nullptr) << loadErrors.front();
    // The second Twin is inactive and says "second", while the path Twins/Twin leads to the first,
    // active one. The two therefore differ in both text and activity, and a lookup by path would
    // show up in either check.
    engine::GameObject* second = scene->find("Twins")->children().at(1).get();
    auto* probe = scene->find("Probe")->GetComponent<test::ScenarioProbe>();
    // Scene JSON names references by path, which can't single out the second Twin, so they are set
    // from code. The assignment to items also drops the two bays the JSON put there, leaving the
    // Twin as items[0].
    probe->label = second->GetComponent<engine::Text>();
    probe->items = {second};
    // Comes after the rewiring, since it takes the scene away from the local pointer.
    e.scenes().adoptNow(std::move(scene));
    std::vector<ParseError> errors;
    Script s = parseScenario(
        "expect text ScenarioProbe.label \"second\"\nexpect field ScenarioProbe.label.text second\n"
        "expect active ScenarioProbe.items[0] false\nexpect text Twins/Twin \"first\"\n",
        "s.txt", errors);
    ASSERT_TRUE(errors.empty());
    RunOutcome r = ScenarioRunner(e).run(s, {RunStart::Mode::Current, ""});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
}

TEST(Runner, PrintShowsValuesAndObjects) {
    engine::Engine e;
    ScenarioRunner runner(e);
    std::vector<std::string> printed;
    // A print step may hand over several lines, so they are appended to one flat list and the
    // checks below index across steps. The list is captured by reference and has to outlive the
    // run.
    runner.onPrint([&](const Step&, const std::vector<std::string>& lines) {
        printed.insert(printed.end(), lines.begin(), lines.end());
    });
    RunOutcome r = runInWorld("print field ScenarioProbe.items\nprint position Car\nprint pref TotalCash\n"
                              "print scene\nprint Bays/Bay1\n", e, &runner);
    ASSERT_EQ(r.status, Status::Passed) << r.message;
    // Guards the indexing below. The first four steps give one line each and the object gives at
    // least two, its heading and its Transform, which makes 6.
    ASSERT_GE(printed.size(), 6u);
    EXPECT_EQ(printed[0], "field ScenarioProbe.items = [\"Bays/Bay0\", \"Bays/Bay1\"]");
    EXPECT_EQ(printed[1], "position Car = 1 2 3");
    // Printing tells an unset key apart from a stored 0, which "expect pref TotalCash 0" does not.
    EXPECT_EQ(printed[2], "pref TotalCash = absent");
    EXPECT_EQ(printed[3], "scene = \"Gameplay\"");
    EXPECT_EQ(printed[4], "Bays/Bay1  (active)");
    EXPECT_EQ(printed[5], "  Transform  position (0, 0, 0)  rotation (0, 0, 0)  scale (1, 1, 1)");
}

// Quitting doesn't cut the script off at once: steps that need no frame still run, and the run
// ends at the first one that would need a frame.
TEST(Runner, QuitEndsTheRunBeforeTheNextFrame) {
    engine::Engine e;
    // Traced: Quit runs, the scene check passes, and "wait 1" would need a frame, so it and the
    // last line are left. The last line expects Garage, which would fail in this scene if it were
    // reached.
    RunOutcome r = runInWorld("call ScenarioProbe.Quit\nexpect scene Gameplay\nwait 1\nexpect scene Garage\n", e);
    // A run ended by Quit still passes if its checks so far did, so the quit flag is what tells
    // the two endings apart.
    EXPECT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(r.steps, 2u);
    EXPECT_EQ(r.notRun, 2u);
    // Only the expectation counts as a check, though the Quit call counts as a step.
    EXPECT_EQ(r.checks, 1u);
    EXPECT_EQ(e.time().frameCount(), 0u);
}

// Only parses, so "press A" is accepted although no scene has such an object.
TEST(Runner, EveryStepTypeStatesItsRole) {
    std::vector<ParseError> errors;
    Script s = parseScenario("mark\nwait 1\npress A\nexpect scene Splash\nexpect no ad\nprint scene\n", "s.txt", errors);
    ASSERT_TRUE(errors.empty()) << errors.front().message;
    std::vector<Role> roles;
    for (const auto& st : s.steps) roles.push_back(roleOf(st.action));
    // The roles are compared in script order, so a line added to the script needs its role at the
    // same place in this list.
    EXPECT_EQ(roles, (std::vector<Role>{Role::Control, Role::Time, Role::Action, Role::Expectation, Role::Expectation,
                                        Role::Report}));
}

TEST(Runner, PanelChangesAndStoreWritesReachTheTimeline) {
    engine::Engine e;
    // Called before the run so that the pref set by the script's second line is already noted on
    // the timeline.
    notePrefWrites(e);
    RunOutcome r = runInScene("call ScenarioProbe.Show Canvas/Panel\npref set TotalCash 3\n", e);
    ASSERT_EQ(r.status, Status::Passed) << r.message;
    std::vector<std::string> seen;
    // Scene events are left out, so the list holds just what the two steps caused; an event of
    // another kind would make the comparison fail.
    for (const auto& ev : e.timeline().events())
        if (ev.kind != engine::TimelineEvent::Kind::Scene) seen.push_back(std::string(engine::kindName(ev.kind)) + " " + ev.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"panel Canvas/Panel shown", "pref TotalCash = 3"}));
}

// A data directory of scenes that hold only a probe.
class RunnerStart : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests apart when several run at once, so one
        // test's TearDown can't delete another's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("carsim-runner-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Needed before the writes, because an ofstream doesn't create missing directories.
        std::filesystem::create_directories(dir_ / "scenes");
        // Garage is deliberately absent from this list, since a test below needs a scene that does
        // not load. Each stream is a temporary, so its file is closed and complete before an
        // engine reads it.
        for (const char* name : {"Splash", "MainMenu"})
            std::ofstream(dir_ / "scenes" / (std::string(name) + ".json"))
                << R"({"scene": ")" << name << R"(", "objects": [{"name": "P", "components": [{"type": "ScenarioProbe"}]}]})";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Unlike runIn(), this adopts no scene: the runner has to find the first one itself from
    // start, the script and the files in dir_.
    RunOutcome run(const std::string& text, RunStart start) {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = dir_;
        // The options are read at construction, so they have to be filled in before this line.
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

// A start in a scene skips everything up to and including that scene's marker. The first line
// would fail in MainMenu, and the single step counted shows that it was not run.
TEST_F(RunnerStart, ASceneStartBeginsAfterItsMarker) {
    RunOutcome r = run("expect scene Splash\nat MainMenu\nexpect scene MainMenu\n", {RunStart::Mode::Scene, "MainMenu"});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_EQ(r.steps, 1u);
}

// With no marker to skip to, both lines run, hence 2 steps.
TEST_F(RunnerStart, ASceneWithoutMarkerRunsTheWholeScript) {
    RunOutcome r = run("expect scene MainMenu\nframes 1\n", {RunStart::Mode::Scene, "MainMenu"});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
    EXPECT_EQ(r.steps, 2u);
}

// The start is a plain launch here as well; the scene comes from the script's own "start" line.
TEST_F(RunnerStart, TheScriptsStartSceneReplacesTheSplash) {
    RunOutcome r = run("start MainMenu\nexpect scene MainMenu\n", {});
    EXPECT_EQ(r.status, Status::Passed) << r.message;
}

TEST_F(RunnerStart, ASceneThatDoesNotLoadIsAnError) {
    RunOutcome r = run("frames 1\n", {RunStart::Mode::Scene, "Garage"});
    EXPECT_EQ(r.status, Status::Error);
    // A run that could not start is an Error, kept apart from a Failed expectation, and maps to
    // exit code 2.
    EXPECT_EQ(exitCode(r), 2);
    EXPECT_NE(r.message.find("scene 'Garage' does not load"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace carsim::app
