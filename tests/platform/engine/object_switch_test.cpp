/*
 * Checks that ObjectSwitch components read from scene JSON show and hide the objects their target
 * paths name. The fixture parses a two-screen menu, adopts it as the current scene and runs one
 * frame, so its tests start with Home shown and Modes inactive. A click travels through the
 * button's onClick list to Hide on one switch and Show on the other. The remaining cases cover a
 * target destroyed after loading, which is logged, and a target absent from the data, which fails
 * the parse.
 */
#include "platform/engine/ui/object_switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/widgets.h"

namespace {

// A menu with two screens and a button that swaps them through two switches.
constexpr const char* kMenu = R"({"objects": [
    {"name": "Switches", "children": [
        {"name": "Home", "components": [{"type": "ObjectSwitch", "target": "Canvas/Home"}]},
        {"name": "Modes", "components": [{"type": "ObjectSwitch", "target": "Canvas/Modes"}]}]},
    {"name": "Canvas", "children": [
        {"name": "Home", "panel": true, "children": [
            {"name": "Go", "components": [{"type": "Button", "onClick": [
                {"target": "Switches/Home", "component": "ObjectSwitch", "op": "Hide"},
                {"target": "Switches/Modes", "component": "ObjectSwitch", "op": "Show"}]}]}]},
        {"name": "Modes", "panel": true, "active": false, "children": [
            {"name": "Choice", "components": [{"type": "Button"}]}]}]}]})";

class ObjectSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("MainMenu", kMenu, "menu.json", errors);
        // Stops before a null scene is adopted and prints the parser's messages.
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
        e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
    }
    // The path must name an existing object, but it may be inactive: Go is looked up again after
    // its screen was hidden.
    engine::Button* button(const char* path) { return e.Find(path)->GetComponent<engine::Button>(); }
    engine::Engine e;
};

TEST_F(ObjectSwitchTest, ButtonSwapsScreensAndTheShownScreenComesAlive) {
    button("Canvas/Home/Go")->Click();
    EXPECT_FALSE(e.Find("Canvas/Home")->activeInHierarchy());
    EXPECT_TRUE(e.Find("Canvas/Modes")->activeInHierarchy());
    // Choice has been under an inactive parent since loading, so this shows that activation
    // reaches a screen's children.
    EXPECT_TRUE(button("Canvas/Modes/Choice")->isLive());
    EXPECT_FALSE(button("Canvas/Home/Go")->isLive());
}

TEST_F(ObjectSwitchTest, TargetDestroyedLaterIsLoggedAndSkipped) {
    e.Destroy(e.Find("Canvas/Modes"));
    // Destruction takes effect at the end of a frame, so one must pass before the switch finds its
    // target gone.
    e.runFrames(1);
    e.Find("Switches/Modes")->GetComponent<engine::ObjectSwitch>()->Show();
    bool warned = false;
    for (const auto& l : e.log().lines())
        warned |= l.text == "ObjectSwitch 'Switches/Modes': no target to show";
    EXPECT_TRUE(warned);
}

TEST(ObjectSwitch, SceneDataWithoutATargetIsAnError) {
    engine::Engine e;
    std::vector<std::string> errors;
    auto scene = engine::SceneLoader(e).parse(
        "MainMenu", R"({"objects": [{"name": "Switch", "components": [{"type": "ObjectSwitch"}]}]})", "m.json",
        errors);
    // One missing reference rejects the whole scene, and the message names file, object and field.
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"m.json: Switch: ObjectSwitch.target: required reference is missing"}));
}

}  // namespace
