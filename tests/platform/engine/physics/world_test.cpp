/*
 * Runs small scenes through World::step and checks the events and body states that come out. A
 * test adds colliders and bodies built by the desc helpers, steps the world, then reads its event
 * lists, which describe the last step only and so must be gathered after each one. Contact begins
 * arrive in collisionEvents, while contactEvents carries stays and exits. User numbers identify
 * the colliders in the text logs. The last part compares repeated random runs bit by bit and
 * checks trigger events against a slow all-pairs reference.
 */
#include "platform/engine/physics/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine::physics {
namespace {

using Phase = TriggerEvent::Phase;
constexpr float kDt = 0.02f;

// With a body given, position is relative to that body; with kNone the collider is static and
// position is in the world.
ColliderDesc boxAt(Vec3 position, Vec3 half, uint64_t user, bool trigger = false, BodyId body = kNone,
                   int layer = 0) {
    ColliderDesc d;
    d.type = ShapeType::Box;
    d.halfExtents = half;
    d.isTrigger = trigger;
    d.layer = layer;
    d.body = body;
    d.pose.position = position;
    d.user = user;
    return d;
}

ColliderDesc sphereAt(Vec3 position, float radius, uint64_t user, bool trigger = false, BodyId body = kNone,
                      int layer = 0) {
    ColliderDesc d = boxAt(position, {}, user, trigger, body, layer);
    d.type = ShapeType::Sphere;
    d.radius = radius;
    return d;
}

// A collider on `body` at the body's origin.
ColliderDesc onBody(ShapeType type, float halfSize, BodyId body, uint64_t user, bool trigger = false, int layer = 0) {
    // halfSize serves as half extent or radius, so both shapes reach equally far along the axes
    // and tests that run with either shape can share their numbers.
    return type == ShapeType::Box ? boxAt({}, {halfSize, halfSize, halfSize}, user, trigger, body, layer)
                                  : sphereAt({}, halfSize, user, trigger, body, layer);
}

BodyDesc bodyAt(Vec3 position, Vec3 velocity = {}, bool gravity = false, bool kinematic = false) {
    BodyDesc d;
    d.pose.position = position;
    d.velocity = velocity;
    d.useGravity = gravity;
    d.isKinematic = kinematic;
    return d;
}

const char* name(Phase p) { return p == Phase::Enter ? "enter" : p == Phase::Stay ? "stay" : "exit"; }

// Events of the last step as "phase:userA-userB" (for triggers: trigger, then other).
template <class Event>
std::string eventLog(std::span<const Event> events) {
    std::string out;
    for (const Event& e : events) {
        if (!out.empty()) out += ' ';
        out += name(e.phase);
        out += ':';
        // The two event types name their user fields differently. if constexpr drops the branch
        // that does not fit the type, while a plain if would still have to compile it and fail.
        if constexpr (std::is_same_v<Event, TriggerEvent>) out += std::to_string(e.triggerUser) + '-' + std::to_string(e.otherUser);
        else out += std::to_string(e.userA) + '-' + std::to_string(e.userB);
    }
    return out;
}
std::string triggerLog(const World& w) { return eventLog(w.triggerEvents()); }
std::string contactLog(const World& w) { return eventLog(w.contactEvents()); }

// The top face is at y = 0, so a shape of half size 0.5 rests with its centre at 0.5.
ColliderDesc ground() { return boxAt({0, -1, 0}, {500, 1, 500}, 100); }

// --- triggers ---------------------------------------------------------------

TEST(WorldTriggers, EnterStayEveryStepThenExit) {
    World w;
    w.addCollider(boxAt({5.25f, 0, 0}, {1, 1, 1}, 1, true));
    BodyId b = w.addBody(bodyAt({0, 0, 0}, {5, 0, 0}));
    w.addCollider(onBody(ShapeType::Sphere, 0.5f, b, 2));

    // The sphere overlaps while its centre is in [3.75, 6.75]; it moves 0.5 m per step.
    std::vector<std::string> log;
    for (int i = 1; i <= 18; ++i) {
        w.step(0.1f);
        log.push_back(triggerLog(w));
    }
    // Entry k belongs to step k + 1. Step 14 moves the centre from 6.5 to 7.0, past the limit of
    // 6.75, but still counts as a stay because the path began inside; the exit comes a step later.
    std::vector<std::string> expected(18);
    expected[7] = "enter:1-2";                              // 3.5 -> 4.0
    for (int i = 8; i <= 13; ++i) expected[i] = "stay:1-2";  // inside, or leaving during 6.5 -> 7.0
    expected[14] = "exit:1-2";                               // 7.0 -> 7.5
    EXPECT_EQ(log, expected);
}

TEST(WorldTriggers, RemovalIsSilentAndComingBackEntersAfresh) {
    World w;
    ColliderId volume = w.addCollider(boxAt({0, 0, 0}, {2, 2, 2}, 1, true));
    BodyId b = w.addBody(bodyAt({0, 0, 0}));
    ColliderId inside = w.addCollider(onBody(ShapeType::Sphere, 0.5f, b, 2));

    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:1-2");
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "stay:1-2");

    // Removal drops the volume's pairs without an exit. The replacement gets user 3, so its enter
    // can be told apart from the old volume's.
    w.removeCollider(volume);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "") << "no exit for a removed volume";
    volume = w.addCollider(boxAt({0, 0, 0}, {2, 2, 2}, 3, true));
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:3-2") << "a volume added around a body";

    w.removeCollider(inside);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
    inside = w.addCollider(onBody(ShapeType::Box, 0.5f, b, 4));
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:3-4") << "a collider added inside a volume";

    // Disabling and enabling gives the same events as removing and adding: no exit, then a fresh
    // enter, though the id stays the same.
    w.setColliderEnabled(volume, false);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
    w.setColliderEnabled(volume, true);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:3-4");

    w.setBodyEnabled(b, false);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
    w.setBodyEnabled(b, true);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:3-4");

    // Removing a body also removes its colliders. The second quiet step shows that no exit comes
    // late either.
    w.removeBody(b);
    EXPECT_FALSE(w.colliderValid(inside));
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
}

