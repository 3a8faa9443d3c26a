// The world's ambience behaviours in small scenes: scenery switches, the
// physics-layer set-up, the things that face the player's vehicle, the
// rotators, the texture animations and the diagnostic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "garage/PlayerVehicle_Settings.h"
#include "missions/AudioReverbZone_Trigger.h"
#include "missions/Blocks_Trigger.h"
#include "missions/CarRotate.h"
#include "missions/CraneRotate.h"
#include "missions/IgnoreBoundries_forPedestrians.h"
#include "missions/IgnoreBoundries_forTrafficVehicles.h"
#include "missions/ImageLookAt.h"
#include "missions/Lookat.h"
#include "missions/Optimization_Trigger.h"
#include "missions/Rotate.h"
#include "missions/RotateWheels.h"
#include "missions/Rotation.h"
#include "missions/Scroll_Texture.h"
#include "missions/SkyRotate.h"
#include "missions/Test.h"
#include "missions/WaterAnim2.h"
#include "missions/WindRotate.h"
#include "missions/missions_test_world.h"
#include "platform/engine/animation.h"
#include "platform/engine/skinned_mesh.h"

namespace carsim {
namespace {

using enginetest::SceneBuilder;
using missionstest::kAway;

// Compares per axis, so a failure shows which component is off.
void expectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The same turn (q and -q are one rotation).
void expectSameTurn(engine::Quat a, engine::Quat b, const std::string& what) {
    // The dot product of unit quaternions is the cosine of half the angle between them, so the
    // tolerance of 1e-4 lets through about 1.6 degrees. fabs makes q and -q equal.
    EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-4) << what;
}

// The parent takes ownership of the new object; the returned pointer is only borrowed and lasts as
// long as the hierarchy does.
engine::GameObject* object(engine::GameObject* parent, const std::string& name, bool active = true) {
    auto* go = SceneBuilder::child(parent, std::make_unique<engine::GameObject>(name));
    go->SetActive(active);
    return go;
}

// The whole text has to match, so changing a warning's wording, or the object name in it, breaks
// the tests that look for it.
bool loggedWarning(engine::Engine& e, const std::string& text) {
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Warning && l.text == text) return true;
    return false;
}

// The player's vehicle with a second "Player" collider on its cabin.
engine::GameObject* vehicleWithCabin(SceneBuilder& b) {
    // Two colliders mean that one vehicle enters and leaves a volume twice, which is what forces
    // the switches to count instead of reacting to a single exit.
    engine::GameObject* car = missionstest::body(b, "Car", "Player");
    auto* cabin = object(car, "Cabin");
    cabin->tag = "Player";
    cabin->transform().setLocalPosition({0, 1, 0});
    cabin->AddComponent<engine::BoxCollider>();
    return car;
}

// ---------------------------------------------------------------------------
// Scenery switches

struct SwitchCase {
    // Also becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Adds the switch to `volume` and points it at `target`.
    std::function<void(engine::GameObject* volume, engine::GameObject* target)> make;
};

engine::GameObject* switchVolume(SceneBuilder& b, const SwitchCase& c, const std::string& name, engine::Vec3 at,
                                 engine::GameObject* target) {
    auto* go = b.root(std::make_unique<engine::GameObject>(name));
    go->transform().setLocalPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // Reaches 3 m to each side of the centre. The positions used in the tests below depend on this
    // size.
    box->size = {6, 6, 6};
    c.make(go, target);
    return go;
}

// Scenery that starts switched off, the volumes of the case's class that
// switch it, and the player's vehicle with its cabin.
class ProximitySwitches : public ::testing::TestWithParam<SwitchCase> {
protected:
    // Call this before start(), which hands the builder's objects to the engine.
    engine::GameObject* volume(const std::string& name, engine::Vec3 at) {
        return switchVolume(b, GetParam(), name, at, scenery);
    }
    // The car is built after the volumes, then everything is adopted together; the one frame lets
    // the components start before a test moves anything.
    void start() {
        car = vehicleWithCabin(b);
        b.adopt();
        e.runFrames(1);
    }
    bool on() const { return scenery->activeSelf(); }

    engine::Engine e;
    SceneBuilder b{e};
    // Members are initialised in the order they are declared: the builder needs the engine, and
    // this initialiser needs the builder. Moving it above either of them would use an object that
    // is not constructed yet.
    engine::GameObject* scenery = [this] {
        auto* go = b.root(std::make_unique<engine::GameObject>("Scenery"));
        go->SetActive(false);
        return go;
    }();
    engine::GameObject* car = nullptr;
};

