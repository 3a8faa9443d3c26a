/*
 * Checks how queued key, mouse, touch and axis events turn into the state that game code reads.
 * Events wait in a queue until a frame begins; then press and release edges hold for that frame
 * while the held state persists. The first tests run a whole Engine and let small behaviours
 * record what Update and FixedUpdate see, with the scene adopted before frames are run. The later
 * ones use a bare Input and call beginFrame themselves, so each call stands for one frame. Two
 * parameterised tables cover the key axes and the reading of key names.
 */
#include "platform/engine/input.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace inputtest {

using enginetest::object;
using enginetest::SceneBuilder;

// What Update saw of the Space key, frame by frame.
class InKeyWatcher : public engine::Behaviour {
    CARSIM_COMPONENT(InKeyWatcher, engine::Behaviour)

public:
    std::string seen;  // per frame: D (down), H (held), U (up), . (nothing)
    void Update() override {
        auto& in = engine().input();
        // The edges are asked before the held state so that each frame adds one letter. A key
        // pressed and released within the same frame would show as D alone, since the first
        // matching branch wins.
        if (in.GetKeyDown(engine::KeyCode::Space)) seen += 'D';
        else if (in.GetKeyUp(engine::KeyCode::Space)) seen += 'U';
        else if (in.GetKey(engine::KeyCode::Space)) seen += 'H';
        else seen += '.';
    }
};
CARSIM_REGISTER(InKeyWatcher)

TEST(Input, KeyGoesDownForExactlyOneFrame) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* w = b.root(object<InKeyWatcher>("W"))->GetComponent<InKeyWatcher>();
    b.adopt();
    // This frame runs before the press and gives the leading dot. The three frames after the press
    // give D, H, H and the two after the release give U and a dot, so six frames make six letters.
    e.frame();
    e.input().queueKey(engine::KeyCode::Space, true);
    e.runFrames(3);
    e.input().queueKey(engine::KeyCode::Space, false);
    e.runFrames(2);
    EXPECT_EQ(w->seen, ".DHHU.");
}

// What the physics steps saw of the G key and of mouse button 0.
class InStepWatcher : public engine::Behaviour {
    CARSIM_COMPONENT(InStepWatcher, engine::Behaviour)

public:
    // Each counter adds the bool answer of a query as 0 or 1, so it holds the number of steps that
    // saw the edge. A press seen by two steps would count twice, a missed one not at all.
    int keyDowns = 0, keyUps = 0, buttonDowns = 0, steps = 0;
    void FixedUpdate() override {
        auto& in = engine().input();
        ++steps;
        keyDowns += in.GetKeyDown(engine::KeyCode::G);
        keyUps += in.GetKeyUp(engine::KeyCode::G);
        buttonDowns += in.GetMouseButtonDown(0);
    }
};
CARSIM_REGISTER(InStepWatcher)

TEST(Input, EveryPressIsSeenByExactlyOnePhysicsStep) {
    // Frames of 10, 16.7 and 40 ms: frames without a step, with one and with two.
    for (double frame : {0.01, 1.0 / 60, 0.04}) {
        engine::EngineOptions o;
        o.frameStep = frame;
        engine::Engine e(o);
        SceneBuilder b(e);
        auto* w = b.root(object<InStepWatcher>("W"))->GetComponent<InStepWatcher>();
        b.adopt();
        e.frame();
        // Press and release fall on neighbouring frames, 30 times over. With 10 ms frames some of
        // those frames have no step, so an edge must outlive its frame until a step has read it.
        // With 40 ms frames two steps share the frame and the second must not see the edge again.
        for (int i = 0; i < 30; ++i) {
            e.input().queueKey(engine::KeyCode::G, true);
            e.input().queueMouse({10, 10}, 0, true);
            e.frame();
            e.input().queueKey(engine::KeyCode::G, false);
            e.input().queueMouse({10, 10}, 0, false);
            e.frame();
        }
        e.runFrames(3);  // the last release reaches a step
        EXPECT_EQ(w->keyDowns, 30) << frame;
        EXPECT_EQ(w->keyUps, 30) << frame;
        EXPECT_EQ(w->buttonDowns, 30) << frame;
        EXPECT_GT(w->steps, 0);
    }
}

