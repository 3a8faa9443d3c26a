// The demo car in the shipped "Game" scene: speed and steering, figures and
// obstacles, the side walls, game over, and what it takes over at start.
#include "demo/CarController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "demo/demo_test_scene.h"
#include "platform/decal/box_unwrap.h"
#include "platform/engine/audio.h"
#include "platform/engine/input.h"
#include "platform/engine/physics/physics_system.h"

namespace {

using carsim::CarController;
using engine::Vec3;

// Exercises the demo car at three levels: a table calls yawRate directly, the Car fixture plays
// the loaded scene, and CarStart prepares static state before the scene opens. Contacts with
// figures and obstacles are mostly staged: hit puts the car behind an object and calls
// OnTriggerEnter itself, so speed and hp at that moment are exactly what the test wrote. What a
// contact queues, such as a destruction, is then checked before the next frame carries it out.
// Splashes are judged by reading texels of the body's texture.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The table fits smooth * 35 / forwardX, held to -1..1 radians a second: full steering at 75 gives
// 35 / 75 = 7/15, and half steering at 35 gives 0.5.
struct YawCase {
    float smooth, forwardX, expected;
};

class YawRate : public ::testing::TestWithParam<YawCase> {};

TEST_P(YawRate, TurnsLessTheFasterAndNeverAtAStandstill) {
    const YawCase c = GetParam();
    const float got = CarController::yawRate(c.smooth, c.forwardX);
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, c.expected, 1e-5f) << "smooth " << c.smooth << " at " << c.forwardX;
}

// Several rows sit on the edges of the rule: 0.0099 counts as standing while 0.01 already turns,
// and there 0.001 * 35 / 0.01 = 3.5 is held to 1. The last three feed in values that are not
// finite and expect 0, since a NaN here would spread into the car's rotation.
INSTANTIATE_TEST_SUITE_P(
    Table, YawRate,
    ::testing::Values(YawCase{0, 25, 0}, YawCase{0.5f, 35, 0.5f}, YawCase{-0.5f, 35, -0.5f},
                      YawCase{1, 75, 7.0f / 15}, YawCase{1, 25, 1},        // 1.4 rad/s, held to 1
                      YawCase{-1, 25, -1}, YawCase{1, -50, -0.7f},         // backwards the turn flips
                      YawCase{1, 0, 0}, YawCase{1, 0.0099f, 0}, YawCase{1, -0.0099f, 0},  // standing
                      YawCase{0.001f, 0.01f, 1},                           // just moving: at most 1
                      YawCase{kNaN, 25, 0}, YawCase{1, kNaN, 0}, YawCase{1, kInf, 0}));

class Car : public demotest::DemoScene {
protected:
    void SetUp() override { open(); }
    engine::Rigidbody& body() { return *car().carRB; }
    int playCount() { return car().audio->playCount(); }
    // The first live object of the scene whose name contains `part`, nearest the car ahead.
    engine::GameObject* nearestAhead(std::string_view part) {
        engine::GameObject* best = nullptr;
        const float x = carTransform().position().x;
        for (auto* go : roots(part)) {
            const float gx = go->transform().position().x;
            // Objects level with the car or behind it are passed over, and the result stays null
            // when nothing is ahead, so callers assert on it before use.
            if (gx > x && (!best || gx < best->transform().position().x)) best = go;
        }
        return best;
    }
    // The car just behind `go`, touching it, as the physics step that meets it would find them.
    void hit(engine::GameObject& go) {
        carTransform().setPosition({go.transform().position().x - 2.7f, 0, go.transform().position().z});
        // Calling the handler directly runs no physics step and no frame, so the speed does not
        // creep up between the setup and the checks.
        car().OnTriggerEnter(*go.GetComponent<engine::Collider>());
    }
    void clearFigures() {
        // The name is matched in part, so figures already knocked over (TedyBear_Fallen) are
        // removed too.
        for (auto* go : roots("TedyBear")) e.Destroy(go);
    }
    // Texels of the body's texture that a red splash has touched (the body is white).
    int splashed() {
        const engine::Texture* t = bodyTexture();
        // A body without a texture has taken no splash yet, so it counts as 0 rather than as an
        // error.
        if (!t) return 0;
        int n = 0;
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x) {
                const engine::Color c = t->GetPixel(x, y);
                // The comparison adds 1 or 0. A faint splash such as (0.8, 0.6, 0.6) counts; white
                // fails the first two tests, and a grey like (0.5, 0.5, 0.5) fails on r > g.
                n += c.g < 0.9f && c.b < 0.9f && c.r > c.g;
            }
        return n;
    }
};