TEST_P(ProximitySwitches, OnWhileTheWholeVehicleIsInsideOnlyForThePlayer) {
    volume("Zone", {0, 0, 0});
    engine::GameObject* traffic = missionstest::body(b, "Traffic", "Untagged");
    start();
    // The untagged body goes right into the zone, so only its tag can be the reason that nothing
    // happens.
    missionstest::moveTo(e, traffic, {0, 0, 0});
    EXPECT_FALSE(on()) << "another tag changes nothing";
    missionstest::moveTo(e, traffic, kAway);
    missionstest::moveTo(e, car, {0, 0, 0});
    EXPECT_TRUE(on());
    // The cabin (1 m above the body) is out first: the vehicle is still in.
    missionstest::moveTo(e, car, {0, -3.2f, 0});
    // The cabin's centre is at y -2.2 here, above the volume's floor at -3, and one collider
    // inside is enough to keep the scenery on.
    EXPECT_TRUE(on());
    missionstest::moveTo(e, car, kAway);
    EXPECT_FALSE(on());
}

TEST_P(ProximitySwitches, LeavingOneVolumeSwitchesOffWhatAnotherStillHolds) {
    // West covers x from -5 to 1 and East from -1 to 5, so they share only the strip between -1
    // and 1.
    volume("West", {-2, 0, 0});
    volume("East", {2, 0, 0});
    start();
    missionstest::moveTo(e, car, {0, 0, 0});  // in both
    EXPECT_TRUE(on());
    missionstest::moveTo(e, car, {4.5f, 0, 0});  // out of West, still in East
    // Each volume counts its own colliders and knows nothing of the other. West reaches zero and
    // switches the shared object off although East, which ends at x 5, still holds the car at 4.5.
    // Volumes that share a target should therefore not overlap.
    EXPECT_FALSE(on());
}

TEST_P(ProximitySwitches, AVolumeSwitchedOffWithTheVehicleInsideSwitchesItsObjectOff) {
    engine::GameObject* zone = volume("Zone", {0, 0, 0});
    start();
    missionstest::moveTo(e, car, {0, 0, 0});
    ASSERT_TRUE(on());
    // A volume that is switched off gets no exit events, so the component itself has to switch its
    // object off and forget its count at this moment.
    zone->SetActive(false);  // it will never see the car leave
    EXPECT_FALSE(on());
    zone->SetActive(true);
    e.runFrames(2);
    EXPECT_TRUE(on()) << "a fresh enter";
    missionstest::moveTo(e, car, kAway);
    // Shows that the count was cleared. Had the first stay's two colliders been kept, the second
    // enter would make four, the exit would leave two, and the scenery would stay on.
    EXPECT_FALSE(on()) << "counted once again, left once";
    zone->SetActive(false);
    scenery->SetActive(true);  // switched on by something else meanwhile
    zone->SetActive(true);
    zone->SetActive(false);
    // Switching off an empty volume must not touch the target, or it would undo what other code
    // has set.
    EXPECT_TRUE(on()) << "a volume the car is not in leaves it alone";
}

TEST(ProximitySwitchesWithoutTarget, NothingToSwitchIsNoFault) {
    engine::Engine e;
    SceneBuilder b(e);
    // The target is left unset, and the car then goes in and out, so both the enter and the exit
    // path run with nothing to switch.
    missionstest::volume<Blocks_Trigger>(b, "Zone", {0, 0, 0});
    engine::GameObject* car = vehicleWithCabin(b);
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, car, {0, 0, 0});
    missionstest::moveTo(e, car, kAway);
    EXPECT_TRUE(enginetest::loggedErrors(e).empty());
}

