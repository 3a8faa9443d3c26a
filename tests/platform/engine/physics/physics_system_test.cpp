/*
 * Checks that the physics system delivers trigger and collision messages to behaviours, keeps
 * bodies and transforms in step, and answers line and ray casts. PhProbe turns each message into a
 * line in the shared gLog, stamped with the frame count, and most checks compare those lines,
 * often in exact order. The engine here runs one fixed step per frame, so a stamp of @3 means the
 * third step. A test builds a scene, adopts it, then alternates between running frames and
 * changing transforms, active flags or colliders.
 */
#include "platform/engine/physics/physics_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace physicssystemtest {

using enginetest::CallLog;
using enginetest::lines;
using enginetest::SceneBuilder;

// Shared by the probes of a scene, so the order of its lines shows which object heard a message
// first.
CallLog gLog;
// Called by a probe after it has logged its line, which lets a test change the scene from inside a
// message. Empty means no hook.
std::function<void(class PhProbe&, const char*)> gHook;

// Logs the physics messages its object receives, with the fixed step they came in.
class PhProbe : public engine::Behaviour {
    CARSIM_COMPONENT(PhProbe, engine::Behaviour)

public:
    engine::Vec3 lastRelativeVelocity{};
    engine::Vec3 lastNormal{};
    // Null before the first collision and also after one with a collider that has no body, so the
    // log is needed to tell the two apart.
    engine::Rigidbody* lastBody = nullptr;

    void OnTriggerEnter(engine::Collider& other) override { note("Enter", other); }
    void OnTriggerStay(engine::Collider& other) override { note("Stay", other); }
    void OnTriggerExit(engine::Collider& other) override { note("Exit", other); }
    void OnCollisionEnter(const engine::Collision& c) override {
        // Kept as copies because the tests read them after the frames have run, when the Collision
        // passed to this call is over.
        lastRelativeVelocity = c.relativeVelocity;
        lastNormal = c.normal;
        lastBody = c.rigidbody;
        note("Collision", *c.collider);
    }

private:
    // Builds lines such as Zone.Enter(Car)@3: receiver, message, other object, frame. The line is
    // added before the hook runs, so a hook that switches objects off does not lose it.
    void note(const char* what, engine::Collider& other) {
        gLog.add(gameObject()->name + "." + what + "(" + other.gameObject()->name + ")@" +
                 std::to_string(engine().time().frameCount()));
        if (gHook) gHook(*this, what);
    }
};
CARSIM_REGISTER(PhProbe)

class PhysicsSystemTest : public ::testing::Test {
protected:
    // gLog and gHook are globals that carry over from one test to the next, so each test starts by
    // resetting them.
    PhysicsSystemTest() : e(oneStepPerFrame()) {
        gLog.clear();
        gHook = nullptr;
    }
    // A hook may capture a test's locals by reference, and those are gone by now. This body runs
    // before the member e is destroyed, so a message sent during the engine's teardown would find
    // no hook to call.
    ~PhysicsSystemTest() override { gHook = nullptr; }
    static engine::EngineOptions oneStepPerFrame() {
        engine::EngineOptions o;
        o.frameStep = 0.02;  // one fixed step per frame keeps the logs readable
        return o;
    }

    // A trigger volume: a static box of the given size.
    engine::GameObject* volume(SceneBuilder& b, const std::string& name, engine::Vec3 at, float size = 4) {
        auto go = std::make_unique<engine::GameObject>(name);
        go->transform().setLocalPosition(at);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // Full edge lengths around the centre: size 4 at the origin covers -2 to 2 on each axis.
        box->size = {size, size, size};
        go->AddComponent<PhProbe>();
        return b.root(std::move(go));
    }
    // A body with a unit box, kinematic unless asked otherwise, without gravity.
    engine::GameObject* body(SceneBuilder& b, const std::string& name, engine::Vec3 at, bool kinematic = true) {
        auto go = std::make_unique<engine::GameObject>(name);
        go->transform().setLocalPosition(at);
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->setKinematic(kinematic);
        // Without gravity a non-kinematic body also stays where the test put it until it is given
        // a velocity.
        rb->setUseGravity(false);
        go->AddComponent<engine::BoxCollider>();
        go->AddComponent<PhProbe>();
        // The builder takes ownership; the returned pointer is valid only as long as the object
        // itself.
        return b.root(std::move(go));
    }

