// The path-following stand-in: polylines measured along their length, and
// movers stepping along them on the physics clock.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/transform.h"
#include "platform/path/path.h"

namespace {

using engine::Vec3;

// The tolerance holds for each axis by itself, not for the distance between the points.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Polyline, MeasuresAlongItsSegments) {
    // The segments are 10 and 5 long, so distance 12 lies 2 into the second one, where the line
    // runs along +z.
    path::Polyline open({{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}, false);
    EXPECT_FLOAT_EQ(open.length(), 15);
    expectNear(open.at(4), {4, 0, 0});
    expectNear(open.at(12), {10, 0, 2});
    expectNear(open.at(-3), {0, 0, 0});   // clamped
    expectNear(open.at(99), {10, 0, 5});  // clamped
    expectNear(open.directionAt(12), {0, 0, 1});

    // Closing adds a segment from (10, 0, 5) back to the origin, sqrt(100 + 25) = 11.18 long,
    // which makes 26.18 in all. Distances past either end wrap round instead of being clamped.
    path::Polyline closed({{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}, true);
    EXPECT_NEAR(closed.length(), 15 + std::sqrt(125.0f), 1e-4f);
    expectNear(closed.at(closed.length() + 4), {4, 0, 0});  // wrapped
    expectNear(closed.at(-1), closed.at(closed.length() - 1));
}

TEST(Polyline, DegenerateLines) {
    // With no points there is no length to wrap by, and even a closed line must answer with the
    // origin. A single point is the answer for whatever distance is asked.
    EXPECT_FLOAT_EQ(path::Polyline({}, false).length(), 0);
    expectNear(path::Polyline({}, true).at(3), {});
    expectNear(path::Polyline({{1, 2, 3}}, false).at(3), {1, 2, 3});
    // A repeated waypoint: the direction is taken from the next real segment.
    path::Polyline dup({{0, 0, 0}, {0, 0, 0}, {0, 0, 4}}, false);
    expectNear(dup.directionAt(0), {0, 0, 1});
}

// A path object with waypoints at `points`, as children in order.
path::Path* makePath(enginetest::SceneBuilder& b, std::initializer_list<Vec3> points, bool closed = false) {
    auto* go = b.root(std::make_unique<engine::GameObject>("Path"));
    // The component is added before its waypoints exist, so the path has to pick them up from the
    // children later on.
    auto* p = go->AddComponent<path::Path>();
    p->closed = closed;
    for (Vec3 w : points)
        enginetest::SceneBuilder::child(go, std::make_unique<engine::GameObject>("W"))->transform().setLocalPosition(w);
    return p;
}

// One run of the mover: the first fields set it up, while `at` and `playing` are what is expected
// once `seconds` have passed since it was placed.
struct MoverCase {
    const char* name;
    path::PathLoop loop;
    bool closed;
    float startDistance;
    float seconds;  // of game time at 10 m/s
    Vec3 at;
    bool playing;
};

class PathMoverMoves : public ::testing::TestWithParam<MoverCase> {};

// A path 20 m along +x, then 10 m along +z (and, closed, straight back to the start).
TEST_P(PathMoverMoves, AlongItsPath) {
    const MoverCase& c = GetParam();
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    path::Path* p = makePath(b, {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}}, c.closed);
    auto* moverGo = b.root(std::make_unique<engine::GameObject>("Mover"));
    auto* m = moverGo->AddComponent<path::PathMover>();
    // The mover is set up in full before the scene is adopted, because playOnAwake and
    // startDistance take effect when it starts.
    m->path = p;
    m->speed = 10;
    m->loopType = c.loop;
    m->startDistance = c.startDistance;
    m->playOnAwake = true;
    b.adopt();
    e.runFrames(1);  // Start: the mover is placed at its start
    // The wait follows the physics clock rather than a frame count, since that clock moves in its
    // own steps and not once a frame. The small margin keeps rounding in the summed time from
    // costing an extra frame.
    const double t0 = e.time().fixedTime();
    while (e.time().fixedTime() < t0 + c.seconds - 1e-6) e.runFrames(1);
    // Within one physics step's travel (0.2 m).
    expectNear(moverGo->transform().position(), c.at, 0.2f);
    EXPECT_EQ(m->isPlaying(), c.playing);
}

// The open path is 30 m long. After 3.5 s the mover has gone 35 m: looping, that is 5 m into the
// second lap; turning back, 5 m before the end, at (20, 0, 5). After 6.5 s, 65 m is one trip out
// and back plus 5. Starting at 25, one second also leads to 35 and so to 5. The closed case goes
// one full round and 10 m more.
INSTANTIATE_TEST_SUITE_P(
    Loops, PathMoverMoves,
    ::testing::Values(
        MoverCase{"OnceHalfway", path::PathLoop::Once, false, 0, 1, {10, 0, 0}, true},
        MoverCase{"OnceStopsAtTheEnd", path::PathLoop::Once, false, 0, 5, {20, 0, 10}, false},
        MoverCase{"LoopStartsAgain", path::PathLoop::Loop, false, 0, 3.5f, {5, 0, 0}, true},
        MoverCase{"PingPongTurnsBack", path::PathLoop::PingPong, false, 0, 3.5f, {20, 0, 5}, true},
        MoverCase{"PingPongBackAtTheStart", path::PathLoop::PingPong, false, 0, 6.5f, {5, 0, 0}, true},
        MoverCase{"StartDistanceSetsThePhase", path::PathLoop::Loop, false, 25, 1, {5, 0, 0}, true},
        // Closed: 20 + 10 + sqrt(500) = 52.36 m round.
        MoverCase{"ClosedLoopGoesRound", path::PathLoop::Loop, true, 0, 5.236f + 1, {10, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathMover, StandsStillWhileTheGameIsFrozenAndWithoutAPath) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    path::Path* p = makePath(b, {{0, 0, 0}, {100, 0, 0}});
    auto* moverGo = b.root(std::make_unique<engine::GameObject>("Mover"));
    auto* m = moverGo->AddComponent<path::PathMover>();
    m->path = p;
    m->singleInstance = true;
    // This mover is given no path on purpose; the end of the test starts it all the same.
    auto* lost = b.root(std::make_unique<engine::GameObject>("Lost"))->AddComponent<path::PathMover>();
    lost->transform().setLocalPosition({7, 7, 7});
    b.adopt();
    e.runFrames(1);
    EXPECT_EQ(path::PathMover::instance.get(), m);
    EXPECT_FALSE(m->isPlaying());  // not playOnAwake: waits to be started
    m->Play();
    e.runFrames(30);
    const Vec3 at = moverGo->transform().position();
    EXPECT_GT(at.x, 0);
    // The mover is still playing here, so only the frozen clock holds it in place.
    e.time().setTimeScale(0);
    e.runFrames(30);
    EXPECT_EQ(moverGo->transform().position(), at);

    // Started twice, it logs its error once, does not count as playing and is not moved from where
    // it stood.
    lost->Play();
    lost->Play();
    EXPECT_FALSE(lost->isPlaying());
    expectNear(lost->transform().position(), {7, 7, 7});
    EXPECT_EQ(enginetest::loggedErrors(e).size(), 1u);
}

TEST(PathMover, AOneWayMoverThatArrivedStartsAgainAndFacesItsWay) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    path::Path* p = makePath(b, {{0, 0, 0}, {2, 0, 0}});
    auto* moverGo = b.root(std::make_unique<engine::GameObject>("Mover"));
    auto* m = moverGo->AddComponent<path::PathMover>();
    m->path = p;
    m->orientToPath = true;
    m->playOnAwake = true;
    b.adopt();
    e.runFrames(60);
    EXPECT_FALSE(m->isPlaying());
    expectNear(moverGo->transform().position(), {2, 0, 0});
    expectNear(moverGo->transform().forward(), {1, 0, 0});
    // No frame runs between Play and the checks, so Play itself must put an arrived mover back at
    // the start of the path.
    m->Play();
    EXPECT_TRUE(m->isPlaying());
    expectNear(moverGo->transform().position(), {0, 0, 0});
}

}  // namespace