TEST_F(Car, SpeedsUpByHalfAUnitASecondAlongItsOwnRightAxisPressedOntoTheRoad) {
    const float start = car().speed;
    e.runFor(0.5);  // the first figure stands further on
    // Half a second is 25 physics steps of 20 ms, each adding 0.01.
    EXPECT_NEAR(car().speed, start + 0.25f, 1e-3f);
    const Vec3 v = body().velocity();
    EXPECT_NEAR(v.x, car().speed, 1e-3f);
    EXPECT_FLOAT_EQ(v.y, -5);
    EXPECT_FLOAT_EQ(v.z, 0);
    EXPECT_NEAR(carTransform().position().y, 0, 0.01f) << "the road holds it up";
}

TEST_F(Car, TheSpeedRisesWithoutLimitButTheCarNeverGoesFasterThan75) {
    for (float speed : {74.0f, 100.0f, 1000.0f}) {
        car().speed = speed;
        e.frame();
        EXPECT_LE(body().velocity().x, 75.0f + 1e-3f) << speed;
        EXPECT_GT(car().speed, speed) << "the speed itself keeps rising";
    }
    EXPECT_NEAR(body().velocity().x, 75, 1e-3f);
    // The range is not symmetric: forwards the velocity is held to 75, backwards to 100.
    car().speed = -500;
    e.frame();
    EXPECT_NEAR(body().velocity().x, -100, 1e-3f);
}

TEST_F(Car, SteeringTurnsItAndReleasingHoldsTheNewHeading) {
    e.input().queueAxis("Horizontal", 1);
    e.runFor(0.3);
    EXPECT_GT(car().smooth, 0.9f);
    EXPECT_GT(heading(), 0.2f) << "steering right turns it to its right";
    EXPECT_NEAR(body().angularVelocity().y, 1, 1e-3f) << "at most one radian a second";
    e.input().queueAxis("Horizontal", 0);
    // The steering value eases back to zero after the key is released, so the heading is recorded
    // only after half a second; taken earlier it would still be changing.
    e.runFor(0.5);
    const float held = heading();
    e.runFor(0.3);
    EXPECT_NEAR(heading(), held, 1e-3f);
    EXPECT_LT(carTransform().position().z, -0.5f) << "and it drives off to the right";
}

TEST_F(Car, WithoutSpeedAlongTheRoadSteeringCannotTurnItAndNothingBecomesNaN) {
    // Position y is left out; the checks cover the full rotation and the two axes the car moves
    // along.
    auto finite = [&] {
        const engine::Quat q = carTransform().rotation();
        const Vec3 p = carTransform().position();
        return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
               std::isfinite(p.x) && std::isfinite(p.z);
    };
    // Stopped by the handbrake: that step's velocity is zero.
    e.input().queueAxis("Horizontal", 1);
    e.input().queueKey(engine::KeyCode::G, true);
    e.frame();
    // Steering is held while the velocity is zero, so a yaw rate that divided by the forward speed
    // without a guard would give infinity or NaN here.
    EXPECT_EQ(body().velocity(), Vec3{});
    EXPECT_FLOAT_EQ(body().angularVelocity().y, 0);
    EXPECT_TRUE(finite());
    // Square across the road: no speed along it at all.
    carTransform().setRotation(engine::Quat::angleAxis(90, Vec3::up()));
    e.runFor(0.5);
    EXPECT_FLOAT_EQ(body().angularVelocity().y, 0);
    // heading() is in radians, so this is the 90 degrees set above, unchanged by the steering.
    EXPECT_NEAR(heading(), 1.5707963f, 1e-4f);
    EXPECT_TRUE(finite());
}