    engine::Engine e;
};

TEST_F(PhysicsSystemTest, TriggerMessagesReachBothObjects) {
    SceneBuilder b(e);
    volume(b, "Zone", {0, 0, 0});
    auto* car = body(b, "Car", {10, 0, 0});
    b.adopt();
    // With Car at x = 10 its unit box begins at 9.5, well clear of the zone's edge at 2.
    e.runFrames(2);
    EXPECT_TRUE(gLog.lines().empty());

    // Three frames inside give Enter on frame 3 and Stay on frames 4 and 5. After the move out,
    // frame 6 brings Exit and no further Stay. In each pair the volume hears first.
    car->transform().setPosition({0, 0, 0});
    e.runFrames(3);
    car->transform().setPosition({10, 0, 0});
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@3", "Car.Enter(Zone)@3", "Zone.Stay(Car)@4", "Car.Stay(Zone)@4",
                                   "Zone.Stay(Car)@5", "Car.Stay(Zone)@5", "Zone.Exit(Car)@6", "Car.Exit(Zone)@6"}));
}

TEST_F(PhysicsSystemTest, InactiveObjectsGetNoTriggerMessages) {
    SceneBuilder b(e);
    auto* zone = volume(b, "Zone", {0, 0, 0});
    auto* holder = b.root(std::make_unique<engine::GameObject>("Holder"));
    auto* car = SceneBuilder::child(holder, std::make_unique<engine::GameObject>("Car"));
    car->AddComponent<engine::Rigidbody>()->setKinematic(true);
    car->AddComponent<engine::BoxCollider>();
    car->AddComponent<PhProbe>();
    // Switched off before adoption, so Car overlaps the zone from the start but is not active in
    // any of the first three frames.
    holder->SetActive(false);
    b.adopt();
    e.runFrames(3);
    EXPECT_TRUE(gLog.lines().empty());
    // The order matters: Zone goes off before Holder comes on, so the overlapping pair never has
    // both sides active at once.
    zone->SetActive(false);
    holder->SetActive(true);
    e.runFrames(3);
    EXPECT_TRUE(gLog.lines().empty());
}

TEST_F(PhysicsSystemTest, DeactivatingABodyInsideSendsNoExitAndReturningEntersAfresh) {
    SceneBuilder b(e);
    volume(b, "Zone", {0, 0, 0});
    auto* car = body(b, "Car", {0, 0, 0});
    b.adopt();
    e.runFrames(2);
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@1", "Car.Enter(Zone)@1", "Zone.Stay(Car)@2", "Car.Stay(Zone)@2"}));
    gLog.clear();
    // Frames 3 to 5 pass with Car inactive. The pair is forgotten rather than paused, which is why
    // frame 6 logs Enter and not Stay.
    car->SetActive(false);
    e.runFrames(3);
    EXPECT_TRUE(gLog.lines().empty()) << ::testing::PrintToString(gLog.lines());
    car->SetActive(true);
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@6", "Car.Enter(Zone)@6"}));
}

TEST_F(PhysicsSystemTest, DisablingTheVolumeColliderSendsNoExit) {
    SceneBuilder b(e);
    auto* zone = volume(b, "Zone", {0, 0, 0});
    body(b, "Car", {0, 0, 0});
    b.adopt();
    e.frame();
    gLog.clear();
    // Only the collider goes off; the object and its probe stay active and could still hear an
    // Exit, yet none is sent. The overlap starts anew with the Enter on frame 4.
    zone->GetComponent<engine::BoxCollider>()->setEnabled(false);
    e.runFrames(2);
    EXPECT_TRUE(gLog.lines().empty());
    zone->GetComponent<engine::BoxCollider>()->setEnabled(true);
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@4", "Car.Enter(Zone)@4"}));
}