// The three classes share one behaviour and differ only in the field that holds the target. A new
// switch class needs just one more entry here to run through all the tests of the fixture.
INSTANTIATE_TEST_SUITE_P(
    WorldAmbience, ProximitySwitches,
    ::testing::Values(SwitchCase{"AudioReverbZone_Trigger",
                                 [](engine::GameObject* v, engine::GameObject* t) {
                                     v->AddComponent<AudioReverbZone_Trigger>()->ReverbZone = t;
                                 }},
                      SwitchCase{"Blocks_Trigger",
                                 [](engine::GameObject* v, engine::GameObject* t) {
                                     v->AddComponent<Blocks_Trigger>()->Block = t;
                                 }},
                      SwitchCase{"Optimization_Trigger",
                                 [](engine::GameObject* v, engine::GameObject* t) {
                                     auto* o = v->AddComponent<Optimization_Trigger>();
                                     o->Name = "Harbour";
                                     o->Parent = t;
                                 }}),
    [](const ::testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Physics layers

// A dynamic body on `layer` driven at a boundary wall; true when it got past.
bool passesTheBoundary(engine::Engine& e, int layer) {
    // The scene is new but the engine is the caller's, so layer settings made earlier in the run
    // apply to this probe. That is what the test relies on.
    SceneBuilder b(e, "Probe" + std::to_string(layer));
    auto* wall = b.root(std::make_unique<engine::GameObject>("Boundary"));
    wall->layer = 13;
    wall->transform().setLocalPosition({0, 1, 10});
    // One metre thick around z 10, so the far face is at 10.5.
    wall->AddComponent<engine::BoxCollider>()->size = {20, 2, 1};
    auto* mover = b.root(std::make_unique<engine::GameObject>("Mover"));
    mover->layer = layer;
    mover->transform().setLocalPosition({0, 1, 0});
    auto* rb = mover->AddComponent<engine::Rigidbody>();
    // Without this the mover would fall during its flight and could pass under the wall.
    rb->setUseGravity(false);
    mover->AddComponent<engine::BoxCollider>();
    b.adopt();
    rb->setVelocity({0, 0, 10});
    // Two seconds at 10 m/s would carry a free body about 20 m, well past the limit of 11; a
    // blocked one stays on the near side of the wall.
    e.runFrames(120);
    return mover->transform().position().z > 11;
}

TEST(PhysicsLayers, PedestriansAndTrafficGoThroughBoundariesForTheRestOfTheRun) {
    engine::Engine e;
    {
        SceneBuilder b(e, "Gameplay");
        auto* setup = b.root(std::make_unique<engine::GameObject>("PhysicsSetup"));
        setup->AddComponent<IgnoreBoundries_forPedestrians>();
        setup->AddComponent<IgnoreBoundries_forTrafficVehicles>();
        b.adopt();
    }
    auto& physics = e.physics();
    // Adopting the scene is not enough: the components change the physics settings when they
    // start, in the first frame.
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(12, 13)) << "only once the scene starts";
    e.runFrames(1);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 13));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 13));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(0, 13)) << "the player's car stays in";
    // Both layers ignore layer 13, but that must not make them ignore each other.
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 12)) << "traffic still meets pedestrians";
    // Later scenes have no set-up of their own; the world keeps the setting.
    EXPECT_TRUE(passesTheBoundary(e, 12));
    EXPECT_TRUE(passesTheBoundary(e, 8));
    // The control case: it proves that the wall does stop a body, so the two passes above come
    // from the layer settings.
    EXPECT_FALSE(passesTheBoundary(e, 0));
}

// ---------------------------------------------------------------------------
// Facing the player's vehicle

struct FacingWorld {
    engine::Engine e;
    missionstest::Controller c;
    engine::GameObject* car = nullptr;
    engine::GameObject* sign = nullptr;

    // The sign stands at the origin; the car comes later, at `carAt`.
    template <class T>
    T* build() {
        // The car exists from the beginning but is not yet the handler's CurrentVehicle, so the
        // component under test starts without a vehicle until arrive() is called.
        SceneBuilder b(e);
        c = missionstest::controller(b);
        car = missionstest::body(b, "Car", "Player");
        sign = b.root(std::make_unique<engine::GameObject>("Sign"));
        T* t = sign->AddComponent<T>();
        b.adopt();
        return t;
    }
    void arrive(engine::Vec3 at, float yaw = 0) {
        car->transform().setPositionAndRotation(at, engine::Quat::euler({0, yaw, 0}));
        // This assignment is what the components look for. The car is placed first, so they never
        // see it as the current vehicle at an old position.
        c.gh->CurrentVehicle = car;
    }
};