TEST_F(Car, TheHandbrakeKeyPressedInAFrameWithoutAPhysicsStepStillStopsTheCar) {
    // Frames of 10 ms: every other frame runs a 20 ms physics step.
    e.virtualClock()->setStep(0.01);
    // Reports whether the frame ran a physics step. An exact comparison is enough, because
    // fixedTime does not move at all in a frame without one.
    auto stepped = [&] {
        const double before = e.time().fixedTime();
        e.frame();
        return e.time().fixedTime() != before;
    };
    // Runs frames until one has stepped, so that the next is known to have no step. The limit of 4
    // keeps a broken clock from looping forever.
    for (int i = 0; i < 4 && !stepped(); ++i) {}
    e.input().queueKey(engine::KeyCode::G, true);
    ASSERT_FALSE(stepped()) << "the press comes in a frame without a step";
    EXPECT_GT(body().velocity().x, 20);
    // The key is up again before any step has run, so a step that read the key's current state
    // would miss the press; it has to be remembered from the frame until the step.
    e.input().queueKey(engine::KeyCode::G, false);
    ASSERT_TRUE(stepped());
    EXPECT_EQ(body().velocity(), Vec3{}) << "the next step still sees it";
    ASSERT_FALSE(stepped());
    ASSERT_TRUE(stepped());
    // The remembered press must be cleared by the step that uses it, or the car would stay braked.
    EXPECT_GT(body().velocity().x, 20) << "and only that step";
}

TEST_F(Car, TheSpeedBarIsEmptyAt20AndFullAt33AndTheHealthBarFollowsHealth) {
    CarController::gameOver = true;  // holds the speed still
    auto settle = [&](float speed) {
        car().speed = speed;
        // The bars ease towards their value, so ten seconds pass before they are read.
        e.runFor(10);
        return car().speedImage->fillAmount();
    };
    EXPECT_NEAR(settle(20), 0, 1e-3f);
    EXPECT_NEAR(settle(33), 1, 1e-3f);
    // Halfway along the bar's range: (26.5 - 20) / 13 = 0.5.
    EXPECT_NEAR(settle(26.5f), 0.5f, 1e-3f);
    // The label shows a scaled speed: 79 fits three times 26.5, which is 79.5, with the fraction
    // dropped.
    EXPECT_EQ(car().speedText->text, "Speed: 79");
    car().hp = 40;
    e.runFor(10);
    EXPECT_NEAR(car().healthImage->fillAmount(), 0.4f, 1e-3f);
}

TEST_F(Car, AFigureHitAtExactly33FallsOverWithAFaintSplashAndNoScore) {
    CarController::gameOver = false;
    engine::GameObject* bear = nearestAhead("TedyBear");
    ASSERT_NE(bear, nullptr);
    const Vec3 at = bear->transform().position();
    // The score needs a speed above 33, so 33 itself still belongs to the slow case, which costs
    // the car 0.2 of its speed.
    car().speed = 33;
    const int before = splashed();
    const int sounds = playCount();
    hit(*bear);
    EXPECT_FLOAT_EQ(car().speed, 32.8f);
    EXPECT_EQ(CarController::score, 0);
    // The figure is only queued for destruction, as no frame has run since the hit; it and its
    // fallen copy exist side by side for now.
    EXPECT_TRUE(bear->destroyQueued());
    ASSERT_EQ(roots("TedyBear_Fallen").size(), 1u);
    EXPECT_EQ(roots("TedyBear_Fallen")[0]->transform().position(), at);
    EXPECT_TRUE(roots("Explosion").empty());
    EXPECT_EQ(playCount(), sounds + 1);
    // A red splash at 0.4 of full strength: faint red over the white body.
    EXPECT_EQ(before, 0);
    EXPECT_GT(splashed(), 100);
    int deep = 0;
    const engine::Texture* t = bodyTexture();
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) deep += t->GetPixel(x, y).g < 0.55f;
    EXPECT_EQ(deep, 0) << "no texel is more than 0.4 of the way to red";
}

