// The navigation agent stand-in: a walker stepped on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace {

using engine::Vec3;
using navigation::NavMeshAgent;

// The raw pointers stay good because the scene adopted by the engine owns the object. The first
// frame runs here so that each test begins with an agent already in a live scene.
struct Walker {
    engine::Engine e;
    engine::GameObject* go = nullptr;
    NavMeshAgent* agent = nullptr;
    Walker() {
        enginetest::SceneBuilder b(e);
        go = b.root(enginetest::object<NavMeshAgent>("Walker"));
        go->transform().setPosition({0, 0.5f, 0});
        agent = go->GetComponent<NavMeshAgent>();
        b.adopt();
        e.runFrames(1);
    }
    Vec3 at() const { return go->transform().position(); }
};

TEST(NavMeshAgent, WalksAtItsSpeedOnTheGroundAndStopsAtTheDestination) {
    Walker w;
    w.agent->speed = 2;
    // Height does not count: from (0, 0.5, 0) the way is sqrt(36 + 64) = 10, though the target
    // lies at y = 9.
    ASSERT_TRUE(w.agent->SetDestination({6, 9, 8}));  // 10 m away on the ground
    EXPECT_NEAR(w.agent->remainingDistance(), 10, 1e-4);
    w.e.runFrames(60);
    // Sixty frames are one second, so 2 m of the 10 are walked.
    EXPECT_NEAR(w.agent->remainingDistance(), 8, 1e-3);
    EXPECT_NEAR(w.at().y, 0.5f, 1e-6);  // keeps to its ground
    // The last 8 m take 4 s, and two spare frames absorb rounding.
    w.e.runFrames(4 * 60 + 2);
    EXPECT_FALSE(w.agent->hasPath());
    EXPECT_NEAR(w.at().x, 6, 1e-4);
    EXPECT_NEAR(w.at().z, 8, 1e-4);
    w.e.runFrames(30);
    EXPECT_NEAR(w.at().x, 6, 1e-4);  // and stays there
}

TEST(NavMeshAgent, TurnsToFaceWhereItWalksAtItsTurningSpeed) {
    Walker w;
    w.agent->angularSpeed = 90;
    w.agent->SetDestination({-20, 0, 0});  // straight to its left
    w.e.runFrames(30);                     // half a second: 45 degrees
    Vec3 f = w.go->transform().forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * engine::kRadToDeg, -45, 1.0);
    // Another second would allow 90 degrees but only 45 are left, so this also catches a turn that
    // overshoots.
    w.e.runFrames(60);
    f = w.go->transform().forward();
    EXPECT_NEAR(f.x, -1, 1e-3);
}

TEST(NavMeshAgent, StoppingDistanceStoppedAndResetPath) {
    Walker w;
    w.agent->stoppingDistance = 1.5f;
    w.agent->SetDestination({0, 0, 5});
    w.e.runFrames(5 * 60);
    EXPECT_FALSE(w.agent->hasPath());
    // It halts 1.5 m short of z = 5.
    EXPECT_NEAR(w.at().z, 3.5f, 1e-3);

    w.agent->SetDestination({0, 0, 20});
    w.agent->isStopped = true;
    w.e.runFrames(60);
    EXPECT_NEAR(w.at().z, 3.5f, 1e-3);
    EXPECT_TRUE(w.agent->hasPath());
    w.agent->isStopped = false;
    // Without dropping the path here, clearing isStopped would let it walk on towards z = 20.
    w.agent->ResetPath();
    w.e.runFrames(60);
    EXPECT_NEAR(w.at().z, 3.5f, 1e-3);
}

TEST(NavMeshAgent, SwitchedOffItForgetsItsWayAndABadPointIsRefused) {
    Walker w;
    w.agent->SetDestination({0, 0, 30});
    w.go->SetActive(false);
    w.go->SetActive(true);
    EXPECT_FALSE(w.agent->hasPath());
    // The path is already gone, so the checks below show that a refused point leaves no new one
    // behind.
    EXPECT_FALSE(w.agent->SetDestination({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
    EXPECT_FALSE(w.agent->hasPath());
    EXPECT_EQ(w.agent->remainingDistance(), 0.0f);
}

}  // namespace