TEST(WorldTriggers, RemovingDuringEventHandlingIsSafe) {
    World w;
    for (int i = 0; i < 5; ++i) w.addCollider(boxAt({0, 0, 0}, {2, 2, 2}, 10 + i, true));
    BodyId b = w.addBody(bodyAt({0, 0, 0}));
    w.addCollider(onBody(ShapeType::Sphere, 0.5f, b, 2));
    w.step(kDt);
    ASSERT_EQ(w.triggerEvents().size(), 5u);
    // A handler removing every volume it is told about, and adding one.
    for (const TriggerEvent& e : w.triggerEvents()) w.removeCollider(e.trigger);
    w.addCollider(boxAt({0, 0, 0}, {2, 2, 2}, 20, true));
    // The event list belongs to the finished step, so removals and additions leave it at 5
    // entries. The next step replaces it, with no exits for the removed volumes.
    EXPECT_EQ(w.triggerEvents().size(), 5u);
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:20-2");
}

TEST(WorldTriggers, VolumeAddedAroundARestingBodyEnters) {
    World w;
    w.addCollider(ground());
    // Starts 0.1 above its rest height. After 100 steps, 2 seconds, it lies still, so the volume
    // added next has to be noticed without any movement of the body.
    BodyId b = w.addBody(bodyAt({0, 0.6f, 0}, {}, true));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    for (int i = 0; i < 100; ++i) w.step(kDt);
    ASSERT_EQ(triggerLog(w), "");
    ASSERT_NEAR(w.bodyPose(b).position.y, 0.5f, 0.01f);

    w.addCollider(boxAt({0, 1, 0}, {3, 2, 3}, 7, true));
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:7-2");
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "stay:7-2");
}

TEST(WorldTriggers, KinematicBodiesDetectWhereTheyArePut) {
    World w;
    w.addCollider(boxAt({50, 0, 0}, {1, 1, 1}, 1, true));
    BodyId k = w.addBody(bodyAt({0, 0, 0}, {30, 0, 0}, true, true));
    w.addCollider(onBody(ShapeType::Box, 0.5f, k, 2));
    w.step(kDt);
    EXPECT_EQ(w.bodyPose(k).position, (Vec3{0, 0, 0})) << "kinematic bodies are not integrated";
    w.setBodyPose(k, {{50, 0.5f, 0}, {}});
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:1-2");
    // A kinematic body is tested where it ends up, not along the way. The jump back starts inside
    // the volume and yet gives an exit at once, where a dynamic body that leaves a static volume
    // still has a stay for that step.
    w.setBodyPose(k, {{0, 0, 0}, {}});
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "exit:1-2");
}

TEST(WorldTriggers, BodyTriggersMeetOtherBodies) {
    World w;
    BodyId car = w.addBody(bodyAt({0, 0, 0}));
    w.addCollider(onBody(ShapeType::Sphere, 3, car, 1, true));  // a sensing bubble
    BodyId walker = w.addBody(bodyAt({10, 0, 0}, {}, false, true));
    w.addCollider(onBody(ShapeType::Box, 0.5f, walker, 2));
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "");
    // At 10 the walker's near side was 9.5 away, outside the radius of 3; at 2 it is 1.5 away. The
    // trigger sits on a dynamic body and the walker is kinematic, so neither side is static.
    w.setBodyPose(walker, {{2, 0, 0}, {}});
    w.step(kDt);
    EXPECT_EQ(triggerLog(w), "enter:1-2");
}

// --- no tunnelling -----------------------------------------------------------

class FastBody : public ::testing::TestWithParam<ShapeType> {};

TEST_P(FastBody, CrossingAThinTriggerEntersThenExits) {
    World w;
    w.addCollider(boxAt({10, 0, 0}, {0.05f, 5, 5}, 1, true));
    BodyId b = w.addBody(bodyAt({1, 0, 0}, {100, 0, 0}));
    w.addCollider(onBody(GetParam(), 0.25f, b, 2));
    // 2 m per step: at 9 and at 11 the body is clear of the volume on either side.
    std::vector<std::string> log;
    for (int i = 0; i < 8; ++i) {
        w.step(kDt);
        log.push_back(triggerLog(w));
    }
    // The body goes 1, 3, 5, 7, 9 and then 11, so the fifth step jumps the volume. Only the sweep
    // can see it: the end poses reach to 9.25 and from 10.75, and the volume spans 9.95 to 10.05.
    EXPECT_EQ(log, (std::vector<std::string>{"", "", "", "", "enter:1-2", "exit:1-2", "", ""}));
}