TEST_F(Car, AFigureHitFasterThan33ScoresExplodesAheadAndSplashesRed) {
    engine::GameObject* bear = nearestAhead("TedyBear");
    ASSERT_NE(bear, nullptr);
    const Vec3 at = bear->transform().position();
    car().speed = 33.01f;
    hit(*bear);
    EXPECT_EQ(CarController::score, 1);
    EXPECT_FLOAT_EQ(car().speed, 33.01f);
    ASSERT_EQ(roots("Explosion").size(), 1u);
    EXPECT_EQ(roots("Explosion")[0]->transform().position(), (at + Vec3{3.5f, 0, 0}));
    EXPECT_TRUE(roots("TedyBear_Fallen").empty());
    // The full-strength splash lands on the car's front: the body's +z face.
    const engine::Texture* t = bodyTexture();
    ASSERT_NE(t, nullptr);
    // Each face of the body has its own rectangle in the texture; x1 and y1 lie just outside it.
    const auto front = decal::tileOf(decal::Face::PosZ, t->width, t->height);
    int red = 0;
    for (int y = front.y0; y < front.y1; ++y)
        for (int x = front.x0; x < front.x1; ++x) {
            const engine::Color c = t->GetPixel(x, y);
            // Green and blue near 0 mean full strength, since a faint splash leaves them around
            // 0.6. The lower bound on red keeps black texels out of the count.
            red += c.r >= 0.19f && c.g < 0.01f && c.b < 0.01f;
        }
    EXPECT_GT(red, 100);
    e.runFrames(1);
    EXPECT_EQ(find("Canvas/GameUI/Score")->GetComponent<engine::Text>()->text, "1");
}

TEST_F(Car, FiveObstaclesEndTheGameAndASixthTriggerDoesNothing) {
    const carsim::Road& road = *e.Find("Road")->GetComponent<carsim::Road>();
    // The barrier and the bear are set aside for the hits after the game over; the loop uses up
    // copies of the barrier instead.
    engine::GameObject* barrier = e.Instantiate(*road.obstaclePrefab, {200, 0, 0}, {});
    engine::GameObject* bear = e.Instantiate(*road.zombiePrefab, {200, 0, 0}, {});
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* b = e.Instantiate(*barrier, {200, 0, 0}, {});
        hit(*b);
        EXPECT_TRUE(b->destroyQueued());
    }
    // Five hits use up the full 100, so each one costs 20.
    EXPECT_FLOAT_EQ(car().hp, 0);
    EXPECT_EQ(roots("ObstacleHit").size(), 5u);
    EXPECT_FALSE(CarController::gameOver) << "the next physics step ends it";
    e.frame();
    EXPECT_TRUE(CarController::gameOver);
    hit(*barrier);
    EXPECT_FALSE(barrier->destroyQueued());
    // Without the check for game over, a sixth hit would take the health to -20.
    EXPECT_FLOAT_EQ(car().hp, 0);
    hit(*bear);
    EXPECT_FALSE(bear->destroyQueued());
    EXPECT_EQ(CarController::score, 0);
}

TEST_F(Car, GameOverFadesThePanelInAndTheSoundOutStepByStep) {
    car().hp = 0;
    e.frame();
    ASSERT_TRUE(CarController::gameOver);
    EXPECT_FALSE(car().GameUI->activeInHierarchy());
    EXPECT_TRUE(car().GameOverUI->activeInHierarchy());
    auto* fade = car().GameOverUI->GetComponent<engine::Image>();
    EXPECT_GT(fade->color.a, 0);
    EXPECT_LE(fade->color.a, 0.0101f) << "0.005 a step, one or two steps in that frame";
    const float a = fade->color.a, v = e.audio().volume();
    e.runFor(1);  // 50 steps
    // 50 steps of 0.005 make 0.25 for the panel, while the sound drops twice as fast: 50 * 0.01 =
    // 0.5.
    EXPECT_NEAR(fade->color.a - a, 0.25f, 1e-3f);
    EXPECT_NEAR(v - e.audio().volume(), 0.5f, 1e-3f);
    const float speed = car().speed;
    e.runFor(4);
    // By now about 250 steps have run, which would add up to 1.25 for the panel and 2.5 for the
    // sound, so both limits are really reached.
    EXPECT_FLOAT_EQ(fade->color.a, 1) << "never beyond opaque";
    EXPECT_FLOAT_EQ(e.audio().volume(), 0) << "never below silent";
    EXPECT_FLOAT_EQ(car().speed, speed) << "the car no longer drives";
    EXPECT_LT(body().velocity().x, 20) << "it rolls to a stop";
    EXPECT_EQ(CarController::bloodTexture, bodyTexture());
}