TEST_F(PhysicsSystemTest, VolumeActivatedAroundARestingBodyEntersOnTheNextStep) {
    SceneBuilder b(e);
    auto* zone = volume(b, "Zone", {0, 0, 0});
    // Off before adoption, so frames 1 to 3 form no pair. Nothing moves afterwards, so the Enter
    // on frame 4 has to come from the activation alone.
    zone->SetActive(false);
    body(b, "Car", {0.5f, 0, 0});
    b.adopt();
    e.runFrames(3);
    EXPECT_TRUE(gLog.lines().empty());
    zone->SetActive(true);
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@4", "Car.Enter(Zone)@4"}));
}

TEST_F(PhysicsSystemTest, DynamicBodyResting) {
    // A dynamic body that is not moving still meets a volume switched on around it.
    SceneBuilder b(e);
    auto* zone = volume(b, "Zone", {0, 0, 0});
    zone->SetActive(false);
    body(b, "Car", {0.5f, 0, 0}, /*kinematic=*/false);
    b.adopt();
    e.runFrames(2);
    zone->SetActive(true);
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@3", "Car.Enter(Zone)@3"}));
}

TEST_F(PhysicsSystemTest, HandlerSwitchingTheVolumeOffIsSafe) {
    SceneBuilder b(e);
    auto* zone = volume(b, "Zone", {0, 0, 0});
    volume(b, "Zone2", {0.5f, 0, 0});
    body(b, "Car", {0, 0, 0});
    // Switches Zone off in the middle of the first step's messages. The overlap with Zone2 must go
    // on undisturbed, and no line of frame 2 may name Zone as the other object. Whether Car still
    // hears Zone's Enter in frame 1 is left open.
    gHook = [&](PhProbe& p, const char* what) {
        if (p.gameObject()->name == "Zone" && std::string(what) == "Enter") zone->SetActive(false);
    };
    b.adopt();
    e.runFrames(3);
    EXPECT_EQ(gLog.count("Zone.Enter(Car)@1"), 1u);
    EXPECT_EQ(gLog.count("Car.Enter(Zone2)@1"), 1u);
    EXPECT_EQ(gLog.containing("(Zone)@2").size(), 0u);
    EXPECT_EQ(gLog.count("Car.Stay(Zone2)@3"), 1u);
}

TEST_F(PhysicsSystemTest, CollisionEnterCarriesTheRelativeVelocity) {
    SceneBuilder b(e);
    auto wall = std::make_unique<engine::GameObject>("Wall");
    wall->transform().setLocalPosition({3, 0, 0});
    wall->AddComponent<engine::BoxCollider>()->size = {1, 10, 10};
    wall->AddComponent<PhProbe>();
    b.root(std::move(wall));
    auto* car = body(b, "Car", {0, 0, 0}, /*kinematic=*/false);
    b.adopt();
    // The wall's near face is at x = 2.5 and Car's front at 0.5. At 10 units a second the gap of 2
    // takes 0.2 s, about 10 of the 20 frames.
    car->GetComponent<engine::Rigidbody>()->setVelocity({10, 0, 0});
    e.runFrames(20);
    // One line for each probe; the frames after the impact must not add more.
    EXPECT_EQ(gLog.containing("Collision").size(), 2u) << ::testing::PrintToString(gLog.lines());
    auto* carProbe = car->GetComponent<PhProbe>();
    // Each side gets its own velocity minus the other's: 10 - 0 for Car and 0 - 10 for Wall. The
    // normal Car receives points from the wall back towards Car, hence -1.
    EXPECT_NEAR(carProbe->lastRelativeVelocity.x, 10, 0.5);
    EXPECT_NEAR(carProbe->lastNormal.x, -1, 1e-3);
    EXPECT_EQ(carProbe->lastBody, nullptr) << "the wall has no body";
    auto* wallProbe = e.Find("Wall")->GetComponent<PhProbe>();
    EXPECT_NEAR(wallProbe->lastRelativeVelocity.x, -10, 0.5);
    EXPECT_EQ(wallProbe->lastBody, car->GetComponent<engine::Rigidbody>());
    // The centre can get no closer than 2.5 - 0.5 = 2; the extra 0.01 allows for slight
    // penetration.
    EXPECT_LE(car->transform().position().x, 2.01f) << "stopped by the wall";
}