TEST_P(FastBody, StopsAtAThinWall) {
    World w;
    w.addCollider(boxAt({10, 0, 0}, {0.05f, 5, 5}, 1));
    BodyId b = w.addBody(bodyAt({1, 0, 0}, {100, 0, 0}));
    w.addCollider(onBody(GetParam(), 0.5f, b, 2));
    int begins = 0;
    CollisionEvent hit;
    for (int i = 0; i < 20; ++i) {
        w.step(kDt);
        for (const CollisionEvent& e : w.collisionEvents()) {
            ++begins;
            hit = e;
        }
    }
    EXPECT_EQ(begins, 1);
    // The moving body is side A and the static wall side B. The velocity is the one before the
    // impact, and the normal points from B to A.
    EXPECT_EQ(hit.userA, 2u);
    EXPECT_EQ(hit.userB, 1u);
    EXPECT_NEAR(hit.relativeVelocity.x, 100, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
    // The wall's face is at 9.95, so the centre stops near 9.45. The lower bound of 9.0, the last
    // free position, shows that the body was moved up to the wall and not merely held back.
    EXPECT_LE(w.bodyPose(b).position.x, 9.95f - 0.5f + 1e-3f);
    EXPECT_GT(w.bodyPose(b).position.x, 9.0f);
    EXPECT_NEAR(w.velocity(b).x, 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(BodyShapes, FastBody, ::testing::Values(ShapeType::Box, ShapeType::Sphere),
                         [](const auto& info) { return info.param == ShapeType::Box ? "Box" : "Sphere"; });

TEST(WorldSolids, ThinFastPlateStopsAtAThinWall) {
    World w;
    w.addCollider(boxAt({10, 0, 0}, {0.02f, 5, 5}, 1));
    // At 3 m per step from x = 1 the third step would end at 10, the middle of the wall, where the
    // overlap alone does not tell which side the plate came from. Without a stop, ten steps would
    // carry it to 31.
    BodyId b = w.addBody(bodyAt({1, 0, 0}, {150, 0, 0}));
    w.addCollider(boxAt({}, {0.03f, 0.5f, 0.5f}, 2, false, b));
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_LT(w.bodyPose(b).position.x, 10.0f);
}

// --- resting and contacts -----------------------------------------------------

class Resting : public ::testing::TestWithParam<ShapeType> {};

TEST_P(Resting, OnTheGroundBeginsOnceAndSlidesWithoutNewBegins) {
    World w;
    w.addCollider(ground());
    BodyId b = w.addBody(bodyAt({0, 2, 0}, {}, true));
    w.addCollider(onBody(GetParam(), 0.5f, b, 2));
    std::vector<CollisionEvent> events;
    for (int i = 0; i < 300; ++i) {
        w.step(kDt);
        events.insert(events.end(), w.collisionEvents().begin(), w.collisionEvents().end());
    }
    ASSERT_EQ(events.size(), 1u);
    // A fall of 1.5 m ends near 5.4 m/s, and the looser bound leaves room for stepwise
    // integration. The value is the speed before the contact stops the body.
    EXPECT_LT(events[0].relativeVelocity.y, -4.5f) << "fell 1.5 m";
    EXPECT_NEAR(events[0].normal.y, 1, 1e-5f);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.5f, 0.01f);
    EXPECT_NEAR(w.velocity(b).y, 0, 1e-3f);

    // No friction is expected: 10 m/s for 100 steps gives the full 20 m. Gravity presses the body
    // down meanwhile, and the contact has to persist, or steps would report new begins.
    w.setVelocity(b, {10, 0, 0});
    for (int i = 0; i < 100; ++i) {
        w.step(kDt);
        EXPECT_TRUE(w.collisionEvents().empty()) << "step " << i;
    }
    EXPECT_NEAR(w.bodyPose(b).position.x, 20, 0.05f);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(BodyShapes, Resting, ::testing::Values(ShapeType::Box, ShapeType::Sphere),
                         [](const auto& info) { return info.param == ShapeType::Box ? "Box" : "Sphere"; });

TEST(WorldSolids, LeavingAndComingBackBeginsAgain) {
    World w;
    w.addCollider(ground());
    BodyId b = w.addBody(bodyAt({0, 0.5f, 0}, {}, true));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    int begins = 0;
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            w.step(kDt);
            begins += static_cast<int>(w.collisionEvents().size());
        }
    };
    run(10);
    EXPECT_EQ(begins, 1);
    // 5 m/s upward gives about 1.02 s in the air, 51 steps, so the run of 100 covers the landing.
    // The first begin came from the body starting in exact touch with the ground.
    w.setVelocity(b, {0, 5, 0});  // a hop
    run(100);
    EXPECT_EQ(begins, 2);
}

TEST(WorldSolids, GlancingBlowSlidesAlongTheWall) {
    World w;
    w.addCollider(boxAt({5, 0, 0}, {0.1f, 3, 100}, 1));
    BodyId b = w.addBody(bodyAt({0, 0, 0}, {10, 0, 10}));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    int begins = 0;
    for (int i = 0; i < 100; ++i) {
        w.step(kDt);
        begins += static_cast<int>(w.collisionEvents().size());
    }
    EXPECT_EQ(begins, 1);
    // Only the velocity into the wall is taken away. x stops at 4.9 - 0.5 = 4.4, while z keeps 10
    // m/s for 2 seconds and reaches 20.
    EXPECT_NEAR(w.velocity(b).x, 0, 1e-4f);
    EXPECT_NEAR(w.velocity(b).z, 10, 1e-4f);
    EXPECT_NEAR(w.bodyPose(b).position.x, 4.4f, 1e-3f);
    EXPECT_NEAR(w.bodyPose(b).position.z, 20, 1e-3f);
}

TEST(WorldSolids, RelativeVelocityAgainstKinematicAndDynamicBodies) {
    {
        World w;
        BodyId wall = w.addBody(bodyAt({3, 0, 0}, {}, false, true));
        w.setVelocity(wall, {-3, 0, 0});  // reported, not integrated
        w.addCollider(boxAt({}, {0.5f, 2, 2}, 1, false, wall));
        BodyId car = w.addBody(bodyAt({0, 0, 0}, {10, 0, 0}));
        w.addCollider(onBody(ShapeType::Sphere, 0.5f, car, 2));
        std::vector<CollisionEvent> events;
        for (int i = 0; i < 30; ++i) {
            w.step(kDt);
            events.insert(events.end(), w.collisionEvents().begin(), w.collisionEvents().end());
        }
        ASSERT_EQ(events.size(), 1u);
        // The dynamic body is A even though the wall was added first. The relative velocity is A's
        // minus B's, 10 - (-3) = 13, so the wall's set velocity counts although the wall does not
        // move.
        EXPECT_EQ(events[0].userA, 2u);
        EXPECT_NEAR(events[0].relativeVelocity.x, 13, 1e-4f);
        EXPECT_EQ(w.bodyPose(wall).position, (Vec3{3, 0, 0})) << "nothing pushes a kinematic body";
        EXPECT_LE(w.bodyPose(car).position.x, 2.0f + 1e-3f);
    }
    {
        // The gap of 2.2 - 1 = 1.2 closes at 5 + 3 = 8 m/s, so the spheres meet after 0.15 s, in
        // the eighth step. Here the body added first is A.
        World w;
        BodyId a = w.addBody(bodyAt({0, 0, 0}, {5, 0, 0}));
        w.addCollider(onBody(ShapeType::Sphere, 0.5f, a, 1));
        BodyId b = w.addBody(bodyAt({2.2f, 0, 0}, {-3, 0, 0}));
        w.addCollider(onBody(ShapeType::Sphere, 0.5f, b, 2));
        std::vector<CollisionEvent> events;
        for (int i = 0; i < 30; ++i) {
            w.step(kDt);
            events.insert(events.end(), w.collisionEvents().begin(), w.collisionEvents().end());
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].userA, 1u);
        EXPECT_NEAR(events[0].relativeVelocity.x, 8, 1e-4f);
        EXPECT_NEAR(events[0].normal.x, -1, 1e-4f);
        // Equal masses, perfectly inelastic: both go on at the mean velocity.
        EXPECT_NEAR(w.velocity(a).x, 1, 1e-4f);
        EXPECT_NEAR(w.velocity(b).x, 1, 1e-4f);
    }
}

