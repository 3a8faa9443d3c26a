// Rects of the user interface: anchors and offsets, the canvas scale, the
// fallback flow for objects nobody laid out, the pointer's hit test and the
// checks validate runs on the shipped screens.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/layout_check.h"
#include "platform/engine/ui/widgets.h"

namespace {

using engine::Rect;
using engine::UiLayout;

// Holds one loaded scene and the layout built from it. Call at() before rect(), because rect()
// reads the nodes of the last build and follows neither a changed screen size nor a changed object
// until the next one. The engine is declared before the scene, so the scene is destroyed first.
struct Screen {
    engine::Engine engine;
    std::unique_ptr<engine::Scene> scene;
    UiLayout layout;

    // A scene whose only root is `canvas` (scene-data JSON of one object).
    explicit Screen(const std::string& canvas) {
        std::vector<std::string> errors;
        engine::SceneLoader loader(engine);
        scene = loader.parse("Gameplay", R"({"scene": "Gameplay", "objects": [)" + canvas + "]}", "test.json", errors);
        // The message operand runs only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Rebuilds the single layout in place and returns a reference to it. A node pointer taken from
    // an earlier build must be fetched again afterwards.
    const UiLayout& at(float w, float h) {
        engine::Scene* s = scene.get();
        layout.build(std::span(&s, 1), w, h);
        return layout;
    }
    // Returns a copy, which stays usable across later builds. An object without a node fails the
    // test and yields an empty Rect, so the caller carries on without a null dereference.
    Rect rect(const std::string& path) {
        const engine::UiNode* n = layout.find(scene->find(path));
        EXPECT_NE(n, nullptr) << path;
        return n ? n->rect : Rect{};
    }
    // Runs the checker straight on the scene with its own screen size, so no earlier at() is
    // needed.
    std::vector<std::string> problems(float w, float h) {
        std::vector<std::string> out;
        engine::Scene* s = scene.get();
        engine::checkLayout(std::span(&s, 1), w, h, out);
        return out;
    }
};

// y grows upwards: y0 is the bottom edge and y1 the top one. The tolerance absorbs float rounding
// from the anchor and scale arithmetic.
void expectRect(const Rect& r, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(r.x0, x0, 0.01f);
    EXPECT_NEAR(r.y0, y0, 0.01f);
    EXPECT_NEAR(r.x1, x1, 0.01f);
    EXPECT_NEAR(r.y1, y1, 0.01f);
}

// Covers three kinds of anchoring: Pause hangs from the top right corner, TopBar stretches along
// the top edge, and Cash sits at the middle of the left edge of TopBar, not of the canvas.
const char* kHud = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "offsetMin": [-84, -84], "offsetMax": [-20, -20]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "TopBar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
        "offsetMin": [0, -64], "offsetMax": [0, 0]}],
     "children": [{"name": "Cash", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
        "offsetMin": [16, -20], "offsetMax": [216, 20]}, {"type": "Text", "text": "0"}]}]}]})";

TEST(UiLayout, AnchorsPinToTheParentAndOffsetsScaleWithTheScreenHeight) {
    Screen s(kHud);
    s.at(1280, 720);
    expectRect(s.rect("Canvas"), 0, 0, 1280, 720);
    // The anchor is the corner (1280, 720), and the offsets are added to it: 1280 - 84 = 1196 and
    // 720 - 84 = 636 give the lower left corner.
    expectRect(s.rect("Canvas/Pause"), 1196, 636, 1260, 700);
    expectRect(s.rect("Canvas/TopBar"), 0, 656, 1280, 720);
    // TopBar spans y 656..720, so the anchor at half its height is 688, and offsets of 20 either
    // way give 668..708.
    expectRect(s.rect("Canvas/TopBar/Cash"), 16, 668, 216, 708);

    // A phone at 19.5:9 of the same height: pinned rects keep their size at
    // their corner, stretched ones widen.
    s.at(1560, 720);
    expectRect(s.rect("Canvas/Pause"), 1476, 636, 1540, 700);
    expectRect(s.rect("Canvas/TopBar"), 0, 656, 1560, 720);

    // Twice the height: everything in reference pixels doubles.
    s.at(2560, 1440);
    // At height 1440 the scale is 2, so the offset of -84 becomes -168 and 2560 - 168 = 2392. For
    // Cash, TopBar spans 1312..1440, its middle is 1376, and 40 either way gives 1336..1416.
    expectRect(s.rect("Canvas/Pause"), 2392, 1272, 2520, 1400);
    expectRect(s.rect("Canvas/TopBar/Cash"), 32, 1336, 432, 1416);
}

