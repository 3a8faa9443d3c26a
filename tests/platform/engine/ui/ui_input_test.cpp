// The interface takes the pointer and keys first: buttons click on release
// over themselves, held controls press and release, sliders follow, dials
// turn and spring back, shortcuts click the topmost button, and the rest
// reaches the game with IsPointerOverUI telling it what lies under it.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/ui_input.h"
#include "platform/engine/ui/widgets.h"

namespace {

using engine::UiInput;
using Taken = UiInput::Taken;

// Counts the calls the widgets make.
class Probe final : public engine::Behaviour {
    CARSIM_COMPONENT(Probe, engine::Behaviour)

public:
    static void declare(engine::Class<Probe>& c) {
        c.op("Hit", &Probe::Hit).op("Press", &Probe::Press).op("Release", &Probe::Release);
    }
    Probe() = default;
    Probe(const Probe&) = default;
    int hits = 0, presses = 0, releases = 0;
    void Hit() { ++hits; }
    void Press() { ++presses; }
    void Release() { ++releases; }
};
CARSIM_REGISTER(Probe)

class DialProbe final : public engine::Behaviour {
    CARSIM_COMPONENT(DialProbe, engine::Behaviour)

public:
    static void declare(engine::Class<DialProbe>& c) { c.op("SetAngle", &DialProbe::SetAngle); }
    DialProbe() = default;
    DialProbe(const DialProbe&) = default;
    float angle = 0;
    void SetAngle(float a) { angle = a; }
};
CARSIM_REGISTER(DialProbe)

std::string rect(int x0, int y0, int x1, int y1) {
    return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [)" + std::to_string(x0) +
           ", " + std::to_string(y0) + R"(], "offsetMax": [)" + std::to_string(x1) + ", " + std::to_string(y1) + "]}";
}

struct Ui {
    engine::Engine e;
    Probe* button = nullptr;  // the target of Play's and Back's clicks
    Probe* pedal = nullptr;
    DialProbe* wheel = nullptr;