TEST_F(Car, ScrapingTheRightWallSlowsItThrowsSparksOnThatSideAndStopsWhenItLeaves) {
    const int sounds = playCount();
    car().speed = 30;
    // Into the wall on its right (at -z), and along it.
    e.input().queueAxis("Horizontal", 1);
    auto frame = [&] {
        // Hitting a figure at this speed would cost 0.2 and add a sound of its own, which would
        // upset the figures checked below.
        clearFigures();  // nothing but the wall slows it here
        e.frame();
    };
    auto run = [&](double seconds) {
        const double end = e.time().time() + seconds;
        while (e.time().time() < end) frame();
    };
    while (!car().rightSparks->activeInHierarchy() && e.time().time() < 5) frame();
    ASSERT_TRUE(car().rightSparks->activeInHierarchy());
    EXPECT_FALSE(car().leftSparks->activeInHierarchy());
    EXPECT_GE(playCount(), sounds + 1) << "the scrape sounds once";
    // Releasing the steering keeps the heading, so the car goes on pressing against the wall.
    e.input().queueAxis("Horizontal", 0);
    const float before = car().speed;
    run(0.2);  // 10 steps against the wall
    // Each step takes 0.5 for the scrape and adds the usual 0.01, so ten steps cost 4.9. From
    // about 30 that ends near 25, still above the 20 where the slowing stops.
    EXPECT_NEAR(car().speed, before - 10 * (0.5f - 0.01f), 0.05f);
    run(5);
    // Lowered only while above 20: it ends just below, then creeps over and is lowered again.
    EXPECT_GT(car().speed, 19.5f);
    EXPECT_LE(car().speed, 20.5f);
    EXPECT_TRUE(car().rightSparks->activeInHierarchy());
    // Away from the wall again: the sparks go out and the car falls quiet.
    while (car().rightSparks->activeInHierarchy() && e.time().time() < 15) {
        clearFigures();
        // steerTowards runs the frame itself, so the figures are cleared just before it and no
        // extra frame is called.
        steerTowards(0);
    }
    EXPECT_FALSE(car().rightSparks->activeInHierarchy());
    EXPECT_FALSE(car().audio->isPlaying());
}

// Has no SetUp that opens the scene: the test must first fill the static state that the car takes
// over or resets at its start.
class CarStart : public demotest::DemoScene {};

TEST_F(CarStart, TheBodyShowsThePaintedTextureAndTheGameStartsAfresh) {
    engine::Texture& painted = e.assets().addTexture("Garage body", 512, 512, {0, 0.5f, 1, 1});
    carsim::BrushPaint::paintedTexture = &painted;
    CarController::score = 7;
    CarController::gameOver = true;
    CarController::bloodTexture = &painted;
    carsim::Road::prefCount = 12;
    e.audio().setVolume(0.2f);
    open();
    EXPECT_EQ(bodyTexture(), &painted);
    EXPECT_EQ(painted.name, "Painted");
    EXPECT_EQ(CarController::score, 0);
    EXPECT_FALSE(CarController::gameOver);
    EXPECT_EQ(CarController::bloodTexture, nullptr) << "no game of this start has ended";
    EXPECT_FLOAT_EQ(e.audio().volume(), 1);
    EXPECT_EQ(carsim::Road::prefCount, 0);
    EXPECT_EQ(roots("TedyBear").size(), 7u) << "the first segment set out the opening group";
    // The first splash paints a copy: the texture the painting screen saved stays as it was.
    const std::vector<uint8_t> pixels = painted.pixels;
    engine::GameObject* bear = roots("TedyBear")[0];
    carTransform().setPosition(bear->transform().position() - Vec3{2.7f, 0, 0});
    // Above 33, so the splash is a full-strength one.
    car().speed = 40;
    car().OnTriggerEnter(*bear->GetComponent<engine::Collider>());
    EXPECT_NE(bodyTexture(), &painted);
    EXPECT_EQ(painted.pixels, pixels);
}

}  // namespace
