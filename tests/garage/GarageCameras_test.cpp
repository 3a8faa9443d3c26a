/*
 * Runs an orbiting camera and a gliding viewpoint mover in one small text scene and checks where
 * they end up. SetUp loads the scene; the tests then queue presses and axis values and advance
 * time by frames or by physics steps. Orbit turn, damping and distance are measured after physics
 * steps, while the mover's glide is measured per frame. Tests that measure a change in the orbit
 * run one frame first, so that the start values are in place before anything is compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/flow_test_scenes.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/LerpCamera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/scene.h"

namespace {

using carsim::DragMouseOrbitAutomated;
using carsim::LerpCamera;
using engine::Vec3;

// The orbit camera around a pivot over the car, a wall on layer 9 off to one
// side, and a mover with its seven viewpoints.
constexpr const char* kCameras = R"({"objects": [
  {"name": "Pivot", "position": [0, 0.8, 0]},
  {"name": "Main Camera", "position": [0, 2, -5], "rotation": [10, 0, 0],
   "components": [{"type": "Camera"}, {"type": "DragMouseOrbitAutomated", "target": "Pivot", "Layermask": 512}]},
  {"name": "Wall", "layer": 9, "position": [20, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 10, 10]}]},
  {"name": "Rig", "components": [{"type": "LerpCamera", "Camera": "Mover",
     "initialPosition": "Views/Initial", "PaintPosition": "Views/Paint", "DecalsPosition": "Views/Decals",
     "RimPosition": "Views/Rim", "SmokePosition": "Views/Smoke", "SpoilerPosition": "Views/Spoiler",
     "RoofSpookPosition": "Views/Roof"}]},
  {"name": "Mover", "position": [0, 1, 0]},
  {"name": "Views", "children": [
    {"name": "Initial", "position": [0, 1, 0]}, {"name": "Paint", "position": [0, 1, 1]},
    {"name": "Decals", "position": [1, 1, 0]}, {"name": "Rim", "position": [0.9, 0.4, 1.4]},
    {"name": "Smoke", "position": [0.9, 0.4, -1.4]}, {"name": "Spoiler", "position": [0, 1.3, -2]},
    {"name": "Roof", "position": [0, 1.8, 0]}]}
]})";

struct Cameras : ::testing::Test {
    engine::Engine e;
    DragMouseOrbitAutomated* orbit = nullptr;
    LerpCamera* lerp = nullptr;
    // Read by the hit test at the moment it is asked, so a test flips it before queuing the press
    // or release it should apply to.
    bool pointerOverUI = false;

    void SetUp() override {
        ASSERT_NE(flowtest::adoptText(e, "Garage", kCameras), nullptr);
        orbit = e.Find("Main Camera")->GetComponent<DragMouseOrbitAutomated>();
        lerp = e.Find("Rig")->GetComponent<LerpCamera>();
        e.input().setUiHitTest([this](engine::Vec2) { return pointerOverUI; });
    }
    // Runs frames until `n` more physics steps have run.
    void steps(int n) {
        // The 1e-6 keeps rounding in the sum from costing an extra step. From 0.02, steps(1) waits
        // for 0.039999, which the step to 0.04 satisfies.
        const double until = e.time().fixedTime() + n * engine::Time::kFixedDeltaTime - 1e-6;
        while (e.time().fixedTime() < until) e.frame();
    }
    void press(bool down) { e.input().queueMouse({640, 360}, 0, down); }
    Vec3 camera() const { return e.Find("Main Camera")->transform().position(); }
    Vec3 mover() const { return e.Find("Mover")->transform().position(); }
};

TEST_F(Cameras, StartTakesTheCamerasYawAndPitch) {
    e.runFrames(1);
    EXPECT_NEAR(orbit->rotationXAxis, 10, 1e-3f);
    // Headings of 0 and 360 both come out as 0 here. The tolerance leaves room for one auto-turn
    // step of 0.06 in the first frame.
    EXPECT_NEAR(std::fmod(orbit->rotationYAxis + 360.0f, 360.0f), 0, 0.1f);
}

TEST_F(Cameras, ACameraSetLookingUpStartsBelowTheHorizonNotAtTheTopLimit) {
    // Set before the first frame, because the start reads it. A pitch of -10 can read back as 350,
    // which the -20 to 80 range would clamp to 80.
    e.Find("Main Camera")->transform().setEulerAngles({-10, 0, 0});
    e.runFrames(1);
    EXPECT_NEAR(orbit->rotationXAxis, -10, 1e-3f);
}

TEST_F(Cameras, UndisturbedItTurnsBySixHundredthsOfADegreeAStepAndKeepsItsDistance) {
    e.runFrames(1);
    const float yaw = orbit->rotationYAxis;
    steps(1);
    EXPECT_NEAR(orbit->rotationYAxis - yaw, 0.06f, 1e-4f);  // 120 × 0.005 × 5 × 0.02
    // The yaw took the full 0.06, so the damping comes after the turn: 0.06 × 0.96 = 0.0576 is
    // left.
    EXPECT_NEAR(orbit->velocityX, 0.06f * (1 - 0.04f), 1e-5f) << "damped by step × smoothTime";
    steps(50);
    // The scene puts the camera about 5.14 from the pivot (1.2 up, 5 back), so the 5 comes from
    // the orbit's own distance and not from the placement.
    EXPECT_NEAR(engine::distance(camera(), {0, 0.8f, 0}), 5, 1e-3f);
}

TEST_F(Cameras, WithoutATargetNothingMoves) {
    orbit->target = nullptr;
    const Vec3 before = camera();
    steps(10);
    EXPECT_EQ(camera(), before);
    EXPECT_EQ(orbit->velocityX, 0);
}

TEST_F(Cameras, ADragOffTheInterfaceTurnsTheCameraAndStopsTheAutoTurn) {
    e.runFrames(1);
    press(true);
    // The axis holds its value until another is queued, so both steps below see a 1.
    e.input().queueAxis("Mouse X", 1);
    steps(1);
    EXPECT_TRUE(orbit->dragging);
    const float v = orbit->velocityX;
    steps(1);
    // One drag step adds 2.4 to the velocity and then damps the sum. An auto-turn still running
    // would add another 0.0576, well outside the tolerance.
    EXPECT_NEAR(orbit->velocityX, (v + 120 * 0.02f) * (1 - 0.04f), 1e-3f);
    e.input().queueAxis("Mouse X", 0);
    press(false);
    steps(1);
    EXPECT_FALSE(orbit->dragging);
}

TEST_F(Cameras, APressThatStartsOnTheInterfaceStartsNoDrag) {
    e.runFrames(1);
    pointerOverUI = true;
    press(true);
    e.input().queueAxis("Mouse X", 1);
    steps(3);
    EXPECT_FALSE(orbit->dragging);
    EXPECT_GT(orbit->velocityX, 0);
    // Three auto-turn steps add at most 3 × 0.06 = 0.18, while a single drag step would leave over
    // 2.
    EXPECT_LT(orbit->velocityX, 0.2f) << "still the auto-turn, not the drag";
}

TEST_F(Cameras, AReleaseOverTheInterfaceKeepsTheDragGoingUntilAReleaseOffIt) {
    e.runFrames(1);
    steps(5);  // some auto-turn to die down
    press(true);
    steps(1);
    pointerOverUI = true;
    press(false);
    steps(3);
    EXPECT_TRUE(orbit->dragging);
    const float v = orbit->velocityX;
    steps(1);
    EXPECT_LT(orbit->velocityX, v) << "no auto-turn while dragging: the turn only dies down";
    pointerOverUI = false;
    // The button is already up, so it has to go down again before there can be a release off the
    // interface.
    press(true);
    steps(1);
    press(false);
    steps(1);
    EXPECT_FALSE(orbit->dragging);
}

TEST_F(Cameras, APressInAFrameWithoutAPhysicsStepIsNotLost) {
    // At 60 frames to 50 steps a second every sixth frame has no step.
    auto stepless = [&] {
        const double before = e.time().fixedTime();
        e.frame();
        return e.time().fixedTime() == before;
    };
    int guard = 0;
    while (!stepless() && ++guard < 12) {}
    // After a stepless frame the next five each have a step, so the sixth, which receives the
    // press, has none.
    for (int i = 0; i < 5; ++i) e.frame();
    press(true);
    ASSERT_TRUE(stepless()) << "the press falls in a frame without a step";
    EXPECT_FALSE(orbit->dragging);
    steps(1);
    EXPECT_TRUE(orbit->dragging);
}

TEST_F(Cameras, PitchNeverLeavesItsLimits) {
    e.runFrames(1);
    press(true);
    steps(1);
    for (float dy : {1.0f, -1.0f}) {
        e.input().queueAxis("Mouse Y", dy);
        for (int i = 0; i < 40; ++i) {
            steps(1);
            EXPECT_GE(orbit->rotationXAxis, -20);
            EXPECT_LE(orbit->rotationXAxis, 80);
        }
        // Exact equality holds because the clamp returns the limit itself. Forty steps are enough
        // for the 30 degrees from 10 down to -20 and then the 100 degrees up to 80.
        EXPECT_FLOAT_EQ(orbit->rotationXAxis, dy > 0 ? -20.0f : 80.0f) << "dragging up lowers the pitch";
    }
}

TEST_F(Cameras, ScrollingStopsAtTheZoomLimits) {
    e.runFrames(1);
    // The wall's near face is at x 19.5, beyond the far limit of 15, so no obstacle shortens the
    // distance here.
    for (float scroll : {1.0f, -1.0f}) {
        e.input().queueAxis("Mouse ScrollWheel", scroll);
        steps(10);
        EXPECT_FLOAT_EQ(orbit->distance, scroll > 0 ? 0.5f : 15.0f);
    }
    e.input().queueAxis("Mouse ScrollWheel", 0);
    steps(1);
    EXPECT_NEAR(engine::distance(camera(), {0, 0.8f, 0}), 15, 1e-3f);
}

TEST_F(Cameras, AnObstacleBetweenPullsTheCameraInWithinItsLimits) {
    struct Case { float wallAt; float want; };
    // The camera sits 5 behind the pivot (z -5). A wall at z -4 is hit 3.5
    // from the pivot (its near face): 5 - 3.5 = 1.5. A wall at z -1 is hit
    // 0.5 out: 4.5. A wall right in front of the camera would take the
    // written formula below distanceMin; it stops there.
    const Case cases[] = {{-4, 1.5f}, {-1, 4.5f}, {-5.2f, 0.5f}};
    for (const Case c : cases) {
        // Reloads the scene for each case, which resets the distance and refreshes `orbit`; the
        // wall must therefore be looked up afterwards.
        SetUp();
        auto* wall = e.Find("Wall");
        wall->transform().setPosition({0, 0.8f, c.wallAt});
        // The box is 1 thick along x. The quarter turn points that side along z, so the near face
        // lies 0.5 in front of the wall's centre: for -5.2 that is 4.7 from the pivot, and 5 - 4.7
        // = 0.3 is raised to 0.5.
        wall->transform().setRotation(engine::Quat::euler({0, 90, 0}));
        e.runFrames(1);
        // Changed only after the first frame has set the start values. Without the auto-turn the
        // camera stays on the line through the wall.
        orbit->isAuomated = false;
        orbit->distance = 5;
        e.Find("Main Camera")->transform().setPosition({0, 0.8f, -5});
        steps(1);
        EXPECT_NEAR(orbit->distance, c.want, 1e-3f) << "wall at z " << c.wallAt;
        EXPECT_GE(orbit->distance, orbit->distanceMin);
    }
}

TEST(ClampAngle, WrapsOnceThenClamps) {
    struct Case { float angle, min, max, want; };
    // -730 becomes -370 after one wrap; a second would give -10. In the last case the limits are
    // in reverse order, and 50, lying between them, comes back unchanged.
    const Case cases[] = {{10, -20, 80, 10}, {90, -20, 80, 80}, {-30, -20, 80, -20},
                          {-370, -20, 80, -10}, {370, -20, 80, 10}, {-730, -400, 400, -370},
                          {50, 80, -20, 50}};
    for (const Case c : cases)
        EXPECT_FLOAT_EQ(DragMouseOrbitAutomated::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(Cameras, TheMoverIsIdleUntilAskedAndThenCoversAThirtiethOfTheWayAFrame) {
    e.runFrames(5);
    EXPECT_EQ(mover(), Vec3(0, 1, 0));
    EXPECT_EQ(lerp->_Cam, Vec3(0, 1, 0));
    lerp->StartCamLerp(1);  // paint: (0, 1, 1)
    e.runFrames(1);
    EXPECT_NEAR(mover().z, 1.0f / 30.0f, 1e-5f);
    e.runFrames(1);
    // Each frame covers a thirtieth of what is left, not of the whole way: 0.0333, then 0.0333 +
    // 0.9667 / 30 = 0.0656.
    EXPECT_NEAR(mover().z, 1.0f / 30.0f + (1 - 1.0f / 30.0f) / 30.0f, 1e-5f);
}

TEST_F(Cameras, TheMoverReachesEachViewpoint) {
    const char* views[] = {"Initial", "Paint", "Decals", "Rim", "Smoke", "Spoiler", "Roof"};
    e.runFrames(1);
    // Counts down because the mover already stands at viewpoint 0, where a first glide would prove
    // nothing. Six seconds are about 360 frames, which leave roughly 0.000005 of the way.
    for (int i = 6; i >= 0; --i) {
        lerp->StartCamLerp(i);
        e.runFor(6);
        const Vec3 want = e.Find(std::string("Views/") + views[i])->transform().position();
        EXPECT_NEAR(engine::distance(mover(), want), 0, 1e-3f) << views[i];
        EXPECT_EQ(lerp->destinationPosition, want);
    }
}

TEST_F(Cameras, AViewpointNumberOutOfRangeKeepsTheLastDestination) {
    e.runFrames(1);
    lerp->StartCamLerp(3);
    e.runFrames(10);
    // Asked for in mid-glide, after about 29% of the way: the number is recorded, but the glide to
    // the rim viewpoint carries on.
    lerp->StartCamLerp(7);
    e.runFor(6);
    EXPECT_EQ(lerp->LerpToIndex, 7);
    EXPECT_NEAR(engine::distance(mover(), {0.9f, 0.4f, 1.4f}), 0, 1e-3f);
}

}  // namespace
