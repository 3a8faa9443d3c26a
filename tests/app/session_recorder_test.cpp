// A played session written down: the store it began on, the frames between
// events, clicks as presses, held presses left out, and where it ended.
#include <gtest/gtest.h>

#include "app/session_recorder.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/prefs.h"

namespace {

using Kind = window::PlayerEvent::Kind;
using Taken = engine::UiInput::Taken;

// Sets just the fields the recorder tests vary; the position defaults to the origin, and event
// kinds that carry a size, key or value fill those in afterwards.
window::PlayerEvent ev(Kind kind, Taken taken, engine::Vec2 p = {}) {
    window::PlayerEvent e{kind};
    e.outcome.taken = taken;
    e.position = p;
    return e;
}

TEST(SessionRecorder, WritesTheSessionAsAScenarioOfItsFramesAndEvents) {
    engine::Engine e(enginetest::shippedData());
    e.prefs().SetInt("TotalCash", 1200);
    e.prefs().SetString("NextReward_Datetime", "12 May 2025");
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    carsim::app::SessionRecorder r(e);
    // Called after the preferences are set and the scene is loaded, because the start line shows
    // the store as it is at this moment: TotalCash 1200, not the later 1300.
    r.begin("MainMenu", 7);
    window::PlayerEvent size{Kind::ScreenSize};
    size.width = 1560;
    size.height = 720;
    r.event(size);
    e.runFrames(3);
    window::PlayerEvent click = ev(Kind::PointerUp, Taken::Click);
    // The click is written as a press of this object's path, so the script does not depend on
    // where the button lies on the screen.
    click.outcome.button = e.Find("MainMenuUI/Canvas/MainBGPanel/SettingsBtn");
    r.event(ev(Kind::PointerDown, Taken::Pressed, {10, 20}));  // held by the button: left out
    r.event(click);
    e.runFrames(2);
    window::PlayerEvent key = ev(Kind::Key, Taken::Game);
    key.key = engine::KeyCode::UpArrow;
    key.down = true;
    r.event(key);
    // Unlike the press held by a button above, one taken by a widget is written with its
    // coordinates. No frames run between the key, this press and the wheel, so no "frames" line
    // separates them.
    r.event(ev(Kind::PointerDown, Taken::Widget, {1183.5f, 116.5f}));
    window::PlayerEvent wheel{Kind::Scroll};
    wheel.value = -1;
    r.event(wheel);
    e.runFrames(4);
    e.prefs().SetInt("TotalCash", 1300);
    // The start line lists its keys by name, not in the order they were set. The closing lines
    // read the store again, and TotalDiamond appears as 0 although this test does not set it.
    EXPECT_EQ(r.text(),
              "# A session of carsim play, recorded; replay it with: carsim --seed 7 run FILE\n"
              "start MainMenu with NextReward_Datetime \"12 May 2025\" TotalCash 1200\n"
              "screen 1560 720\n"
              "frames 3\n"
              "press MainMenuUI/Canvas/MainBGPanel/SettingsBtn\n"
              "frames 2\n"
              "key UpArrow down\n"
              "pointer down 1183.5 116.5\n"
              "axis \"Mouse ScrollWheel\" -1\n"
              "frames 4\n"
              "expect scene MainMenu\n"
              "expect pref TotalCash 1300\n"
              "expect pref TotalDiamond 0\n");
}

}  // namespace