TEST(Lookat, PicksUpAVehicleThatCameAfterItsStartAndLooksAtIt) {
    FacingWorld w;
    auto* look = w.build<Lookat>();
    w.e.runFrames(3);
    EXPECT_EQ(look->player.get(), nullptr);
    expectSameTurn(w.sign->transform().rotation(), engine::Quat::identity(), "still without a vehicle");

    w.arrive({10, 0, 0});
    // A single frame is enough for Lookat both to find the vehicle and to turn to it; ImageLookAt
    // below needs two.
    w.e.runFrames(1);
    EXPECT_EQ(look->player.get(), &w.car->transform());
    expectNear(w.sign->transform().forward(), {1, 0, 0}, "looks at the car");
    // The world forward axis is the up hint: the sign's top leans north.
    expectNear(w.sign->transform().up(), {0, 0, 1}, "up hint");

    w.car->transform().setPosition({0, 0, -10});
    w.e.runFrames(1);
    expectNear(w.sign->transform().forward(), {0, 0, -1}, "follows it");
}

TEST(Lookat, FollowsTheNextVehicleWhenItsOwnIsGone) {
    FacingWorld w;
    auto* look = w.build<Lookat>();
    w.arrive({10, 0, 0});
    w.e.runFrames(2);
    ASSERT_EQ(look->player.get(), &w.car->transform());
    // The component still refers to this car. It has to notice that the car is gone and ask the
    // handler again, instead of keeping its first find for good.
    w.e.Destroy(w.car);
    w.e.runFrames(1);
    // The new vehicle has no tag and no collider: being CurrentVehicle is all that Lookat needs.
    auto* next = w.e.CreateGameObject("NextCar");
    next->transform().setPosition({-10, 0, 0});
    w.c.gh->CurrentVehicle = next;
    w.e.runFrames(1);
    expectNear(w.sign->transform().forward(), {-1, 0, 0}, "the new vehicle");
}

TEST(ImageLookAt, TurnsTheWayTheVehicleFacesOnceItExists) {
    FacingWorld w;
    auto* image = w.build<ImageLookAt>();
    w.e.runFrames(2);
    EXPECT_EQ(ImageLookAt::instance.get(), image);
    expectSameTurn(w.sign->transform().rotation(), engine::Quat::identity(), "nothing visible before the vehicle");

    // The position is chosen so that heading and direction differ: the car faces (1, 0, 0), while
    // the way from the sign to it is about (0.99, 0, 0.16). A component that aimed at the car
    // would fail.
    w.arrive({30, 0, 5}, 90);
    w.e.runFrames(1);  // picks the vehicle up
    EXPECT_EQ(image->player.get(), &w.car->transform());
    w.e.runFrames(1);
    expectNear(w.sign->transform().forward(), {1, 0, 0}, "the car's heading, not toward the car");
    // Yaw and roll change together, so the checks below can show that only the heading is taken
    // over.
    w.car->transform().setRotation(engine::Quat::euler({0, 180, 20}));  // rolled over a kerb
    w.e.runFrames(1);
    expectNear(w.sign->transform().forward(), {0, 0, -1}, "heading");
    expectNear(w.sign->transform().up(), {0, 1, 0}, "upright: the car's roll is not copied");
}

// ---------------------------------------------------------------------------
// Rotators

struct RotatorCase {
    // More than a label: the test compares it with "RotateWheels" to choose the clock, and gtest
    // uses it in the test name, so renaming that case changes what it measures.
    const char* name;
    // Adds the rotator to `go` (on a tilted mount) and says where its
    // rotation should be after `seconds` of game time (on the frame clock,
    // or on the physics clock for the per-step ones) from `start`.
    std::function<void(engine::GameObject* go)> make;
    std::function<engine::Quat(engine::Quat start, double seconds)> after;
    // True for rotators that add a fixed angle per frame, since frames go on at time scale 0;
    // false for those that multiply by elapsed time, and for the case that has no axis to turn
    // about.
    bool turnsWhilePaused;
};

class Rotators : public ::testing::TestWithParam<RotatorCase> {};

constexpr uint64_t kSecond = 60;  // frames

// The turn goes on the right of the start rotation, which makes it a turn about the object's own
// axis. On the left, as in the Rotation_World case, it would be about a world axis.
engine::Quat own(engine::Quat start, engine::Vec3 axis, double degrees) {
    return start * engine::Quat::angleAxis(static_cast<float>(degrees), axis);
}

