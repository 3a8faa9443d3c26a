// The tweening stand-in: a punch swings out and settles back, a scale tween
// ends at its target, Restart replays from the beginning, and the timing
// follows the clock.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace carsim_test {
namespace {

using tween::TweenAnimation;

// `configure` is a plain function pointer, so the lambdas passed in cannot capture anything. It
// runs before the scene is adopted, so the animation starts with its settings in place.
struct TweenScene {
    engine::Engine e;
    TweenAnimation* anim = nullptr;
    engine::GameObject* go = nullptr;
    explicit TweenScene(void (*configure)(TweenAnimation&)) {
        auto scene = std::make_unique<engine::Scene>(e, "MainMenu");
        auto obj = std::make_unique<engine::GameObject>("Btn");
        anim = obj->AddComponent<TweenAnimation>();
        configure(*anim);
        // Taken before the move below, which hands over ownership but leaves the object where it
        // is, so `go` and `anim` stay valid.
        go = obj.get();
        scene->addRoot(std::move(obj));
        e.scenes().adoptNow(std::move(scene));
        e.runFrames(1);
    }
    float x() const { return go->transform().localScale().x; }
};

TEST(TweenAnimation, APunchSwingsOutAndSettlesWhereItStarted) {
    TweenScene t([](TweenAnimation& a) { a.amount = {0.5f, 0.5f, 0.5f}; a.duration = 1.0f; });
    t.anim->Restart();
    t.e.runFrames(30);  // halfway: sin(pi/2) * (1 - 0.5) * 0.5
    EXPECT_NEAR(t.x(), 1.25f, 1e-3f);
    // That makes 61 frames, one past the full second, so the punch has ended and left the scale
    // exactly where it began.
    t.e.runFrames(31);
    EXPECT_FALSE(t.anim->isPlaying());
    EXPECT_FLOAT_EQ(t.x(), 1.0f);
}

TEST(TweenAnimation, AScaleEndsAtItsTargetAfterTheDelay) {
    TweenScene t([](TweenAnimation& a) {
        a.type = tween::TweenType::Scale;
        a.amount = {2, 2, 2};
        a.duration = 0.5f;
        a.delay = 0.5f;
    });
    t.anim->Restart();
    // These 30 frames use up the delay of half a second, and the scale must not have changed yet.
    t.e.runFrames(30);
    EXPECT_FLOAT_EQ(t.x(), 1.0f);
    // 15 frames are 0.25 s, half the duration, so the scale is halfway from 1 to 2.
    t.e.runFrames(15);
    EXPECT_NEAR(t.x(), 1.5f, 1e-3f);
    t.e.runFrames(20);
    EXPECT_FLOAT_EQ(t.x(), 2.0f);
    EXPECT_FALSE(t.anim->isPlaying());
}

TEST(TweenAnimation, RestartReplaysFromTheStartingScaleEvenAfterAScale) {
    TweenScene t([](TweenAnimation& a) {
        a.type = tween::TweenType::Scale;
        a.amount = {3, 3, 3};
        a.duration = 0.2f;
    });
    t.anim->Restart();
    t.e.runFor(0.5);
    EXPECT_FLOAT_EQ(t.x(), 3.0f);
    // The scale is read with no frame in between: Restart itself puts back the scale from before
    // the first run, not the 3 it ended on.
    t.anim->Restart();
    EXPECT_FLOAT_EQ(t.x(), 1.0f);
    EXPECT_TRUE(t.anim->isPlaying());
}

TEST(TweenAnimation, GameTimeTweensHoldWhileTheGameIsPausedUnscaledOnesGoOn) {
    TweenScene t([](TweenAnimation& a) { a.unscaledTime = false; a.duration = 1.0f; });
    // This one keeps the default for unscaledTime, and the last check shows that it runs on
    // through the pause: 10 frames give 10/60 s.
    TweenAnimation* free = t.go->AddComponent<TweenAnimation>();
    free->duration = 1.0f;
    t.e.runFrames(1);
    t.e.time().setTimeScale(0.0f);
    t.anim->Restart();
    free->Restart();
    t.e.runFrames(10);
    EXPECT_FLOAT_EQ(t.anim->elapsed(), 0.0f);
    EXPECT_NEAR(free->elapsed(), 10.0f / 60.0f, 1e-4f);
}

TEST(TweenAnimation, AnInactiveObjectHoldsItsAnimation) {
    TweenScene t([](TweenAnimation& a) { a.duration = 1.0f; });
    t.anim->Restart();
    t.go->SetActive(false);
    t.e.runFrames(10);
    EXPECT_FLOAT_EQ(t.anim->elapsed(), 0.0f);
    // Switching the object on again is enough to carry on; no second Restart is needed.
    t.go->SetActive(true);
    t.e.runFrames(10);
    EXPECT_GT(t.anim->elapsed(), 0.0f);
}

}  // namespace
}  // namespace carsim_test