    Ui() {
        const std::string click = R"({"type": "Button", "onClick": [{"target": "Canvas", "component": "Probe", "op": "Hit"}])";
        const std::string text = R"({"scene": "Gameplay", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Probe"}], "children": [
            {"name": "Play", "components": [)" + rect(100, 100, 300, 160) + R"(, {"type": "Image"}, )" + click + R"(}],
             "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]}]},
            {"name": "Gas", "components": [)" + rect(1000, 40, 1100, 200) + R"(, {"type": "Image"}, {"type": "Probe"}]},
            {"name": "Wheel", "components": [)" + rect(40, 300, 240, 500) + R"(, {"type": "Image"}, {"type": "DialProbe"}]},
            {"name": "Volume", "components": [)" + rect(400, 600, 800, 640) + R"(, {"type": "Slider", "minValue": 0, "maxValue": 10}]},
            {"name": "Back", "components": [)" + rect(1100, 600, 1200, 660) + R"(, {"type": "Image"}, )" + click +
                                 R"(, "shortcut": "Escape"}]}]}]})";
        std::vector<std::string> errors;
        engine::SceneLoader loader(e);
        auto scene = loader.parse("Gameplay", text, "test.json", errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        engine::Scene& s = e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
        button = s.find("Canvas")->GetComponent<Probe>();
        pedal = s.find("Canvas/Gas")->GetComponent<Probe>();
        wheel = s.find("Canvas/Wheel")->GetComponent<DialProbe>();
    }
    UiInput& ui() { return e.service<UiInput>(); }
};

TEST(UiInput, AButtonClicksWhenThePointerComesUpOnIt) {
    Ui u;
    EXPECT_EQ(u.ui().pointerDown({200, 130}).taken, Taken::Pressed);  // on its label: the button's
    EXPECT_EQ(u.button->hits, 0);
    UiInput::Outcome up = u.ui().pointerUp({210, 140});
    EXPECT_EQ(up.taken, Taken::Click);
    ASSERT_NE(up.button, nullptr);
    EXPECT_EQ(up.button->name, "Play");
    EXPECT_EQ(u.button->hits, 1);

    u.ui().pointerDown({200, 130});
    u.ui().pointerMove({600, 400});
    EXPECT_EQ(u.ui().pointerUp({600, 400}).taken, Taken::Pressed);  // slid off: no click
    EXPECT_EQ(u.ui().tap({99, 130}).taken, Taken::Game);             // just beside it
    EXPECT_EQ(u.button->hits, 1);
    EXPECT_EQ(u.ui().tap({101, 130}).taken, Taken::Click);
    EXPECT_EQ(u.button->hits, 2);
    // Neither reached the game.
    u.e.runFrames(1);
    EXPECT_FALSE(u.e.input().GetMouseButton(0));
}

TEST(UiInput, AHeldControlPressesUntilThePointerLetsGoAnywhere) {
    Ui u;
    EXPECT_EQ(u.ui().pointerDown({1050, 100}).taken, Taken::Widget);
    EXPECT_EQ(u.pedal->presses, 1);
    u.ui().pointerMove({700, 300});
    EXPECT_EQ(u.pedal->releases, 0);
    u.ui().pointerUp({700, 300});
    EXPECT_EQ(u.pedal->releases, 1);
}

TEST(UiInput, ADialTurnsWithThePointerPastHalfATurnAndSpringsBack) {
    Ui u;
    // Centre (140, 400): from the top, a quarter turn clockwise, then on round to the bottom and the left.
    u.ui().pointerDown({140, 480});
    u.ui().pointerMove({220, 400});
    EXPECT_NEAR(u.wheel->angle, 90, 0.01f);
    u.ui().pointerMove({140, 320});
    u.ui().pointerMove({60, 400});
    EXPECT_NEAR(u.wheel->angle, 270, 0.01f);
    u.ui().pointerUp({60, 400});
    EXPECT_EQ(u.wheel->angle, 0);
}

TEST(UiInput, ASliderFollowsThePointer) {
    Ui u;
    auto* slider = u.e.Find("Canvas/Volume")->GetComponent<engine::Slider>();
    u.ui().pointerDown({500, 620});
    EXPECT_NEAR(slider->value(), 2.5f, 0.01f);
    u.ui().pointerMove({900, 10});  // past its end, far below it
    EXPECT_NEAR(slider->value(), 10, 0.01f);
    u.ui().pointerUp({900, 10});
}

TEST(UiInput, AShortcutClicksAButtonOnScreenAndTheRestGoesToTheGame) {
    Ui u;
    EXPECT_EQ(u.ui().key(engine::KeyCode::Escape, true).taken, Taken::Click);
    EXPECT_EQ(u.ui().key(engine::KeyCode::Escape, false).taken, Taken::Pressed);
    EXPECT_EQ(u.button->hits, 1);
    u.e.Find("Canvas/Back")->SetActive(false);
    EXPECT_EQ(u.ui().key(engine::KeyCode::Escape, true).taken, Taken::Game);
    EXPECT_EQ(u.button->hits, 1);
    u.e.runFrames(1);
    EXPECT_TRUE(u.e.input().GetKeyDown(engine::KeyCode::Escape));

    // The pointer over the world is the game's, and over an image it knows so.
    EXPECT_EQ(u.ui().pointerDown({640, 300}).taken, Taken::Game);
    u.e.runFrames(1);
    EXPECT_TRUE(u.e.input().GetMouseButton(0));
    EXPECT_FALSE(u.e.input().IsPointerOverUI());
    u.ui().pointerMove({150, 450});  // over the wheel's image
    u.e.runFrames(1);
    EXPECT_TRUE(u.e.input().IsPointerOverUI());
    u.ui().pointerUp({150, 450});
}

}  // namespace
