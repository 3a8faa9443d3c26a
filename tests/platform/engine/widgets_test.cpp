/*
 * Checks the values that sliders and images keep, and the operations that buttons and sliders run
 * on other objects. The value tests work on bare widgets, while the binding tests load a small
 * scene from JSON, click its button and read what happened from a shared log. WgTarget is the
 * receiving end: its operations write a line to that log, throw, or wait a frame first. The
 * fixture clears the log on each load, so a test must load its scene before it clicks and
 * compares. Two more tests expect the loader to refuse bad scene data with exact messages.
 */
#include "platform/engine/ui/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_loader.h"

namespace widgetstest {

enum class WgColour { Red, Green, Blue };

}  // namespace widgetstest

// Scene data writes these names, and their order follows the enumerators: "Blue" arrives as value
// 2, which Paint logs as "Paint 2".
CARSIM_ENUM(widgetstest::WgColour, "Red", "Green", "Blue")

namespace widgetstest {

using enginetest::CallLog;
using enginetest::lines;

// Global because the loader creates the WgTarget from its type name, so a test has no chance to
// hand it a log. It outlives each test, hence the clear in load().
CallLog gLog;

// Offers one operation for each kind of argument a binding can carry in these tests, and three
// special ones: Fail throws, Later is a routine, and Place takes one parameter too many for a
// button.
class WgTarget : public engine::Behaviour {
    CARSIM_COMPONENT(WgTarget, engine::Behaviour)

public:
    static void declare(engine::Class<WgTarget>& c) {
        // The strings are the names that bindings use in their "op" field, so renaming one breaks
        // the JSON in the tests below.
        c.op("Plain", &WgTarget::Plain)
            .op("Level", &WgTarget::Level)
            .op("Name", &WgTarget::Name)
            .op("Volume", &WgTarget::Volume)
            .op("Toggle", &WgTarget::Toggle)
            .op("Paint", &WgTarget::Paint)
            .op("Show", &WgTarget::Show)
            .op("Fail", &WgTarget::Fail)
            .op("Later", &WgTarget::Later)
            .op("Place", &WgTarget::Place);
    }
    void Plain() { gLog.add("Plain"); }
    void Level(int n) { gLog.add("Level " + std::to_string(n)); }
    void Name(std::string s) { gLog.add("Name " + s); }
    // std::to_string writes a float with six decimals, so 0.5 is logged as "Volume 0.500000".
    void Volume(float v) { gLog.add("Volume " + std::to_string(v)); }
    void Toggle(bool b) { gLog.add(std::string("Toggle ") + (b ? "on" : "off")); }
    void Paint(WgColour c) { gLog.add("Paint " + std::to_string(static_cast<int>(c))); }
    void Show(engine::Ref<engine::GameObject> g) { gLog.add("Show " + (g ? g->path() : std::string("null"))); }
    void Fail() { throw std::runtime_error("bound operation failed"); }
    void Place(int n, std::string where) { gLog.add("Place " + std::to_string(n) + " " + where); }
    // Suspends before it logs, so a line in the log proves that the routine was resumed in a later
    // frame and not merely started.
    engine::Routine Later() {
        co_await engine::NextFrame{};
        gLog.add("Later");
    }
};
CARSIM_REGISTER(WgTarget)

struct SliderCase {
    const char* name;
    float lo, hi;
    bool whole;
    float set, expected;
};

class SliderValues : public ::testing::TestWithParam<SliderCase> {};

// The range and the whole-number flag are set before the value, because setValue applies them: in
// 0..10 with whole numbers 3.6 becomes 4 and 12.4 becomes 10.
TEST_P(SliderValues, AreKeptInTheRange) {
    const SliderCase& c = GetParam();
    engine::Slider s;
    s.setRange(c.lo, c.hi);
    s.wholeNumbers = c.whole;
    s.setValue(c.set);
    EXPECT_EQ(s.value(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Widgets, SliderValues,
                         ::testing::Values(SliderCase{"inside", 0, 1, false, 0.25f, 0.25f},
                                           SliderCase{"above", 0, 1, false, 1.7f, 1.0f},
                                           SliderCase{"below", 0, 1, false, -3.0f, 0.0f},
                                           SliderCase{"at the top", 0, 1, false, 1.0f, 1.0f},
                                           SliderCase{"other range", 10, 20, false, 5.0f, 10.0f},
                                           SliderCase{"whole numbers round", 0, 10, true, 3.6f, 4.0f},
                                           SliderCase{"whole numbers clamp", 0, 10, true, 12.4f, 10.0f}));

// Infinity is dropped like NaN and not clamped to the top of the range, so 0.5 survives both
// calls. Narrowing the range to 0..0.25 then pulls the stored value down at once, without another
// setValue.
TEST(Slider, NonFiniteValuesAreIgnoredAndNarrowingTheRangeClamps) {
    engine::Slider s;
    s.setValue(0.5f);
    s.setValue(std::numeric_limits<float>::quiet_NaN());
    s.setValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.value(), 0.5f);
    s.setRange(0, 0.25f);
    EXPECT_EQ(s.value(), 0.25f);
}

struct FillCase {
    float set, expected;
};

class ImageFills : public ::testing::TestWithParam<FillCase> {};

// NaN ends up as 0 here, whereas a slider ignores it and keeps its old value.
TEST_P(ImageFills, StayWithinZeroToOne) {
    engine::Image img;
    img.setFillAmount(GetParam().set);
    EXPECT_EQ(img.fillAmount(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Widgets, ImageFills,
                         ::testing::Values(FillCase{0.3f, 0.3f}, FillCase{1.5f, 1.0f}, FillCase{-0.1f, 0.0f},
                                           FillCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

// The setters clamp such values, but the loader rejects them: it returns no scene and names the
// object and field. Both mistakes are reported in one pass, so loading does not stop at the first.
TEST(Widgets, OutOfRangeValuesInSceneDataAreErrors) {
    engine::Engine e;
    std::vector<std::string> errors;
    auto scene = engine::SceneLoader(e).parse("MainMenu", R"({"objects": [
        {"name": "Fuel", "components": [{"type": "Image", "fillAmount": 1.5}]},
        {"name": "Bar", "components": [{"type": "Slider", "minValue": 2, "maxValue": 1}]}]})", "m.json", errors);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"m.json: Fuel: Image.fillAmount: outside 0..1",
                                                "m.json: Bar: Slider.minValue: greater than maxValue"}));
}

class ButtonTest : public ::testing::Test {
protected:
    // Takes the comma-separated JSON objects of the onClick list. The fatal check is allowed
    // because this function returns void, and it has to come before the scene is moved into the
    // engine. The button pointer is looked up only after that, since Find searches the engine's
    // scenes.
    void load(const std::string& bindings) {
        gLog.clear();
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("MainMenu", R"({"objects": [
            {"name": "Target", "components": [{"type": "WgTarget"}]},
            {"name": "Canvas", "children": [{"name": "Play", "components": [{"type": "Button", "onClick": [)" +
                                                                  bindings + R"(]}]}]}]})",
                                                   "menu.json", errors);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
        e.scenes().adoptNow(std::move(scene));
        button = e.Find("Canvas/Play")->GetComponent<engine::Button>();
    }
    engine::Engine e;
    engine::Button* button = nullptr;
};

// Both parameters must be string literals, as the pieces are joined by the preprocessor's
// neighbouring-literal rule. arg is raw JSON, so a string needs its own quotes: "3" is a number,
// "\"Garage\"" a text.
#define WG_BIND(op, arg) R"({"target": "Target", "component": "WgTarget", "op": ")" op R"(", "arg": )" arg "}"

TEST_F(ButtonTest, RunsItsBoundOperationsInOrderWithTheirArguments) {
    load(WG_BIND("Plain", "null") "," WG_BIND("Level", "3") "," WG_BIND("Name", "\"Garage\"") "," WG_BIND(
        "Volume", "0.5") "," WG_BIND("Toggle", "true") "," WG_BIND("Paint", "\"Blue\"") "," WG_BIND("Show", "\"Canvas\""));
    button->Click();
    EXPECT_EQ(gLog.lines(), lines({"Plain", "Level 3", "Name Garage", "Volume 0.500000", "Toggle on", "Paint 2",
                                   "Show Canvas"}));
}

// Tries three obstacles in turn: not interactable, component disabled, parent inactive. Each is
// lifted before the next, so that every click is stopped by one cause alone. The last click shows
// that the binding worked all along.
TEST_F(ButtonTest, DoesNothingWhenItCannotBePressed) {
    load(WG_BIND("Plain", "null"));
    button->interactable = false;
    button->Click();
    button->interactable = true;
    button->setEnabled(false);
    button->Click();
    button->setEnabled(true);
    e.Find("Canvas")->SetActive(false);
    button->Click();
    EXPECT_TRUE(gLog.lines().empty());
    e.Find("Canvas")->SetActive(true);
    button->Click();
    EXPECT_EQ(gLog.lines(), lines({"Plain"}));
}

TEST_F(ButtonTest, ClickByNameAsAScenarioWould) {
    load(WG_BIND("Plain", "null"));
    engine::Button::staticClass().op("Click")->call(*button, engine::OpArg{});
    EXPECT_EQ(gLog.lines(), lines({"Plain"}));
}

// The empty log straight after the click shows that the routine is waiting at its NextFrame; one
// frame later it has written its line.
TEST_F(ButtonTest, BoundRoutineIsStartedOnItsTarget) {
    load(WG_BIND("Later", "null"));
    button->Click();
    EXPECT_TRUE(gLog.lines().empty());
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Later"}));
}

// The exception does not leave Click, and the binding after the failing one still runs. The logged
// message names the component, the operation and the object.
TEST_F(ButtonTest, FailingOperationIsLoggedAndTheRestStillRun) {
    load(WG_BIND("Fail", "null") "," WG_BIND("Plain", "null"));
    button->Click();
    EXPECT_EQ(gLog.lines(), lines({"Plain"}));
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Exception in WgTarget.Fail on 'Target': bound operation failed"));
}

// The number of parameters is checked while loading, so the mistake shows up before anyone clicks.
// The index in the message is the binding's position in the list.
TEST(Widgets, AnOperationOfTwoParametersCannotBeBoundToAButton) {
    engine::Engine e;
    std::vector<std::string> errors;
    auto scene = engine::SceneLoader(e).parse("MainMenu", R"({"objects": [
        {"name": "Target", "components": [{"type": "WgTarget"}]},
        {"name": "Play", "components": [{"type": "Button", "onClick": [)" WG_BIND("Place", "1") R"(]}]}]})",
                                               "m.json", errors);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "m.json: Play: Button.onClick[0]: operation Place takes 2 arguments; a button passes one"}));
}

TEST_F(ButtonTest, ASliderRunsItsOperationsWhenItsValueChanges) {
    load(WG_BIND("Plain", "null"));
    auto* slider = e.Find("Canvas/Play")->AddComponent<engine::Slider>();
    // Reuses the button's loaded binding for the slider, which saves a second piece of scene data.
    slider->onValueChanged = button->onClick;
    slider->setValue(0.5f);
    slider->setValue(0.5f);  // no change, no call
    slider->setValue(7.0f);  // clamped to 1: a change
    // The value goes to 0.5 and then to 1, which makes two calls; the repeated 0.5 adds none.
    EXPECT_EQ(gLog.lines(), lines({"Plain", "Plain"}));
}

// A frame runs between Destroy and Click, so the target is gone by the time the bindings look for
// it. The click then logs an error with the button's path, and neither operation runs.
TEST_F(ButtonTest, BindingWhoseTargetIsGoneIsLogged) {
    load(WG_BIND("Plain", "null") "," WG_BIND("Level", "1"));
    e.Destroy(e.Find("Target"));
    e.frame();
    button->Click();
    EXPECT_TRUE(gLog.lines().empty());
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Button 'Canvas/Play': no target object"));
}

}  // namespace widgetstest