// Loading comes first in the tree but has the higher sortingOrder, so Menu at the front of the
// nodes shows that the order follows sortingOrder and not the place in the tree. The hit test
// favours the canvas drawn last.
TEST(UiLayout, CanvasesDrawBySortingOrderAndTheTopmostTakesThePointer) {
    Screen s(R"({"name": "Root", "children": [
        {"name": "Loading", "components": [{"type": "Canvas", "sortingOrder": 10}],
         "children": [{"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "Menu", "components": [{"type": "Canvas"}],
         "children": [{"name": "Play", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
    const UiLayout& l = s.at(1280, 720);
    // Two canvases with one child each make four nodes. The check is fatal because front() on the
    // next line needs a node to exist.
    ASSERT_GE(l.nodes().size(), 4u);
    EXPECT_EQ(l.nodes().front().object->name, "Menu");
    const engine::UiNode* top = l.hit({640, 360});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->object->name, "Panel");  // the loading panel covers the menu

    // With Panel inactive, the Loading canvas is still there but has nothing to catch the pointer,
    // so the menu below it can be reached.
    s.scene->find("Root/Loading/Panel")->SetActive(false);
    s.at(1280, 720);
    const engine::Rect play = s.rect("Root/Menu/Play");
    // Play has no RectTransform and its place comes from the flow, so the test aims at the centre
    // it was given instead of a fixed point.
    top = s.layout.hit(play.center());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->object->name, "Play");
    // A transparent image takes no pointer: the world shows through it.
    s.scene->find("Root/Menu/Play")->GetComponent<engine::Button>()->setEnabled(false);
    // Play's button is already disabled here, which leaves the image as its only enabled widget
    // that could take the pointer.
    s.scene->find("Root/Menu/Play")->GetComponent<engine::Image>()->color = engine::Color::clear();
    s.at(1280, 720);
    EXPECT_EQ(s.layout.hit(play.center()), nullptr);
}

// A sign's texts over the road belong to the world: a world-space canvas is
// no layer of the screen, whether it sits under a screen's tree or alone.
TEST(UiLayout, AWorldSpaceCanvasIsNotPartOfTheScreen) {
    Screen s(R"({"name": "Camera", "children": [
        {"name": "Sign", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Reward", "components": [{"type": "Text", "text": "Reward: 500$"}]}]},
        {"name": "Hud", "components": [{"type": "Canvas"}],
         "children": [{"name": "Speed", "components": [{"type": "Text", "text": "0"}]}]}]})");
    const UiLayout& l = s.at(1280, 720);
    EXPECT_EQ(l.find(s.scene->find("Camera/Sign/Reward")), nullptr);
    EXPECT_EQ(l.find(s.scene->find("Camera/Sign")), nullptr);
    EXPECT_NE(l.find(s.scene->find("Camera/Hud/Speed")), nullptr);
    // The Hud canvas spans the whole screen, this point included, so the null also shows that a
    // bare canvas does not take the pointer.
    EXPECT_EQ(l.hit({640, 700}), nullptr);
}

// Nothing here has a RectTransform, so every rect below the canvas comes from the fallback rules.
// The checks compare rects with each other more than with fixed numbers, which leaves the flow
// free to choose its gaps and heights.
TEST(UiLayout, UnlaidWidgetsFlowInTheirPanelAndWhatIsBelowAWidgetFillsIt) {
    std::string buttons;
    for (int i = 0; i < 9; ++i)
        buttons += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
                   R"(", "components": [{"type": "Image"}, {"type": "Button"}], "children": [
                       {"name": "Label", "components": [{"type": "Text", "text": "x"}]}]})";
    Screen s(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "Text", "text": "Paint"}]},
        {"name": "Panel", "panel": true, "children": [
            {"name": "Hidden", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Row", "children": [)" + buttons + "]}]}]}");
    s.at(1280, 720);
    const Rect title = s.rect("Canvas/Title"), panel = s.rect("Canvas/Panel");
    EXPECT_NEAR(title.width(), 1280 - 32, 0.01f);  // a text takes a whole line
    EXPECT_LE(panel.y1, title.y0);                 // the panel starts below what flowed before it
    // Hidden goes in first, so button Bn is at cells[n + 1].
    std::vector<Rect> cells{s.rect("Canvas/Panel/Hidden")};  // keeps its place while hidden
    for (int i = 0; i < 9; ++i) cells.push_back(s.rect("Canvas/Panel/Row/B" + std::to_string(i)));
    for (size_t a = 0; a < cells.size(); ++a) {
        EXPECT_TRUE(cells[a].within(panel)) << a;
        // Starting b at a + 1 compares each pair once and never a cell with itself.
        for (size_t b = a + 1; b < cells.size(); ++b) EXPECT_FALSE(cells[a].overlaps(cells[b])) << a << " " << b;
    }
    // Ten cells of 200 need 2000 units and the screen has 1280. As y grows upwards, a later row
    // lies lower: its top edge is under the bottom edge of the first cell.
    EXPECT_LT(cells.back().y1, cells.front().y0);  // ten cells of 200 wrap onto a second row
    const Rect label = s.rect("Canvas/Panel/Row/B3/Label");
    // B3 is cells[4]. Its label takes exactly the button's rect instead of a line of its own.
    expectRect(label, cells[4].x0, cells[4].y0, cells[4].x1, cells[4].y1);
    EXPECT_TRUE(s.problems(1280, 720).empty());
}

TEST(UiLayout, ASliderStretchesItsFillToTheValueAndAPunchScalesARectAboutItsCentre) {
    Screen s(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fuel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "offsetMin": [100, 100], "offsetMax": [300, 120]},
            {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 25, "fillRect": "Canvas/Fuel/Fill"}],
         "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
        {"name": "Badge", "scale": [1.5, 1.5, 1], "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "offsetMin": [500, 500], "offsetMax": [600, 540]}, {"type": "Image"}]}]})");
    s.at(1280, 720);
    // Fuel is 200 wide from x = 100, and 25 of 0..100 is a quarter, so the fill ends at 100 + 50 =
    // 150. It keeps the slider's full height.
    expectRect(s.rect("Canvas/Fuel/Fill"), 100, 100, 150, 120);
    s.scene->find("Canvas/Fuel")->GetComponent<engine::Slider>()->setValue(100);
    s.at(1280, 720);
    expectRect(s.rect("Canvas/Fuel/Fill"), 100, 100, 300, 120);
    // The unscaled badge is 100 by 40 around (550, 520). A scale of 1.5 makes it 150 by 60 around
    // the same centre, hence 475..625 and 490..550.
    expectRect(s.rect("Canvas/Badge"), 475, 490, 625, 550);
}