// The counterpart of the physics test: an edge kept waiting for a step must not be stretched for
// Update. The second frame after the press has to read H, not another D, even where no step ran in
// between.
TEST(Input, UpdateStillSeesAPressForItsOwnFrame) {
    engine::EngineOptions o;
    o.frameStep = 0.01;  // a step every other frame
    engine::Engine e(o);
    SceneBuilder b(e);
    auto* w = b.root(object<InKeyWatcher>("W"))->GetComponent<InKeyWatcher>();
    b.adopt();
    e.frame();
    e.input().queueKey(engine::KeyCode::Space, true);
    e.runFrames(2);
    EXPECT_EQ(w->seen, ".DH");
}

TEST(Input, QueuedEventsWaitForTheNextFrame) {
    engine::Input in;
    in.queueKey(engine::KeyCode::F5, true);
    // Nothing is visible before beginFrame, so code that runs in the middle of a frame sees a
    // stable state.
    EXPECT_FALSE(in.GetKey(engine::KeyCode::F5));
    in.beginFrame();
    EXPECT_TRUE(in.GetKeyDown(engine::KeyCode::F5));
    in.queueKey(engine::KeyCode::F5, true);  // still held: not a second press
    in.beginFrame();
    EXPECT_FALSE(in.GetKeyDown(engine::KeyCode::F5));
    EXPECT_TRUE(in.GetKey(engine::KeyCode::F5));
}

// Both edges are reported although the key ends the frame up. If just the final state were
// compared with the previous one, a quick tap would be lost.
TEST(Input, PressAndReleaseInOneFrameIsSeenAsBoth) {
    engine::Input in;
    in.queueKey(engine::KeyCode::Return, true);
    in.queueKey(engine::KeyCode::Return, false);
    in.beginFrame();
    EXPECT_TRUE(in.GetKeyDown(engine::KeyCode::Return));
    EXPECT_TRUE(in.GetKeyUp(engine::KeyCode::Return));
    EXPECT_FALSE(in.GetKey(engine::KeyCode::Return));
    // With no new events, beginning another frame is enough to clear both edges.
    in.beginFrame();
    EXPECT_FALSE(in.GetKeyDown(engine::KeyCode::Return));
    EXPECT_FALSE(in.GetKeyUp(engine::KeyCode::Return));
}

// One row: the keys pressed together in a single frame and the axis values they must give. The
// name is printed when a row fails.
struct AxisCase {
    const char* name;
    std::vector<engine::KeyCode> held;
    float horizontal, vertical;
};

class Axes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(Axes, ComeFromArrowsAndWasd) {
    const AxisCase& c = GetParam();
    engine::Input in;
    for (auto k : c.held) in.queueKey(k, true);
    // One frame is enough to reach the full value, so the axes have no ramp. They are exactly -1,
    // 0 or 1, which is why plain equality works.
    in.beginFrame();
    EXPECT_EQ(in.GetAxis("Horizontal"), c.horizontal) << c.name;
    EXPECT_EQ(in.GetAxis("Vertical"), c.vertical) << c.name;
}

using K = engine::KeyCode;
// W gives +1 and the down arrow -1 on the vertical axis, so together they read 0. D and the right
// arrow both mean +1, yet the result is 1 and not 2.
INSTANTIATE_TEST_SUITE_P(Input, Axes,
                         ::testing::Values(AxisCase{"nothing", {}, 0, 0},
                                           AxisCase{"right arrow", {K::RightArrow}, 1, 0},
                                           AxisCase{"a", {K::A}, -1, 0},
                                           AxisCase{"w and down cancel", {K::W, K::DownArrow}, 0, 0},
                                           AxisCase{"d and s", {K::D, K::S}, 1, -1},
                                           AxisCase{"both rights count once", {K::D, K::RightArrow}, 1, 0}));