TEST(WorldSolids, ColliderAddedIntoABodyPushesItOut) {
    World w;
    BodyId b = w.addBody(bodyAt({0, 0, 0}));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    // The slab's top is at -0.4 and the box's bottom at -0.5, an overlap of 0.1, which is how far
    // the body is pushed up. It has no velocity, so overlap alone must be enough to begin a
    // contact.
    w.addCollider(boxAt({0, -0.9f, 0}, {5, 0.5f, 5}, 1));
    w.step(kDt);
    ASSERT_EQ(w.collisionEvents().size(), 1u);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.1f, 1e-4f);
    EXPECT_NEAR(w.collisionEvents()[0].normal.y, 1, 1e-5f);
}

TEST(WorldSolids, RestsOnAKinematicPlatform) {
    World w;
    BodyId platform = w.addBody(bodyAt({0, 0, 0}, {}, false, true));
    w.addCollider(boxAt({}, {2, 0.25f, 2}, 1, false, platform));
    BodyId b = w.addBody(bodyAt({0, 3, 0}, {}, true));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    int begins = 0;
    for (int i = 0; i < 200; ++i) {
        w.step(kDt);
        begins += static_cast<int>(w.collisionEvents().size());
    }
    EXPECT_EQ(begins, 1);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.75f, 0.01f);
}

TEST(WorldBodies, DragGravityAndKinematicSwitch) {
    World w;
    BodyId b = w.addBody(bodyAt({0, 0, 0}, {10, 0, 0}, true));
    w.step(0.5f);
    EXPECT_NEAR(w.velocity(b).y, -9.81f * 0.5f, 1e-4f);
    // Gravity goes off here so that the later check can expect the released body to stay exactly
    // where it was.
    w.setUseGravity(b, false);
    w.setVelocity(b, {10, 0, 0});
    BodyDesc dragged = bodyAt({0, 0, 0}, {10, 0, 0});
    dragged.drag = 1;
    BodyId d = w.addBody(dragged);
    w.step(1);
    // One step of 1 s with drag 1 halves the speed, as dividing by 1 + drag * dt does: 10 / 2 = 5.
    EXPECT_NEAR(w.velocity(d).x, 5, 1e-4f);
    w.setKinematic(b, true);
    EXPECT_EQ(w.velocity(b), Vec3{}) << "a body made kinematic stops";
    Pose before = w.bodyPose(b);
    w.step(kDt);
    EXPECT_EQ(w.bodyPose(b).position, before.position);
    w.setKinematic(b, false);
    w.step(kDt);
    EXPECT_EQ(w.bodyPose(b).position, before.position) << "and stays put when released";
}

TEST(WorldSolids, ScrapingAWallStaysEveryStepAndEndsOnceWhenItLeaves) {
    World w;
    w.addCollider(boxAt({0, 0, 5}, {100, 3, 0.1f}, 1));
    BodyId b = w.addBody(bodyAt({0, 0, 0}, {10, 0, 10}));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    std::vector<std::string> log;
    int begins = 0;
    for (int i = 0; i < 60; ++i) {
        w.step(kDt);
        begins += static_cast<int>(w.collisionEvents().size());
        if (begins) log.push_back(contactLog(w));
        // The contact takes away the velocity into the wall, so the push has to be renewed after
        // each step for the scraping to go on. Once i reaches 49 the body is sent away instead,
        // and the exit follows.
        if (i == 49) w.setVelocity(b, {10, 0, -10});  // steers away
        else if (i < 49 && begins) w.setVelocity(b, {10, 0, 10});  // keeps pressing into it
    }
    EXPECT_EQ(begins, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "") << "the step that begins the contact has no stay";
    const auto stays = std::count(log.begin(), log.end(), "stay:2-1");
    EXPECT_GT(stays, 20);
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit:2-1"), 1);
    EXPECT_EQ(log.back(), "") << "nothing after the end";
    for (const CollisionEvent& e : w.contactEvents()) EXPECT_NE(e.phase, Phase::Enter);
}

TEST(WorldSolids, ARemovedWallEndsItsContactSilently) {
    World w;
    ColliderId wall = w.addCollider(boxAt({0, 0, 5}, {100, 3, 0.1f}, 1));
    // Starts in exact touch: 4.4 + 0.5 = 4.9, the wall's face. The contact is thus well under way
    // when the wall goes, and its exit is dropped just as a trigger's is.
    BodyId b = w.addBody(bodyAt({0, 0, 4.4f}, {0, 0, 1}));
    w.addCollider(onBody(ShapeType::Box, 0.5f, b, 2));
    for (int i = 0; i < 5; ++i) w.step(kDt);
    EXPECT_EQ(contactLog(w), "stay:2-1");
    w.removeCollider(wall);
    w.step(kDt);
    EXPECT_EQ(contactLog(w), "");
}