TEST(LayoutCheck, ReportsControlsThatOverlapOnOnePanelAndWidgetsOffTheScreen) {
    // Builds the JSON of a control 200 wide at y 20..80, with its left edge at x. The component
    // passed in extra decides whether it is a button or a pedal.
    auto button = [](const char* name, int x, bool active = true, const char* extra = "") {
        return std::string(R"({"name": ")") + name + R"(")" + (active ? "" : R"(, "active": false)") +
               R"(, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [)" +
               std::to_string(x) + R"(, 20], "offsetMax": [)" + std::to_string(x + 200) +
               R"(, 80]}, {"type": "Image"}, )" + extra + "]}";
    };
    const std::string btn = R"({"type": "Button"})";
    const std::string pedal = R"({"type": "MobileControlButton"})";
    Screen s(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Home", "panel": true, "children": [)" +
             button("Play", 20, true, btn.c_str()) + "," + button("Garage", 180, true, btn.c_str()) + "," +
             button("Go", 20, false, btn.c_str()) + "," + button("Gas", 1100, true, pedal.c_str()) + "]}," +
             R"({"name": "Settings", "panel": true, "active": false, "children": [)" +
             button("Back", 20, true, btn.c_str()) + "," + button("Wide", 1300, true, btn.c_str()) + "]}]}");
    const std::vector<std::string> p = s.problems(1280, 720);
    // The comparison is exact, so wording and order count: rects off the screen come before
    // overlaps. Play covers x 20..220 and Garage 180..380, so they share 40 units. Wide is
    // reported although its panel Settings is inactive.
    const std::vector<std::string> expected = {
        "Canvas/Home/Gas: outside the 1280 \u00d7 720 screen (x 1100..1300, y 20..80)",
        "Canvas/Settings/Wide: outside the 1280 \u00d7 720 screen (x 1300..1500, y 20..80)",
        "Canvas/Home: Play and Garage overlap at 1280 \u00d7 720",
    };
    EXPECT_EQ(p, expected);
    // Go is the inactive alternative of Play, and Back lives on another
    // panel: neither is reported. A wider phone has room for the pedal.
    EXPECT_EQ(s.problems(1560, 720).size(), 1u);
}

}  // namespace