TEST_F(PhysicsSystemTest, ChildCollidersMoveWithTheirBody) {
    SceneBuilder b(e);
    volume(b, "Zone", {10, 0, 0}, 2);
    auto root = std::make_unique<engine::GameObject>("Car");
    auto* rb = root->AddComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    auto* carGo = b.root(std::move(root));
    auto bumper = std::make_unique<engine::GameObject>("Bumper");
    bumper->transform().setLocalPosition({2, 0, 0});
    bumper->AddComponent<engine::BoxCollider>();
    bumper->AddComponent<PhProbe>();
    auto* bumperGo = SceneBuilder::child(carGo, std::move(bumper));
    b.adopt();
    // The collider attaches to the body on its parent, although that parent has no collider of its
    // own.
    EXPECT_EQ(bumperGo->GetComponent<engine::BoxCollider>()->attachedRigidbody(), rb);
    rb->setVelocity({5, 0, 0});
    int enteredAt = -1;
    // Stops at the first frame that logs the Enter. At 0.02 s a step, 1.3 s is frame 65, so 100
    // leaves room; if no Enter comes, enteredAt stays -1 and the check below fails.
    for (int f = 1; f <= 100 && enteredAt < 0; ++f) {
        e.frame();
        if (gLog.count("Bumper.Enter(Zone)@" + std::to_string(f))) enteredAt = f;
    }
    // The bumper's front (x = 2.5 + 5t) meets the zone's back (x = 9) at t = 1.3 s.
    EXPECT_NEAR(enteredAt, 65, 2);
    // The child keeps its local offset of 2, so the body's motion carries the whole hierarchy
    // along.
    EXPECT_NEAR(bumperGo->transform().position().x, carGo->transform().position().x + 2, 1e-4);
    EXPECT_EQ(gLog.count("Car.Enter(Zone)@" + std::to_string(enteredAt)), 0u)
        << "the body's object has no behaviour listening here";
}

TEST_F(PhysicsSystemTest, BodyObjectHearsItsChildCollidersMessages) {
    SceneBuilder b(e);
    volume(b, "Zone", {0, 0, 0});
    auto root = std::make_unique<engine::GameObject>("Car");
    root->AddComponent<engine::Rigidbody>()->setKinematic(true);
    // The probe sits on the body's object and the collider on its child, the reverse of the test
    // above.
    root->AddComponent<PhProbe>();
    auto* carGo = b.root(std::move(root));
    auto bumper = std::make_unique<engine::GameObject>("Bumper");
    bumper->AddComponent<engine::BoxCollider>();
    SceneBuilder::child(carGo, std::move(bumper));
    b.adopt();
    e.frame();
    // The names differ by side: Zone is told of the collider that touched it, Bumper, while the
    // message in the other direction arrives at the body's object, Car.
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Bumper)@1", "Car.Enter(Zone)@1"}));
}