// 0 for the same turn, growing with the angle between them.
float apart(engine::Quat a, engine::Quat b) {
    // Uses the same measure as expectSameTurn, but returns the value so that a test can also
    // demand that a turn did happen.
    return 1.0f - std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

TEST_P(Rotators, TurnAsFarAsTheirRateSaysAndOnlyTheUnscaledOneWhilePaused) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* stand = b.root(std::make_unique<engine::GameObject>("Stand"));
    // With both the mount and the part tilted, turning about the part's own axis, the mount's axis
    // or a world axis gives three different results, so a rotator that uses the wrong space is
    // caught.
    stand->transform().setLocalEulerAngles({0, 0, 30});  // a tilted mount
    auto* part = object(stand, "Part");
    part->transform().setLocalEulerAngles({10, 20, 0});
    GetParam().make(part);
    b.adopt();
    e.runFrames(1);  // starts
    // Read after the first frame, so whatever the rotators do while starting stays out of the
    // measured second.
    const engine::Quat start = part->transform().rotation();
    const double fixedAtStart = e.time().fixedTime();
    e.runFrames(kSecond);
    const bool perStep = std::string(GetParam().name) == "RotateWheels";
    // Sixty frames are exactly one second on the frame clock, but the physics clock moves in whole
    // steps and can differ a little. At 1000 degrees a second even 0.01 s is 10 degrees, far
    // beyond the tolerance, so the real step time is used.
    const double seconds = perStep ? e.time().fixedTime() - fixedAtStart : 1.0;
    expectSameTurn(part->transform().rotation(), GetParam().after(start, seconds), "one second");

    const engine::Quat before = part->transform().rotation();
    e.time().setTimeScale(0);
    e.runFrames(30);
    // Thirty paused frames turn the per-frame cases by 45 and 15 degrees, which gives about 0.076
    // and 0.009 here, well above the limit. The limit for standing still, 1e-6, is about 0.16
    // degrees.
    if (GetParam().turnsWhilePaused) EXPECT_GT(apart(before, part->transform().rotation()), 1e-4) << "per frame";
    else EXPECT_LT(apart(before, part->transform().rotation()), 1e-6) << "stops while paused";
}

// Each entry pairs a set-up with the rotation worked out independently for it, so a changed rate
// or axis has to be changed in both places. WindRotate gets no speed here, which pins its default
// of 200 degrees a second.
INSTANTIATE_TEST_SUITE_P(
    WorldAmbience, Rotators,
    ::testing::Values(
        RotatorCase{"Rotation_World",
                    [](engine::GameObject* go) {
                        auto* r = go->AddComponent<Rotation>();
                        r->rotation = 1.5f;  // 90 degrees in 60 frames
                        r->y = true;
                    },
                    [](engine::Quat s, double) { return engine::Quat::angleAxis(90, engine::Vec3::up()) * s; },
                    true},
        RotatorCase{"Rotation_Local_XBeforeZ",
                    [](engine::GameObject* go) {
                        auto* r = go->AddComponent<Rotation>();
                        r->rotation = -0.5f;
                        r->LocalRotation = true;
                        // Both axes are requested, but the expected result is a turn about x
                        // alone: -0.5 x 60 = -30 degrees. The first axis set wins and z is
                        // ignored.
                        r->x = r->z = true;
                    },
                    [](engine::Quat s, double) { return own(s, engine::Vec3::right(), -30); }, true},
        RotatorCase{"Rotation_NoAxis",
                    [](engine::GameObject* go) {
                        auto* r = go->AddComponent<Rotation>();
                        // A rate without an axis must do nothing, so the expected rotation is the
                        // start itself.
                        r->rotation = 3;
                        r->LocalRotation = true;
                    },
                    [](engine::Quat s, double) { return s; }, false},
        RotatorCase{"CraneRotate",
                    [](engine::GameObject* go) { go->AddComponent<CraneRotate>()->speed = 12; },
                    [](engine::Quat s, double t) { return own(s, engine::Vec3::up(), 12 * t); }, false},
        RotatorCase{"SkyRotate",
                    [](engine::GameObject* go) { go->AddComponent<SkyRotate>()->speed = -2; },
                    [](engine::Quat s, double t) { return own(s, engine::Vec3::forward(), -2 * t); }, false},
        RotatorCase{"WindRotate", [](engine::GameObject* go) { go->AddComponent<WindRotate>(); },
                    [](engine::Quat s, double t) { return own(s, engine::Vec3::right(), 200 * t); }, false},
        RotatorCase{"RotateWheels",
                    [](engine::GameObject* go) { go->AddComponent<RotateWheels>()->Wheel = &go->transform(); },
                    [](engine::Quat s, double t) { return own(s, engine::Vec3::right(), 1000 * t); }, false}),
    [](const ::testing::TestParamInfo<RotatorCase>& i) { return std::string(i.param.name); });

