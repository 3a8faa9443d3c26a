// The demo's camera glide, its score labels and the lifetime of its effects.
#include "demo/CamControl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo/ParticleDestroy.h"
#include "demo/Score.h"
#include "demo/demo_test_scene.h"

namespace {

using carsim::CamControl;
using carsim::CarController;
using engine::Vec3;

// Plays the loaded demo scene for set stretches of game time and measures where the camera stands
// before and after. SetUp opens the scene ahead of the tests, and the helpers look the camera up
// by path on each call, so no pointer is kept across frames. toDriving and toTop reduce the glide
// to one distance from a target pose. Tests write hp and score directly to reach states that play
// would take long to bring about.
class DemoCamera : public demotest::DemoScene {
protected:
    void SetUp() override { open(); }
    engine::Transform& camera() { return find("CameraRig/Main Camera")->transform(); }
    CamControl& control() { return *find("CameraRig/Main Camera")->GetComponent<CamControl>(); }
    float toDriving() { return engine::distance(camera().position(), control().normPos->position()); }
    float toTop() { return engine::distance(camera().position(), control().topPos->position()); }
    // Angle between the camera's view and a pose's, degrees.
    static float angle(const engine::Transform& a, const engine::Transform& b) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN; the clamp turns that into an angle of 0.
        return std::acos(std::clamp(engine::dot(a.forward(), b.forward()), -1.0f, 1.0f)) * engine::kRadToDeg;
    }
};

TEST_F(DemoCamera, GlidesFromTheOpeningViewOntoTheDrivingPoseGentlyAtFirst) {
    const float start = toDriving();
    EXPECT_GT(start, 15) << "it opens ahead of the car, looking back at it";
    e.runFor(0.5);
    EXPECT_GT(toDriving(), 0.9f * start) << "barely moving in the first half second";
    e.runFor(3);
    EXPECT_LT(toDriving(), 0.05f);
    EXPECT_LT(angle(camera(), *control().normPos), 1);
    // Locked on behind the car, looking down the road.
    EXPECT_LT(camera().position().x, carTransform().position().x);
    EXPECT_GT(camera().forward().x, 0.9f);
    EXPECT_NEAR(control().timer, e.time().fixedTime(), 1e-3f);
}

TEST_F(DemoCamera, TheRigFollowsTheCarWithoutTurning) {
    const Vec3 offset = find("CameraRig")->transform().position() - carTransform().position();
    e.input().queueAxis("Horizontal", 1);
    e.runFor(0.4);
    const Vec3 now = find("CameraRig")->transform().position() - carTransform().position();
    EXPECT_LT(engine::distance(now, offset), 1.6f) << "a step behind at most";
    EXPECT_EQ(find("CameraRig")->transform().rotation(), engine::Quat{});
}

TEST_F(DemoCamera, AfterGameOverItDriftsUpToTheOverheadPoseSlowerAsItNears) {
    e.runFor(4);
    car().hp = 0;
    e.frame();
    ASSERT_TRUE(CarController::gameOver);
    const float d0 = toTop();
    e.runFor(1);
    const float d1 = toTop();
    e.runFor(1);
    const float d2 = toTop();
    EXPECT_LT(d1, d0);
    EXPECT_LT(d2, d1);
    // The samples lie one second apart, so the differences compare speeds: 30, 24, 19.2 passes
    // with steps of 6 and 4.8, while a constant 6 would fail.
    EXPECT_LT(d1 - d2, d0 - d1) << "each step closes distance / 5000 of the way";
    e.runFor(60);
    EXPECT_LT(toTop(), 0.25f * d0);
    EXPECT_GT(camera().position().y, 20) << "high over the car";
}

TEST_F(DemoCamera, BothScoreLabelsShowTheScore) {
    CarController::score = 12;
    e.frame();
    EXPECT_EQ(find("Canvas/GameUI/Score")->GetComponent<engine::Text>()->text, "12");
    EXPECT_EQ(find("Canvas/GameOverUI/FinalScore")->GetComponent<engine::Text>()->text, "0")
        << "the hidden panel's label waits until it is shown";
    car().hp = 0;
    // The first frame brings the game over and shows the panel; the second gives the label on it
    // time to update.
    e.runFrames(2);
    EXPECT_EQ(find("Canvas/GameOverUI/FinalScore")->GetComponent<engine::Text>()->text, "12");
}

TEST_F(DemoCamera, AnEffectGoesOnceItHasLivedItsLifetime) {
    const engine::GameObject* original = car().explosionParticle.get();
    ASSERT_NE(original, nullptr);
    const float life = original->GetComponent<carsim::ParticleDestroy>()->lifeTime;
    // A Ref reads null once its object is destroyed, which the last check relies on; a raw pointer
    // would dangle there.
    engine::Ref<engine::GameObject> effect = e.Instantiate(*original, {50, 0, 0}, {});
    e.runFor(life - 0.05);
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_NEAR(effect->GetComponent<carsim::ParticleDestroy>()->t, life - 0.05f, 0.02f);
    e.runFor(0.1);
    EXPECT_EQ(effect.get(), nullptr);
}

}  // namespace
