// The ambience of the shipped scenes: each area's scenery comes on only while
// the player is there, the things placed in it move and face the player, the
// vehicles' wheel spinners are off in gameplay, and the world's edge holds
// the car.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/Lookat.h"
#include "missions/RotateWheels.h"
#include "missions/Scroll_Texture.h"
#include "missions/WaterAnim2.h"
#include "missions/missions_test_world.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"

namespace carsim {
namespace {

using missionstest::shippedData;

// Each string is both a preference key in startIn and an object name in sceneryOn, so its spelling
// has to match the keys the gameplay scene reads and the "Ambience/<area>/Scenery" path.
const char* const kAreas[] = {"City", "Offroad", "SeaPort", "Airport", "StuntsArena"};

// A missing object counts as off. A misspelled path therefore passes a check for "off", and only a
// check for "on" exposes it.
bool sceneryOn(engine::Engine& e, const std::string& area) {
    engine::GameObject* go = e.Find("Ambience/" + area + "/Scenery");
    return go && go->activeSelf();
}

// The preferences are written before the load, because the scene takes its starting area and car
// from them. The three frames afterwards give start-up and the scenery volumes time to see the
// car. The returned handler belongs to the loaded scene, so use it only while the engine lives.
Gameplay_Handler& startIn(engine::Engine& e, const std::string& area, int car = 0) {
    for (const char* a : kAreas) e.prefs().SetInt(a, area == a ? 1 : 0);  // one-hot, as the menu stores it
    e.prefs().SetInt(keys::SelectedCar, car);
    EXPECT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(3);
    return *Gameplay_Handler::instance;
}

class AreaScenery : public ::testing::TestWithParam<const char*> {};

TEST_P(AreaScenery, OnlyTheAreaThePlayerStartsInHasItsSceneryOn) {
    engine::Engine e(shippedData());
    startIn(e, GetParam());
    // Wrapping one side in std::string compares the text; two plain char pointers would compare
    // addresses. With "Offroad" as the parameter, that row expects true and the other four expect
    // false.
    for (const char* a : kAreas) EXPECT_EQ(sceneryOn(e, a), std::string(a) == GetParam()) << a;
    EXPECT_TRUE(e.physics().GetIgnoreLayerCollision(12, 13));
    EXPECT_TRUE(e.physics().GetIgnoreLayerCollision(8, 13));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(enginetest::loggedErrors(e).empty()) << enginetest::loggedErrors(e).front();
}

INSTANTIATE_TEST_SUITE_P(Gameplay, AreaScenery, ::testing::ValuesIn(kAreas));

TEST(GameplayAmbience, DrivingToAnotherAreaSwitchesTheSceneryOver) {
    engine::Engine e(shippedData());
    Gameplay_Handler& gh = startIn(e, "City");
    EXPECT_TRUE(e.Find("Ambience/City/Scenery/Downtown/StreetDetail")->activeSelf()) << "the spawn is downtown";
    // The car is moved through the handler, as in play, and the frames that follow let one area's
    // volume see it leave and the other's see it enter.
    gh.RespositionPlayer(gh.instantiatePoint_Offroad);
    e.runFrames(3);
    EXPECT_FALSE(sceneryOn(e, "City"));
    EXPECT_TRUE(sceneryOn(e, "Offroad"));
    EXPECT_FALSE(e.Find("Ambience/City/Scenery/Downtown/StreetDetail")->activeSelf()) << "left with the city";

    // The wind farm turns.
    engine::Transform& rotor = e.Find("Ambience/Offroad/Scenery/WindFarm/Turbine_0/Rotor")->transform();
    const engine::Quat before = rotor.rotation();
    e.runFrames(6);  // 0.1 s: 20 degrees
    const engine::Quat after = rotor.rotation();
    // For unit quaternions this is the cosine of half the angle between them, about 0.985 for 20
    // degrees. fabs is needed because q and -q are the same rotation.
    const float dot = std::fabs(before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w);
    // Rounding can push the dot product slightly above 1, where acos gives NaN, so it is clamped
    // first.
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, dot)) * engine::kRadToDeg, 20, 0.5);
}

TEST(GameplayAmbience, ThePortsContainerLaneEchoesWhileTheCarIsInIt) {
    engine::Engine e(shippedData());
    Gameplay_Handler& gh = startIn(e, "SeaPort");
    engine::GameObject* lane = e.Find("Ambience/SeaPort/Scenery/ContainerLane");
    engine::GameObject* reverb = e.Find("Ambience/SeaPort/Scenery/ContainerLane/Reverb");
    ASSERT_TRUE(lane && reverb);
    EXPECT_FALSE(reverb->activeSelf());
    // The lane's own transform serves as the spawn point, which puts the car inside the volume.
    gh.RespositionPlayer(&lane->transform());
    e.runFrames(3);
    EXPECT_TRUE(reverb->activeSelf());
    gh.RespositionPlayer(gh.instantiatePoint_SeaPort);
    e.runFrames(3);
    EXPECT_FALSE(reverb->activeSelf());
}