TEST_F(PhysicsSystemTest, TeleportingABodyTakesEffect) {
    SceneBuilder b(e);
    volume(b, "Zone", {0, 0, 0});
    auto* car = body(b, "Car", {0, 0, 0}, /*kinematic=*/false);
    b.adopt();
    e.runFrames(2);
    gLog.clear();
    // Writing the transform of a dynamic body has to replace the pose the simulation holds.
    // Otherwise the step would write the old pose back and no Exit would follow.
    car->transform().setPosition({50, 0, 0});
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Exit(Car)@3", "Car.Exit(Zone)@3"}));
    EXPECT_NEAR(car->transform().position().x, 50, 1e-4) << "the step did not pull it back";
    gLog.clear();
    car->transform().setPosition({0, 0, 0});
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@4", "Car.Enter(Zone)@4"}));
}

TEST_F(PhysicsSystemTest, MovingTheParentOfABodyTeleportsTheBody) {
    SceneBuilder b(e);
    volume(b, "Zone", {20, 0, 0});
    auto* rig = b.root(std::make_unique<engine::GameObject>("Rig"));
    auto car = std::make_unique<engine::GameObject>("Car");
    car->AddComponent<engine::Rigidbody>()->setUseGravity(false);
    car->AddComponent<engine::BoxCollider>();
    car->AddComponent<PhProbe>();
    auto* carGo = SceneBuilder::child(rig, std::move(car));
    b.adopt();
    e.frame();
    // Only the parent is written. Car's world x goes from 0 to 20 through the hierarchy, and the
    // body must take that up before the step for the Enter to come in the same frame.
    rig->transform().setPosition({20, 0, 0});
    e.frame();
    EXPECT_NEAR(carGo->transform().position().x, 20, 1e-4);
    EXPECT_EQ(gLog.lines(), lines({"Zone.Enter(Car)@2", "Car.Enter(Zone)@2"}));
}

TEST_F(PhysicsSystemTest, DynamicBodyFallsAndWritesItsPoseBack) {
    SceneBuilder b(e);
    auto go = std::make_unique<engine::GameObject>("Ball");
    go->transform().setLocalPosition({0, 10, 0});
    go->AddComponent<engine::Rigidbody>();
    go->AddComponent<engine::SphereCollider>();
    auto* ball = b.root(std::move(go));
    b.adopt();
    e.runFrames(50);  // one second
    // After 50 * 0.02 = 1 s the drop is 0.5 * 9.81, about 4.9, which leaves y near 5.1. Fixed
    // steps can be off by roughly 9.81 * 0.02 / 2 = 0.1, within the tolerance.
    EXPECT_NEAR(ball->transform().position().y, 10 - 0.5 * 9.81, 0.3);
    EXPECT_NEAR(ball->GetComponent<engine::Rigidbody>()->velocity().y, -9.81, 0.3);
    // Turned kinematic while falling, the body must stop at once: y is compared for exact equality
    // after ten more frames.
    ball->GetComponent<engine::Rigidbody>()->setKinematic(true);
    float y = ball->transform().position().y;
    e.runFrames(10);
    EXPECT_EQ(ball->transform().position().y, y);
}

