/*
 * Drives FullScreenOption with one key press per case and compares the screen before and after.
 * Each case sets the screen, starts the component with one frame, then sends the key down and up
 * through the input queue, so the result depends on the component's own frame update.
 */
#include "flow/FullScreenOption.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/engine/engine_test_support.h"

namespace {

using carsim::FullScreenOption;

struct Screen {
    bool full;
    int width, height;
};

struct ToggleCase {
    Screen before;
    engine::KeyCode key;
    Screen after;
};

// GoogleTest prints the parameter with this, so a failing case reads like "window 800x600 + F5"
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ToggleCase& c) {
    return os << (c.before.full ? "full " : "window ") << c.before.width << "x" << c.before.height << " + "
              << engine::keyName(c.key);
}

class FullScreenToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(FullScreenToggle, F5SwitchesBetweenTheDisplayModeAndAWindow) {
    engine::Engine e;
    // Set apart from the current size: going full screen must take 2560x1440 from here, even from
    // an 800x600 window.
    e.screen().currentResolution = {2560, 1440};
    e.screen().SetResolution(GetParam().before.width, GetParam().before.height, GetParam().before.full);
    enginetest::SceneBuilder b(e);
    b.root(enginetest::object<FullScreenOption>("Display"));
    b.adopt();
    e.runFrames(1);
    e.input().queueKey(GetParam().key, true);
    e.runFrames(1);
    e.input().queueKey(GetParam().key, false);
    e.runFrames(3);  // held or released, only the frame it went down counts
    EXPECT_EQ(e.screen().fullScreen, GetParam().after.full);
    EXPECT_EQ(e.screen().width, GetParam().after.width);
    EXPECT_EQ(e.screen().height, GetParam().after.height);
}

// Leaving full screen gives 1280x720 from either full-screen size, so the window does not depend
// on what came before. The F4 case shows that another key changes nothing.
INSTANTIATE_TEST_SUITE_P(FullScreenOption, FullScreenToggle,
                         ::testing::Values(ToggleCase{{false, 1280, 720}, engine::KeyCode::F5, {true, 2560, 1440}},
                                           ToggleCase{{false, 800, 600}, engine::KeyCode::F5, {true, 2560, 1440}},
                                           ToggleCase{{true, 2560, 1440}, engine::KeyCode::F5, {false, 1280, 720}},
                                           ToggleCase{{true, 1920, 1080}, engine::KeyCode::F5, {false, 1280, 720}},
                                           ToggleCase{{false, 1280, 720}, engine::KeyCode::F4, {false, 1280, 720}}));

}  // namespace