TEST(Input, SetAxisIsClampedAndOverridesTheKeys) {
    engine::Input in;
    // The queued 3.0 is cut to 1, and it wins over the A key pressed below, which alone would give
    // -1.
    in.queueAxis("Horizontal", 3.0f);
    in.queueAxis("Throttle", -0.25f);
    // NaN fails every comparison, so a plain clamp would let it through. It has to read as 0, like
    // an axis that was never set.
    in.queueAxis("Brake", std::numeric_limits<float>::quiet_NaN());
    in.queueKey(engine::KeyCode::A, true);
    in.beginFrame();
    EXPECT_EQ(in.GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(in.GetAxis("Throttle"), -0.25f);
    EXPECT_EQ(in.GetAxis("Brake"), 0.0f);
    EXPECT_EQ(in.GetAxis("Unknown"), 0.0f);
}

// A single queueTap call spreads over two frames, Began and then Ended, and the touch is gone in
// the third.
TEST(Input, TapBeginsThenEndsThenIsGone) {
    engine::Input in;
    in.queueTap({10, 20});
    EXPECT_EQ(in.touchCount(), 0);
    in.beginFrame();
    // A fatal assertion, because the next lines index touch 0.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position.x, 10);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TwoTapsHaveTheirOwnFingers) {
    engine::Input in;
    in.queueTap({1, 1});
    in.queueTap({2, 2});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    // Both taps are live in the same frame, so only the finger id tells them apart.
    EXPECT_NE(in.GetTouch(0).fingerId, in.GetTouch(1).fingerId);
}

TEST(Input, MouseButtonsAndPosition) {
    engine::Input in;
    in.queueMouse({5, 6}, 0, true);
    in.beginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.mousePosition().y, 6);
    in.queueMouse({7, 8}, 0, false);
    in.beginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    // Button 7 was never pressed and -1 is no valid index; both must simply read as not pressed.
    EXPECT_FALSE(in.GetMouseButton(7));
    EXPECT_FALSE(in.GetMouseButtonDown(-1));
}

// One pointer feeds the touch list and mouse button 0 alike. The touch goes through Began,
// Stationary, Moved and Ended, one phase per frame, and then disappears.
TEST(Input, APointerHeldMovedAndReleasedIsADrag) {
    engine::Input in;
    in.queuePointerDown({10, 10});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.pointerHeld());
    in.beginFrame();  // held still
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Stationary);
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    // The mouse axes hold the movement of the current frame, so a pointer at rest reads 0.
    EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
    in.queuePointerMove({30, 5});
    in.beginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).position.x, 30);
    // From x 10 to 30 is 20 pixels and reads 2.0, so a pixel counts 0.1. From y 10 to 5 gives
    // -0.5, so y grows upwards.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);   // 20 pixels
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -0.5f);  // 5 pixels down
    in.queuePointerUp({30, 5});
    in.beginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // The pointer is no longer held in the frame that still lists its touch as Ended.
    EXPECT_FALSE(in.pointerHeld());
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.GetMouseButton(0));
}

struct KeyNameCase {
    const char* text;
    engine::KeyCode key;  // None: unknown
};

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, ReadCaseInsensitivelyWithAliases) {
    auto k = engine::keyFromName(GetParam().text);
    // A row that expects None wants an empty result, even for the text "none": the None key cannot
    // be asked for by name.
    if (GetParam().key == engine::KeyCode::None) {
        EXPECT_FALSE(k.has_value()) << GetParam().text;
        return;
    }
    ASSERT_TRUE(k.has_value()) << GetParam().text;
    EXPECT_EQ(*k, GetParam().key) << GetParam().text;
    // The name may differ from the text that was read. "up" gives UpArrow, and the name of UpArrow
    // must lead back to that same key.
    EXPECT_EQ(engine::keyFromName(engine::keyName(*k)), k) << "names read back";
}

INSTANTIATE_TEST_SUITE_P(Input, KeyNames,
                         ::testing::Values(KeyNameCase{"F5", K::F5}, KeyNameCase{"f5", K::F5},
                                           KeyNameCase{"space", K::Space}, KeyNameCase{"up", K::UpArrow},
                                           KeyNameCase{"Esc", K::Escape}, KeyNameCase{"w", K::W},
                                           KeyNameCase{"Alpha3", K::Alpha3}, KeyNameCase{"none", K::None},
                                           KeyNameCase{"F13", K::None}, KeyNameCase{"", K::None}));

}  // namespace inputtest