TEST(Rotate, YawsAHundredDegreesASecondHoldingPitchAndRoll) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* display = b.root(std::make_unique<engine::GameObject>("Display"));
    display->transform().setEulerAngles({10, 30, 5});
    auto* r = display->AddComponent<Rotate>();
    b.adopt();
    e.runFrames(1);
    // The first frame both reads the angles and makes a step: 100 / 60 is 1.67, so the yaw is
    // already 31.67.
    expectNear(r->angle, {10, 30 + 100.0f / 60, 5}, "taken at start, then the first frame's step", 1e-2f);
    e.runFrames(kSecond);
    // Sixty-one steps in all: 30 + 100 + 1.67 = 131.67 degrees.
    EXPECT_NEAR(r->angle.y, 30 + 100 + 100.0f / 60, 1e-2);  // the start frame's step too
    // The component keeps its own Euler angles and writes the rotation from them, so the two have
    // to agree.
    expectSameTurn(display->transform().rotation(), engine::Quat::euler(r->angle), "set from angle");
    const engine::Vec3 now = display->transform().eulerAngles();
    EXPECT_NEAR(now.x, 10, 1e-2);
    EXPECT_NEAR(now.z, 5, 1e-2);
}

TEST(CarRotate, OrbitsWhereTheTargetStoodFacingIt) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* tower = b.root(std::make_unique<engine::GameObject>("Tower"));
    tower->transform().setPosition({100, 0, 0});
    auto* drone = b.root(std::make_unique<engine::GameObject>("Drone"));
    drone->transform().setPosition({100, 20, -50});
    auto* orbit = drone->AddComponent<CarRotate>();
    orbit->target = tower;
    // The rate is 70 degrees a second times speedMod, which is why the default of 2 in the next
    // test gives 140.
    orbit->speedMod = 0.5f;  // 35 degrees a second
    b.adopt();
    e.runFrames(1);
    expectNear(orbit->point, {100, 0, 0}, "the target's position");
    // Moving the target now must change nothing. If the orbit read the target every frame, the
    // position below would be circling the origin.
    tower->transform().setPosition({0, 0, 0});  // the centre was taken at start
    // One frame has already run and counts, so 59 more complete the second.
    e.runFrames(kSecond - 1);
    const engine::Vec3 centre{100, 0, 0};
    const engine::Vec3 at = drone->transform().position();
    // The start offset (0, 20, -50) turned by 35 degrees about the vertical becomes about (-28.7,
    // 20, -41.0): height and distance are kept, and the drone ends near (71.3, 20, -41.0).
    expectNear(at, centre + engine::Quat::angleAxis(35, engine::Vec3::up()) * engine::Vec3{0, 20, -50}, "35 degrees");
    expectNear(drone->transform().forward(), engine::normalize(centre - at), "faces the centre");
}

TEST(CarRotate, WithoutATargetCirclesItsPointAndSaysSo) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* drone = b.root(std::make_unique<engine::GameObject>("Drone"));
    drone->transform().setPosition({10, 0, 0});
    auto* orbit = drone->AddComponent<CarRotate>();  // speedMod 2: 140 degrees a second
    b.adopt();
    e.runFrames(1);
    // The warning names the object and the point it will circle, so a designer can find the drone
    // whose target was left out.
    EXPECT_TRUE(loggedWarning(e, "CarRotate on Drone has no target; it circles its point (0, 0, 0)"));
    e.runFrames(kSecond - 1);
    // At 140 degrees the drone has gone from (10, 0, 0) to about (-7.7, 0, -6.4).
    expectNear(drone->transform().position(), engine::Quat::angleAxis(140, engine::Vec3::up()) * engine::Vec3{10, 0, 0},
               "about the origin", 1e-2f);
    expectNear(orbit->point, {0, 0, 0}, "unchanged");
}

// ---------------------------------------------------------------------------
// Texture animations

struct ScrollWorld {
    engine::Engine e;
    engine::Material* body = nullptr;
    PlayerVehicle_Settings* vehicle = nullptr;
    Scroll_Texture* scroll = nullptr;

    explicit ScrollWorld(bool scrollable, bool withVehicle = true) {
        // The material belongs to the engine's assets; body only points to it and is valid as long
        // as e lives.
        body = &e.assets().addMaterial("Mat_Body");
        SceneBuilder b(e);
        auto* car = b.root(std::make_unique<engine::GameObject>("Car"));
        // Without a vehicle the settings component is left out altogether and the pointer stays
        // null; the scroller itself is added in both cases.
        if (withVehicle) {
            vehicle = car->AddComponent<PlayerVehicle_Settings>();
            vehicle->hasScrollableVinyls = scrollable;
            vehicle->initialColorValue = "FFFFFF";
        }
        scroll = car->AddComponent<Scroll_Texture>();
        scroll->Scroll_X = 0.5f;
        scroll->Scroll_Y = -0.25f;
        scroll->material = body;
        b.adopt();
    }
};