TEST_F(PhysicsSystemTest, LinecastFindsTheNearestSolid) {
    SceneBuilder b(e);
    for (float x : {5.0f, 10.0f}) {
        auto go = std::make_unique<engine::GameObject>("Box" + std::to_string(static_cast<int>(x)));
        go->transform().setLocalPosition({x, 0, 0});
        go->AddComponent<engine::BoxCollider>();
        b.root(std::move(go));
    }
    // A trigger in front of both boxes, from 1.5 to 2.5, which the cast has to pass through.
    volume(b, "Zone", {2, 0, 0}, 1);
    b.adopt();
    engine::RaycastHit hit;
    // Asked right after adoption, so the colliders must be found without a step having run.
    ASSERT_TRUE(e.physics().Linecast({0, 0, 0}, {20, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Box5");
    // Box5 covers 4.5 to 5.5, so a line from 0 enters it at 4.5.
    EXPECT_NEAR(hit.distance, 4.5, 1e-4);
    // Nothing stands along the y axis. Along x the first solid begins at 4.5, out of reach for a
    // length of 3.
    EXPECT_FALSE(e.physics().Raycast({0, 0, 0}, {0, 1, 0}, hit, 100));
    EXPECT_FALSE(e.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 3));
}

TEST_F(PhysicsSystemTest, UnloadingTheSceneRemovesItsColliders) {
    SceneBuilder b(e);
    volume(b, "Zone", {0, 0, 0});
    body(b, "Car", {0, 0, 0});
    b.adopt();
    e.frame();
    EXPECT_EQ(e.physics().colliderCount(), 2u);
    SceneBuilder next(e, "Garage");
    next.adopt();
    // Both colliders left with their scene during adopt, before any frame. The two frames that
    // follow step the emptied world.
    EXPECT_EQ(e.physics().colliderCount(), 0u);
    e.runFrames(2);
}

}  // namespace physicssystemtest

namespace physicssystemtest {

// Where a line cast down the y axis at x meets something solid, or "none".
std::string solidAt(engine::Engine& e, float x) {
    // The line runs from y = 10 down to -10, so it meets a unit box at height 0 when x is within
    // half a unit of the box's centre.
    engine::RaycastHit hit;
    if (!e.physics().Linecast({x, 10, 0}, {x, -10, 0}, hit)) return "none";
    return hit.collider->gameObject()->name;
}

// Moves of objects with no physics below them are not reported at all; these
// are the moves that must still reach the physics world.
TEST_F(PhysicsSystemTest, StaticCollidersFollowAncestorsThroughReparentingAndSwitching) {
    SceneBuilder b(e);
    auto* mill = b.root(std::make_unique<engine::GameObject>("Mill"));
    auto* hub = SceneBuilder::child(mill, std::make_unique<engine::GameObject>("Hub"));
    auto* blade = SceneBuilder::child(hub, std::make_unique<engine::GameObject>("Blade"));
    // The only collider sits at the bottom of three levels, so moves of Mill and Hub matter just
    // through what hangs below them.
    auto* box = blade->AddComponent<engine::BoxCollider>();
    auto* crate = b.root(std::make_unique<engine::GameObject>("Crate"));
    b.adopt();
    e.frame();
    EXPECT_EQ(solidAt(e, 0), "Blade");

    mill->transform().setPosition({5, 0, 0});  // two levels up
    e.frame();
    EXPECT_EQ(solidAt(e, 0), "none");
    EXPECT_EQ(solidAt(e, 5), "Blade");

    // Crate is at 0, so Blade hangs from it with an offset of 5. Crate at 20 then puts Blade at
    // 25, while Mill's move to -5 must leave it alone.
    blade->transform().SetParent(&crate->transform());  // kept at x 5
    mill->transform().setPosition({-5, 0, 0});
    crate->transform().setPosition({20, 0, 0});
    e.frame();
    EXPECT_EQ(solidAt(e, -5), "none") << "the old ancestors no longer carry it";
    EXPECT_EQ(solidAt(e, 25), "Blade") << "the new one does";

    // Crate moves once with the collider off and once with it on again, all before the next frame.
    // Blade must end at 40 + 5 = 45.
    box->setEnabled(false);
    crate->transform().setPosition({30, 0, 0});
    box->setEnabled(true);
    crate->transform().setPosition({40, 0, 0});
    e.frame();
    EXPECT_EQ(solidAt(e, 45), "Blade") << "switched off and on, still counted once";

    // The frame has to run before Crate moves, since Blade is only gone at its end; from then on
    // Crate has no collider below it.
    e.Destroy(blade);
    e.frame();
    crate->transform().setPosition({0, 0, 0});  // nothing left below: not reported, nothing to do
    e.frame();
    EXPECT_EQ(solidAt(e, 0), "none");
    EXPECT_EQ(e.physics().colliderCount(), 0u);
}

}  // namespace physicssystemtest