TEST(GameplayAmbience, SearchlightsFollowTheCarAndTheWaterPlays) {
    engine::Engine e(shippedData());
    Gameplay_Handler& gh = startIn(e, "City");
    engine::GameObject* light = e.Find("Ambience/City/Scenery/Searchlights/Searchlight_West");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetComponent<Lookat>()->player.get(), &gh.CurrentVehicle->transform());
    const engine::Vec3 toCar = gh.CurrentVehicle->transform().position() - light->transform().position();
    const engine::Vec3 f = light->transform().forward();
    // The bound allows an aiming error of about 0.8 degrees.
    EXPECT_GT(engine::dot(f, engine::normalize(toCar)), 0.9999f);

    auto* fountain = e.Find("Ambience/City/Scenery/Fountain")->GetComponent<WaterAnim2>();
    const int at = fountain->counter;
    e.runFrames(5);  // 12 steps a second: one every 5 frames
    // At 60 frames a second, five frames hold exactly one step wherever in its interval the timer
    // stands. The modulo covers the wrap over four textures: from 3 the next is 0.
    EXPECT_EQ(fountain->counter, (at + 1) % 4);
    EXPECT_TRUE(enginetest::loggedErrors(e).empty());
}

TEST(GameplayAmbience, TheBoundaryAtTheWorldsEdgeHoldsThePlayersCar) {
    engine::Engine e(shippedData());
    Gameplay_Handler& gh = startIn(e, "Offroad");  // facing east
    gh.Drive();
    auto* start = e.CreateGameObject("NearTheEdge");
    // A bare object is enough as a spawn point. A yaw of 90 turns forward from +z to +x, so the
    // car faces the edge.
    start->transform().setPositionAndRotation({1900, 0, 0}, engine::Quat::euler({0, 90, 0}));
    gh.RespositionPlayer(&start->transform());
    e.input().queueAxis("Vertical", 1);
    e.runFor(8);
    const float x = gh.CurrentVehicle->transform().position().x;
    // Without this lower bound, a car that never moved from 1900 would pass the check below.
    EXPECT_GT(x, 1950) << "it got there";
    EXPECT_LT(x, 1990) << "and no further";
}

// Every vehicle the game can spawn: the rear-wheel spinners are switched off
// when the vehicle becomes active; switched on (the garage's smoke panel),
// each turns its wheel 1000 degrees a second.
class VehicleWheelSpin : public ::testing::TestWithParam<const char*> {};

TEST_P(VehicleWheelSpin, OffWhenTheVehicleComesOnAndTurningWhenSwitchedOn) {
    engine::Engine e(shippedData());
    enginetest::SceneBuilder b(e, "Garage");
    b.adopt();
    const engine::GameObject* tmpl = e.templates().find(GetParam());
    ASSERT_NE(tmpl, nullptr);
    engine::GameObject* car = e.Instantiate(*tmpl, {0, 0, 0}, engine::Quat::identity());
    e.runFrames(1);
    for (const char* wheel : {"Wheels/RL_Wheel", "Wheels/RR_Wheel"}) {
        engine::GameObject* w = car->find(wheel);
        ASSERT_NE(w, nullptr) << wheel;
        auto* spin = w->GetComponent<RotateWheels>();
        ASSERT_NE(spin, nullptr) << wheel;
        EXPECT_FALSE(spin->enabled()) << wheel;
        EXPECT_EQ(spin->Wheel.get(), &w->transform()) << wheel;
        // The right wheel is read after the left one's 15 frames, but its own spinner is still
        // off, so it has not turned yet.
        const engine::Quat before = w->transform().localRotation();
        spin->setEnabled(true);
        const double t0 = e.time().fixedTime();
        e.runFrames(15);
        // The spinner advances on physics steps, so the expected angle comes from the physics
        // clock and not from the frame count: 0.25 s gives 250 degrees.
        const double turned = 1000 * (e.time().fixedTime() - t0);
        // Multiplying on the right turns the wheel about its own x axis, its axle, whatever its
        // starting rotation.
        const engine::Quat want = before * engine::Quat::angleAxis(static_cast<float>(turned), engine::Vec3::right());
        const engine::Quat now = w->transform().localRotation();
        EXPECT_NEAR(std::fabs(want.x * now.x + want.y * now.y + want.z * now.z + want.w * now.w), 1, 1e-4) << wheel;
    }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, VehicleWheelSpin, ::testing::Values("Car_Sedan", "Car_Sport", "Car_Bolide"));

TEST(GameplayAmbience, TheBolidesVinylScrollsWhileItIsThePlayersCar) {
    engine::Engine e(shippedData());
    // Car index 2 selects the Bolide, whose body material the next checks expect.
    startIn(e, "City", 2);
    engine::Material* body = e.assets().material("Mat_Body_Bolide");
    ASSERT_NE(Scroll_Texture::instance.get(), nullptr);
    EXPECT_EQ(Scroll_Texture::instance->material, body);
    // The offset has already moved during the start-up frames, so the test compares with the value
    // now and not with zero.
    const float x = body->mainTextureOffset.x;
    e.runFrames(30);
    EXPECT_GT(body->mainTextureOffset.x, x);
}

TEST(SceneAmbience, EveryOtherSceneStartsWithItsAmbienceAndNoErrors) {
    for (const char* scene : {"Gameplay_City", "Gameplay_Stunts", "MainMenu"}) {
        // A fresh engine for each scene keeps log lines and preferences of one from reaching the
        // next.
        engine::Engine e(shippedData());
        ASSERT_TRUE(e.scenes().loadNow(scene)) << scene;
        engine::GameObject* sky = e.Find("Ambience/Sky");
        ASSERT_NE(sky, nullptr) << scene;
        e.runFrames(2);
        const engine::Quat before = sky->transform().rotation();
        e.runFrames(60);
        EXPECT_NE(sky->transform().rotation(), before) << scene << ": the sky drifts";
        // Lines of every level are searched, but only those that mention "Ambience" fail the test;
        // other messages are tolerated.
        for (const auto& line : e.log().lines())
            EXPECT_EQ(line.text.find("Ambience"), std::string::npos) << scene << ": " << line.text;
    }
}

}  // namespace
}  // namespace carsim