TEST(WorldBodies, SpinTurnsTheBodyAndItsCollidersAboutTheAxis) {
    World w;
    BodyDesc d = bodyAt({0, 0, 0});
    d.angularVelocity = {0, 1, 0};  // one radian a second about up
    BodyId b = w.addBody(d);
    ColliderId c = w.addCollider(boxAt({2, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, false, b));
    // 50 steps make one second, so the turn is one radian and the collider's offset of 2 ends at x
    // = 2 * cos 1, about 1.08.
    for (int i = 0; i < 50; ++i) w.step(kDt);
    const Vec3 right = w.bodyPose(b).rotation * Vec3::right();
    EXPECT_NEAR(right.x, std::cos(1.0f), 1e-4f);
    EXPECT_NEAR(right.z, -std::sin(1.0f), 1e-4f) << "a positive turn about up takes right towards -z";
    EXPECT_NEAR(w.colliderShape(c).center.x, 2 * std::cos(1.0f), 1e-3f) << "the collider turns with its body";
    EXPECT_EQ(w.bodyPose(b).position, Vec3{}) << "a spin alone does not move the body";

    w.setAngularVelocity(b, {0, std::nanf(""), 0});
    EXPECT_EQ(w.angularVelocity(b), Vec3{}) << "a bad number reads as none";
    // A turn is set again first, because the spin was zero after the check above and the next one
    // would pass without proving anything.
    w.setAngularVelocity(b, {0, 2, 0});
    w.setKinematic(b, true);
    EXPECT_EQ(w.angularVelocity(b), Vec3{}) << "a body made kinematic stops turning";

    BodyDesc dragged = bodyAt({0, 0, 0});
    dragged.angularVelocity = {0, 4, 0};
    dragged.angularDrag = 1;
    BodyId s = w.addBody(dragged);
    w.step(1);
    EXPECT_NEAR(w.angularVelocity(s).y, 2, 1e-4f);
}

TEST(WorldSolids, ATurnIntoAWallIsPushedOut) {
    World w;
    ColliderId wall = w.addCollider(boxAt({0, 0, 1.2f}, {100, 3, 0.2f}, 1));
    BodyDesc d = bodyAt({0, 0, 0});
    // The gap to the wall is 0.1. After 25 steps, 0.3 radians, a corner would reach z = 2.2 * sin
    // 0.3 + 0.9 * cos 0.3, about 1.51, well past the wall's face at 1.0, so the body has to give
    // way.
    d.angularVelocity = {0, 0.6f, 0};
    BodyId b = w.addBody(d);
    // A long box beside the wall: turning swings its corners into it.
    ColliderId car = w.addCollider(boxAt({}, {2.2f, 0.5f, 0.9f}, 2, false, b));
    int begins = 0;
    for (int i = 0; i < 25; ++i) {
        w.step(kDt);
        begins += static_cast<int>(w.collisionEvents().size());
        EXPECT_GT(separation(w.colliderShape(wall), w.colliderShape(car)).distance, -1e-3f) << "step " << i;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_LT(w.bodyPose(b).position.z, 0) << "pushed away from the wall";
}

TEST(WorldBodies, StaleIdsAreIgnored) {
    World w;
    ColliderId c = w.addCollider(boxAt({}, {1, 1, 1}, 1));
    w.removeCollider(c);
    ColliderId reused = w.addCollider(boxAt({5, 0, 0}, {1, 1, 1}, 2));
    // The new id differs from the freed one, so calls with the old id cannot reach the newer
    // collider. The position check below shows that setColliderPose with the stale id changed
    // nothing.
    EXPECT_NE(c, reused);
    EXPECT_FALSE(w.colliderValid(c));
    w.setColliderPose(c, {{100, 0, 0}, {}});
    w.removeCollider(c);
    EXPECT_TRUE(w.colliderValid(reused));
    EXPECT_EQ(w.colliderShape(reused).center, (Vec3{5, 0, 0}));
    BodyId b = w.addBody(bodyAt({}));
    w.removeBody(b);
    EXPECT_FALSE(w.bodyValid(b));
    w.setVelocity(b, {1, 0, 0});
    // Adding to a removed body gives kNone and creates nothing, which the count of 1 confirms.
    EXPECT_EQ(w.addCollider(onBody(ShapeType::Box, 1, b, 3)), kNone);
    EXPECT_EQ(w.colliderCount(), 1u);
    EXPECT_EQ(w.bodyCount(), 0u);
}

TEST(WorldBodies, BadNumbersFallBackInsteadOfSpreading) {
    World w;
    float nan = std::nanf("");
    BodyDesc d = bodyAt({nan, 0, 0}, {1, nan, 0});
    d.mass = -3;
    d.pose.rotation = {nan, 0, 0, 1};
    BodyId b = w.addBody(d);
    ColliderDesc c = onBody(ShapeType::Box, 0.5f, b, 1);
    // A negative half extent is taken as its size and NaN as 0, so {-0.5, NaN, 0.5} becomes {0.5,
    // 0, 0.5}. The mass and the layer are out of range as well, and the step must still give
    // finite positions.
    c.halfExtents = {-0.5f, nan, 0.5f};
    c.layer = 77;
    ColliderId id = w.addCollider(c);
    w.step(kDt);
    Pose p = w.bodyPose(b);
    EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
    EXPECT_EQ(w.colliderShape(id).halfExtents, (Vec3{0.5f, 0, 0.5f}));
}

// --- layers ------------------------------------------------------------------

struct LayerCase {
    const char* name;
    int ignoreA, ignoreB;  // -1: nothing ignored
    // Whether layers 8 and 13 still collide, and so whether the wall stops the body.
    bool stopped;
};

class LayerMatrix : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrix, FiltersContactsAndTriggers) {
    const LayerCase& lc = GetParam();
    World w;
    if (lc.ignoreA >= 0) w.setLayerCollision(lc.ignoreA, lc.ignoreB, false);
    EXPECT_EQ(w.layersCollide(8, 13), lc.stopped);
    EXPECT_EQ(w.layersCollide(13, 8), lc.stopped);
    // A trigger gate stands before a solid wall, both on layer 13, with the body on layer 8. If
    // the layers collide, the body stops near x = 5.4; if not, it runs on to 20 and neither event
    // count rises.
    w.addCollider(boxAt({3, 0, 0}, {0.1f, 2, 2}, 1, true, kNone, 13));
    w.addCollider(boxAt({6, 0, 0}, {0.1f, 2, 2}, 2, false, kNone, 13));
    BodyId b = w.addBody(bodyAt({0, 0, 0}, {10, 0, 0}));
    w.addCollider(onBody(ShapeType::Sphere, 0.5f, b, 3, false, 8));
    int triggers = 0, collisions = 0;
    for (int i = 0; i < 100; ++i) {
        w.step(kDt);
        triggers += static_cast<int>(w.triggerEvents().size());
        collisions += static_cast<int>(w.collisionEvents().size());
    }
    EXPECT_EQ(w.bodyPose(b).position.x < 6, lc.stopped);
    EXPECT_EQ(collisions, lc.stopped ? 1 : 0);
    EXPECT_EQ(triggers > 0, lc.stopped);
}

// Switching off 13 and 8 equals switching off 8 and 13, and a pair with a layer out of range
// changes nothing.
INSTANTIATE_TEST_SUITE_P(Layers, LayerMatrix,
                         ::testing::Values(LayerCase{"AllCollideByDefault", -1, -1, true},
                                           LayerCase{"Ignored", 8, 13, false},
                                           LayerCase{"IgnoredTheOtherWayRound", 13, 8, false},
                                           LayerCase{"OtherPairIgnored", 8, 12, true},
                                           LayerCase{"OutOfRangeIgnored", 8, 40, true}),
                         [](const auto& info) { return info.param.name; });

// --- line casts --------------------------------------------------------------

TEST(WorldLinecast, NearestHitWithMasksAndTriggers) {
    World w;
    // Along x the colliders are: the trigger from 1.5 to 2.5, box 1 from 4 to 6, the sphere from 7
    // to 8, and box 2 on layer 3 from 9 to 11. The expected distances are read off these faces.
    ColliderId near = w.addCollider(boxAt({5, 0, 0}, {1, 1, 1}, 1));
    w.addCollider(boxAt({10, 0, 0}, {1, 1, 1}, 2, false, kNone, 3));
    w.addCollider(boxAt({2, 0, 0}, {0.5f, 1, 1}, 3, true));
    BodyId k = w.addBody(bodyAt({7.5f, 0, 0}, {}, false, true));
    w.addCollider(onBody(ShapeType::Sphere, 0.5f, k, 4));

    struct Case {
        Vec3 from, to;
        uint32_t mask;
        bool triggers;
        bool hit;
        uint64_t user;
        float distance;
    };
    // A shape that holds the start is passed over, so from x = 5 the sphere's face at 7 is hit, 2
    // away. The mask 1u << 3 admits layer 3 alone, which leaves box 2. The cast to 3.9 ends 0.1
    // before box 1.
    const Case cases[] = {
        {{0, 0, 0}, {20, 0, 0}, ~0u, false, true, 1, 4},
        {{0, 0, 0}, {20, 0, 0}, 1u << 3, false, true, 2, 9},
        {{0, 0, 0}, {20, 0, 0}, ~0u, true, true, 3, 1.5f},
        {{5, 0, 0}, {20, 0, 0}, ~0u, false, true, 4, 2},  // starts inside box 1
        {{20, 0, 0}, {0, 0, 0}, ~0u, false, true, 2, 9},
        {{0, 0, 0}, {3.9f, 0, 0}, ~0u, false, false, 0, 0},
        {{0, 5, 0}, {20, 5, 0}, ~0u, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_EQ(w.linecast(c.from, c.to, hit, c.mask, c.triggers), c.hit) << c.user << " " << c.distance;
        if (!c.hit) continue;
        EXPECT_EQ(hit.user, c.user);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        Vec3 dir = normalize(c.to - c.from);
        EXPECT_NEAR(distance(hit.point, c.from + dir * c.distance), 0, 1e-4f);
        EXPECT_LT(dot(hit.normal, dir), 0) << "normal faces the caster";
    }
    w.removeCollider(near);
    RaycastHit hit;
    // The defaults leave triggers out: the one at 1.5 is still there, yet the sphere at 7 is the
    // answer.
    ASSERT_TRUE(w.linecast({0, 0, 0}, {20, 0, 0}, hit));
    EXPECT_EQ(hit.user, 4u);
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
}

// --- determinism and the brute-force cross-check ------------------------------

// A busy random scene; returns everything observable, floats as bits.
std::string busyRun(uint32_t seed) {
    std::mt19937 rng(seed);
    // A new distribution per call keeps no state between draws, so the values depend on the seed
    // and the order of draws alone.
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    World w;
    w.addCollider(ground());
    std::vector<ColliderId> statics;
    auto addStatic = [&](int i) {
        // Two of three are triggers. Values in one braced list are drawn left to right, but the
        // order between arguments is left to the compiler, so logs compare only within one build.
        ColliderDesc d = boxAt({u(-100, 100), u(0, 3), u(-100, 100)}, {u(0.5f, 4), u(0.5f, 3), u(0.2f, 4)},
                               1000 + static_cast<uint64_t>(i), i % 3 != 0);
        d.pose.rotation = Quat::euler({0, u(0, 360), 0});
        statics.push_back(w.addCollider(d));
    };
    for (int i = 0; i < 300; ++i) addStatic(i);
    std::vector<BodyId> bodies;
    auto addBody = [&](int i) {
        BodyId b = w.addBody(bodyAt({u(-90, 90), u(1, 5), u(-90, 90)}, {u(-30, 30), 0, u(-30, 30)}, true, i % 4 == 0));
        w.addCollider(onBody(i % 2 ? ShapeType::Box : ShapeType::Sphere, u(0.3f, 1.2f), b, 2000 + static_cast<uint64_t>(i)));
        return b;
    };
    for (int i = 0; i < 12; ++i) bodies.push_back(addBody(i));
    std::string out;
    auto bits = [&](float f) {
        uint32_t x;
        // Decimal text from to_string would round; the raw bits show even a difference in the last
        // place.
        std::memcpy(&x, &f, 4);
        out += std::to_string(x) + ",";
    };
    for (int s = 0; s < 400; ++s) {
        if (s % 50 == 0) w.setVelocity(bodies[static_cast<size_t>(s / 50)], {u(-40, 40), u(0, 5), u(-40, 40)});
        // Volumes and bodies come and go, some while something is inside.
        if (s % 31 == 0) {
            // Removing one and adding one keeps statics at 300. The new user numbers, 1300 + s,
            // stay apart from the first ones, 1000 to 1299.
            size_t k = static_cast<size_t>(rng() % statics.size());
            w.removeCollider(statics[k]);
            statics.erase(statics.begin() + static_cast<std::ptrdiff_t>(k));
            addStatic(300 + s);
        }
        if (s % 97 == 0) {
            // The slot is refilled at once, so bodies holds no removed id when the poses are read
            // below.
            w.removeBody(bodies[11]);
            bodies[11] = addBody(12 + s);
        }
        if (s % 43 == 0) w.setColliderEnabled(statics[static_cast<size_t>(rng() % statics.size())], s % 2 == 0);
        w.step(kDt);
        out += triggerLog(w) + "|";
        for (const CollisionEvent& e : w.collisionEvents()) {
            out += std::to_string(e.userA) + "-" + std::to_string(e.userB) + ":";
            bits(e.relativeVelocity.x), bits(e.relativeVelocity.y), bits(e.relativeVelocity.z);
        }
        for (BodyId b : bodies) bits(w.bodyPose(b).position.x), bits(w.bodyPose(b).position.y);
        out += "\n";
    }
    return out;
}

TEST(WorldDeterminism, IdenticalRunsGiveIdenticalLogs) {
    std::string first = busyRun(99);
    EXPECT_EQ(first, busyRun(99));
    EXPECT_NE(first, busyRun(100)) << "the log does depend on the scene";
    EXPECT_NE(first.find("enter:"), std::string::npos);
}

// Brute force over every static trigger and every body pair, with the
// world's own definition of overlap: a moving (dynamic) collider counts along
// its straight sweep, end included; everything else at its pose.
class BruteForce {
public:
    struct Entry {
        ColliderId id;
        bool trigger;
        int layer;
        BodyId body;  // kNone: static
        bool active = true;
    };
    // The order matters: of two colliders on different bodies, the earlier one is the outer one in
    // step.
    std::vector<Entry> colliders;
    std::set<std::pair<ColliderId, ColliderId>> last;

    // Mirrors the world's silent removal: without it the next step would report exits that the
    // world leaves out. erase returns the next element, so the loop moves on by itself only when
    // nothing was erased.
    void forget(ColliderId id) {
        for (auto it = last.begin(); it != last.end();)
            it = (it->first == id || it->second == id) ? last.erase(it) : std::next(it);
    }

    // Events of one step as (phase, trigger, other), in the world's order.
    std::vector<std::tuple<int, ColliderId, ColliderId>> step(World& w, float dt) {
        struct Before {
            Shape shape;
            Vec3 delta;
            bool moving;
        };
        std::vector<Before> before;
        // Poses and velocities are taken before the world steps, since afterwards the start of the
        // sweep is gone. Velocity * dt gives the true path only while no gravity, drag or contact
        // acts on the body.
        for (const Entry& e : colliders) {
            bool moving = e.body != kNone && !w.isKinematic(e.body);
            before.push_back({w.colliderShape(e.id), moving ? w.velocity(e.body) * dt : Vec3{}, moving});
        }
        w.step(dt);
        std::set<std::pair<ColliderId, ColliderId>> now;
        for (size_t i = 0; i < colliders.size(); ++i) {
            // Two static colliders never form a pair, so the outer one has to sit on a body.
            if (colliders[i].body == kNone) continue;
            for (size_t j = 0; j < colliders.size(); ++j) {
                const Entry& a = colliders[i];
                const Entry& b = colliders[j];
                if (i == j || !a.active || !b.active) continue;
                if (b.body == a.body || (b.body != kNone && j < i)) continue;  // each body pair once
                if (!a.trigger && !b.trigger) continue;
                if (!w.layersCollide(a.layer, b.layer)) continue;
                Shape sa = w.colliderShape(a.id), sb = w.colliderShape(b.id);
                bool hit;
                if (b.body == kNone) {
                    // Against the static world a moving collider's sweep, end included, decides.
                    hit = before[i].moving ? sweepOverlaps(before[i].shape, before[i].delta, sb) : overlaps(sa, sb);
                } else {
                    // Body against body: the final poses, and a dynamic one's sweep past a kinematic one.
                    hit = overlaps(sa, sb);
                    // Two dynamic bodies get no sweep test. List order decides which collider is
                    // the outer one, so the kinematic body can be on either side, hence the
                    // mirrored check that follows.
                    if (!hit && before[i].moving && w.isKinematic(b.body))
                        hit = sweepOverlaps(before[i].shape, before[i].delta, sb);
                    if (!hit && before[j].moving && w.isKinematic(a.body))
                        hit = sweepOverlaps(before[j].shape, before[j].delta, sa);
                }
                if (!hit) continue;
                // Same order as orderTriggerPair: the trigger first, and the lower id first when
                // both are triggers.
                if (a.trigger && b.trigger) now.insert({std::min(a.id, b.id), std::max(a.id, b.id)});
                else if (a.trigger) now.insert({a.id, b.id});
                else now.insert({b.id, a.id});
            }
        }
        // Exits, enters, then stays; the sets are sorted, so each group comes out in ascending
        // pairs. The test compares whole lists and needs this exact order.
        std::vector<std::tuple<int, ColliderId, ColliderId>> events;
        for (const auto& p : last)
            if (!now.count(p)) events.emplace_back(static_cast<int>(Phase::Exit), p.first, p.second);
        for (const auto& p : now)
            if (!last.count(p)) events.emplace_back(static_cast<int>(Phase::Enter), p.first, p.second);
        for (const auto& p : now)
            if (last.count(p)) events.emplace_back(static_cast<int>(Phase::Stay), p.first, p.second);
        last = std::move(now);
        return events;
    }
};

TEST(WorldCrossCheck, MatchesAllPairsBruteForceOnARandomDrive) {
    std::mt19937 rng(2024);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    World w;
    BruteForce ref;
    // Dynamic bodies' solids never push each other (layer 1 ignores itself),
    // so every path stays the straight line the reference assumes.
    w.setLayerCollision(1, 1, false);
    // Keeps triggers on layers 3 and 4 from meeting, so the filter is tried on trigger against
    // trigger too.
    w.setLayerCollision(3, 4, false);

    auto addStatic = [&]() {
        ColliderDesc d = rng() % 2 ? boxAt({u(-150, 150), u(-2, 4), u(-150, 150)},
                                           {u(0.05f, 6), u(0.5f, 4), u(0.05f, 6)}, 0, true, kNone,
                                           2 + static_cast<int>(rng() % 3))
                                   : sphereAt({u(-150, 150), u(-2, 4), u(-150, 150)}, u(0.3f, 5), 0, true, kNone,
                                              2 + static_cast<int>(rng() % 3));
        d.pose.rotation = Quat::euler({u(-20, 20), u(0, 360), u(-20, 20)});
        ref.colliders.push_back({w.addCollider(d), true, d.layer, kNone});
    };
    for (int i = 0; i < 1500; ++i) addStatic();

    std::vector<BodyId> dynamics, kinematics;
    for (int i = 0; i < 5; ++i) {
        // bodyAt leaves gravity off, and the static colliders here are all triggers that stop
        // nothing, so the path stays straight between velocity changes.
        BodyId b = w.addBody(bodyAt({u(-100, 100), u(0, 2), u(-100, 100)}, {u(-60, 60), u(-1, 1), u(-60, 60)}));
        ColliderDesc solid = onBody(i % 2 ? ShapeType::Box : ShapeType::Sphere, u(0.2f, 1.5f), b, 0, false, 1);
        solid.localRotation = Quat::euler({0, u(0, 360), 0});
        ref.colliders.push_back({w.addCollider(solid), false, 1, b});
        if (i % 2 == 0) {
            ColliderDesc sensor = onBody(ShapeType::Sphere, u(1, 3), b, 0, true, 3 + i % 2);
            ref.colliders.push_back({w.addCollider(sensor), true, sensor.layer, b});
        }
        dynamics.push_back(b);
    }
    for (int i = 0; i < 2; ++i) {
        BodyId b = w.addBody(bodyAt({u(-100, 100), 0, u(-100, 100)}, {}, false, true));
        ColliderDesc sensor = onBody(ShapeType::Box, u(0.5f, 2), b, 0, true, 2 + i);
        ref.colliders.push_back({w.addCollider(sensor), true, sensor.layer, b});
        kinematics.push_back(b);
    }

    size_t enters = 0, exits = 0;
    for (int s = 0; s < 500; ++s) {
        // Keep the dynamic bodies inside the area, sometimes turning them.
        for (BodyId b : dynamics) {
            Vec3 p = w.bodyPose(b).position;
            Vec3 v = w.velocity(b);
            // Points the velocity back inward by the sign of the position. Merely flipping it
            // would send a body outward again if it was still beyond 140 a step later.
            if (std::fabs(p.x) > 140) v.x = -std::copysign(std::fabs(v.x), p.x);
            if (std::fabs(p.z) > 140) v.z = -std::copysign(std::fabs(v.z), p.z);
            if (rng() % 40 == 0) v = {u(-60, 60), u(-1, 1), u(-60, 60)};
            w.setVelocity(b, v);
        }
        if (rng() % 3 == 0) w.setBodyPose(kinematics[pick(2)], {{u(-140, 140), u(-1, 2), u(-140, 140)}, {}});
        if (rng() % 25 == 0) {
            size_t i = pick(ref.colliders.size());
            if (ref.colliders[i].body == kNone) {
                w.removeCollider(ref.colliders[i].id);
                // The id is read from the entry, so this has to come before the erase.
                ref.forget(ref.colliders[i].id);
                ref.colliders.erase(ref.colliders.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (rng() % 25 == 0) addStatic();
        if (rng() % 20 == 0) {
            BruteForce::Entry& e = ref.colliders[pick(ref.colliders.size())];
            e.active = !e.active;
            w.setColliderEnabled(e.id, e.active);
            // Disabling is silent, like removal. A layer pair switched off below is not: its
            // colliders drop out of the new set and give an ordinary exit.
            if (!e.active) ref.forget(e.id);
        }
        if (rng() % 60 == 0) w.setLayerCollision(2 + static_cast<int>(rng() % 3), 1, rng() % 2 == 0);

        // ref.step advances the world itself, so the loop has no step call of its own, and the
        // world's events are read after it.
        auto expected = ref.step(w, kDt);
        std::vector<std::tuple<int, ColliderId, ColliderId>> actual;
        for (const TriggerEvent& e : w.triggerEvents()) {
            actual.emplace_back(static_cast<int>(e.phase), e.trigger, e.other);
            enters += e.phase == Phase::Enter;
            exits += e.phase == Phase::Exit;
        }
        // ASSERT stops at the first mismatch, because a wrong history would carry over into the
        // steps after it.
        ASSERT_EQ(actual, expected) << "step " << s;
    }
    // The drive did go through a good number of volumes.
    EXPECT_GT(enters, 250u);
    // Without these counts, a drive that met no volumes would compare empty lists and pass.
    EXPECT_GT(exits, 250u);
}

}  // namespace
}  // namespace engine::physics