TEST(Scroll_Texture, ScrollsWithGameTimeWhileTheVehicleHasScrollableVinyls) {
    ScrollWorld w(true);
    EXPECT_EQ(Scroll_Texture::instance.get(), w.scroll) << "set when it became active";
    EXPECT_FALSE(w.scroll->ScrollTheTexture);  // does not gate the scrolling
    w.e.runFrames(120);
    const double t = w.e.time().fixedTime();
    EXPECT_NEAR(t, 2.0, 0.021);
    // The offset is the clock times the speed, not a sum of steps: at 2 s it is (1.0, -0.5). The
    // time is read from the physics clock, hence the tolerance in the check above.
    expectNear(w.body->mainTextureOffset, {static_cast<float>(t * 0.5), static_cast<float>(t * -0.25), 0}, "t x speed");
    const engine::Vec3 paused = w.body->mainTextureOffset;
    // The physics clock stops at time scale 0, so the offset must hold its value and not jump back
    // to zero.
    w.e.time().setTimeScale(0);
    w.e.runFrames(30);
    expectNear(w.body->mainTextureOffset, paused, "paused");
}

TEST(Scroll_Texture, LeavesTheOffsetAloneWithoutScrollableVinylsOrAVehicle) {
    for (bool withVehicle : {true, false}) {
        ScrollWorld w(false, withVehicle);
        // A start value other than zero is needed: a component that wrote a zero offset would
        // otherwise go unnoticed.
        w.body->mainTextureOffset = {0.3f, 0.1f, 0};
        w.e.runFrames(60);
        expectNear(w.body->mainTextureOffset, {0.3f, 0.1f, 0}, withVehicle ? "not scrollable" : "no vehicle");
    }
}

struct WaterWorld {
    engine::Engine e;
    engine::Material* shared = nullptr;
    engine::Renderer* renderer = nullptr;
    WaterAnim2* water = nullptr;
    std::vector<engine::Texture*> tex, normals;

    // With textures at 0 both lists stay empty and the material starts without a main texture,
    // which is the case of missing data used further down.
    explicit WaterWorld(int fps, int textures = 3, bool normalMap = false) {
        shared = &e.assets().addMaterial("Mat_Water");
        for (int i = 0; i < textures; ++i) {
            tex.push_back(&e.assets().addTexture("Water_" + std::to_string(i), 2, 2));
            normals.push_back(&e.assets().addTexture("WaterNormal_" + std::to_string(i), 2, 2));
        }
        shared->SetTexture("_MainTex", tex.empty() ? nullptr : tex[0]);
        SceneBuilder b(e);
        auto* pond = b.root(std::make_unique<engine::GameObject>("Pond"));
        renderer = pond->AddComponent<engine::Renderer>();
        renderer->sharedMaterial = shared;
        water = pond->AddComponent<WaterAnim2>();
        water->Textures = tex;
        water->NormalTextures = normals;
        water->NormalMapOn = normalMap;
        water->fps = fps;
        b.adopt();
    }
    // Reads the renderer's own material instance, because the animation changes that one and
    // leaves the shared material as it was.
    engine::Texture* shown(const char* property = "_MainTex") const {
        return renderer->material()->GetTexture(property);
    }
};

TEST(WaterAnim2, StepsAtOnceThenEveryTickWrappingAfterTheLast) {
    // 60 frames a second divided by 10 steps.
    WaterWorld w(10, 3, true);  // a step every 6 frames
    std::vector<int> seen;
    for (int frame = 0; frame < 25; ++frame) {
        w.e.runFrames(1);
        seen.push_back(w.water->counter);
        EXPECT_EQ(w.shown(), w.tex[static_cast<size_t>(w.water->counter)]) << frame;
        EXPECT_EQ(w.shown("_BumpMap"), w.normals[static_cast<size_t>(w.water->counter)]) << frame;
    }
    // Step at start, then at 0.1, 0.2, 0.3, 0.4 s: six frames apart, none slipping.
    std::vector<int> want;
    // The integer division counts the steps after the first: frames 1 to 5 give 1, frames 6 to 11
    // give 2, frames 12 to 17 wrap to 0, and frames 24 and 25 are back at 2.
    for (int frame = 1; frame <= 25; ++frame) want.push_back((1 + frame / 6) % 3);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(w.shared->GetTexture("_MainTex"), w.tex[0]) << "its own material instance, not the shared one";
}

TEST(WaterAnim2, StandsStillWhilePausedOrSwitchedOffAndGoesOnWhereItWas) {
    WaterWorld w(10);
    // The step at start and the one at 0.1 s bring the counter to 2.
    w.e.runFrames(6);
    const int at = w.water->counter;
    w.e.time().setTimeScale(0);
    // Half a second of play would be five steps, so a timer that ignored the pause would show up
    // here.
    w.e.runFrames(30);
    EXPECT_EQ(w.water->counter, at);
    w.e.time().setTimeScale(1);
    w.water->gameObject()->SetActive(false);
    w.e.runFrames(30);
    EXPECT_EQ(w.water->counter, at);
    w.water->gameObject()->SetActive(true);
    w.e.runFrames(6);
    // Exactly one step in six frames, from 2 round to 0. Coming back on must not repeat the step
    // at start, or the counter would be one too far.
    EXPECT_EQ(w.water->counter, (at + 1) % 3) << "the timer resumes";
}

TEST(WaterAnim2, BadDataPlaysSafely) {
    {
        WaterWorld w(0);  // below 1: one step a second
        // One step at start and one after a full second, hence the counter of 2.
        w.e.runFrames(61);
        EXPECT_EQ(w.water->counter, 2);
        EXPECT_TRUE(loggedWarning(w.e, "WaterAnim2 on Pond: fps 0 is below 1; playing at 1"));
        std::vector<std::string> problems;
        // validate reports the 0 that was set, so playing at 1 must not overwrite the fps field.
        w.water->validate(problems);
        EXPECT_EQ(problems, std::vector<std::string>{"fps: must be at least 1 (it is 0)"});
    }
    {
        WaterWorld w(30, 0);  // no textures
        w.e.runFrames(10);
        // With an empty list there is nothing to take the counter's remainder by, so the component
        // has to leave it alone.
        EXPECT_EQ(w.water->counter, 0);
    }
    {
        WaterWorld w(30, 3, true);
        w.water->NormalTextures.resize(1);  // fewer normal maps than textures
        // Set after the scene is adopted but before its first frame, so the first step already
        // meets an index outside the list and has to bring it back into range.
        w.water->counter = 7;               // and a counter past the end
        w.e.runFrames(10);
        EXPECT_LT(w.water->counter, 3);
        std::vector<std::string> problems;
        w.water->validate(problems);
        // Only the difference in list lengths is reported; the counter is corrected while playing
        // and is no data problem.
        EXPECT_EQ(problems, std::vector<std::string>{"NormalTextures: 1 normal maps for 3 textures"});
    }
}

// ---------------------------------------------------------------------------
// Diagnostic

TEST(TestDiagnostic, LogsHelloThenEveryActiveSkinnedMeshWithItsBlendShapes) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* figure = b.root(std::make_unique<engine::GameObject>("Pedestrian"));
    // Inside a TEST body the bare name Test finds gtest's base class first, so the namespace has
    // to be written out.
    figure->AddComponent<carsim::Test>();  // not ::testing::Test
    auto* face = object(figure, "Face")->AddComponent<engine::SkinnedMeshRenderer>();
    face->sharedMesh = {"FaceMesh", {"Blink", "Smile", "Scream"}};
    // Lies two levels below the figure and has no blend shapes: the search must go deeper than
    // direct children and still list a mesh with nothing under it.
    object(object(figure, "Body"), "Torso")->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = {"Torso", {}};
    // The inactive object has a blend shape of its own, so its absence from the log can only come
    // from being switched off.
    object(figure, "Ragdoll", false)->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = {"Ragdoll", {"Hit"}};
    b.adopt();
    e.runFrames(1);
    std::vector<std::string> warnings;
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Warning) warnings.push_back(l.text);
    // The whole list is one warning, with shapes indented by four spaces under their mesh. The
    // heading is the object's name: "Face" appears, not "FaceMesh".
    EXPECT_EQ(warnings, (std::vector<std::string>{"hello", "Face\n    Blink\n    Smile\n    Scream\nTorso\n"}));
}

}  // namespace
}  // namespace carsim
