// The taxi mission objects in a small scene: one ride whose bay lies at the
// origin along z, its passenger waiting 2.6 m to the bay's left (so a car can
// touch both at once) and its drop-off 100 m up the road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "missions/Dropout_Trigger.h"
#include "missions/DropoutCheckPoint.h"
#include "missions/ParkingPoint.h"
#include "missions/TaxiMission_Handler.h"
#include "missions/TaxiMissions_Parent.h"
#include "missions/Taxi_Girl.h"
#include "missions/mission_objects_scene.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/animation.h"
#include "platform/engine/prefs.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {
namespace {

using engine::Vec3;
using namespace missionstest;

// The bay box is 4 wide and ends at x = -2; the passenger's is 0.8 wide and reaches from -3.0 to
// -2.2. The gap of 0.2 lets a car touch either one alone or both together.
constexpr Vec3 kBay{0, 0, 0}, kPassenger{-2.6f, 0, 0}, kDropOff{0, 0, 100};

// References are full paths, so a ride works just as a child of the root object "Taxis". Both the
// ride and its drop-off start inactive: the parent turns the ride on, and the drop-off waits until
// the passenger is aboard.
json ride(const std::string& name) {
    const std::string me = "Taxis/" + name;
    json girl = at(node("Passenger", {triggerBox({0.8f, 1.8f, 0.8f}),
                                      {{"type", "Animator"}},
                                      {{"type", "NavMeshAgent"}, {"speed", 1.5}},
                                      {{"type", "Taxi_Girl"}, {"animator", me + "/PickUp/Passenger"}}}),
                   kPassenger);
    json pickUp = node("PickUp", json::array(),
                       {node("Bay", {triggerBox({4, 3, 7}), {{"type", "ParkingPoint"}}}), girl});
    json dropOff = at(node("DropOff",
                           {triggerBox({6, 3, 6}), {{"type", "Dropout_Trigger"}},
                            {{"type", "DropoutCheckPoint"}, {"distance", me + "/DropOff/Sign"},
                             {"DestinationTrigger", me + "/DropOff"}}},
                           {label("Sign")}, false),
                      kDropOff);
    return node(name,
                {{{"type", "TaxiMission_Handler"},
                  {"taxi_girl", me + "/PickUp/Passenger"},
                  {"PickupPoint", me + "/PickUp"},
                  {"DropoutPoint", me + "/DropOff"}}},
                {pickUp, dropOff}, false);
}

// Builds the parent's list and the child objects from the same names, so each listed path has its
// ride.
json taxis(const std::vector<std::string>& names) {
    json list = json::array(), rides = json::array();
    for (const auto& n : names) {
        list.push_back("Taxis/" + n);
        rides.push_back(ride(n));
    }
    return node("Taxis", {{{"type", "TaxiMissions_Parent"}, {"TaxiMissions", list}}}, rides);
}

// There is a single ride, so the random choice can only fall on Ride_A. If the mission is missing,
// the fatal check in SetUp keeps the test body from running with null pointers.
class TaxiTest : public MissionObjectsScene {
protected:
    void SetUp() override {
        start(json::array({taxis({"Ride_A"})}));
        TaxiMissions_Parent::instance->ShowTaxiMission();
        mission = TaxiMission_Handler::instance.get();
        ASSERT_NE(mission, nullptr);
        girl = mission->taxi_girl.get();
        bay = find("Taxis/Ride_A/PickUp/Bay");
    }
    engine::Image* bar() const { return gh->ParkingImage.get(); }
    // Runs frames until the next physics step has been taken.
    void step() {
        // A frame need not contain a physics step, so the step counter is watched and not the
        // frames. Tests that count steps of stay depend on this.
        const long n = steps();
        while (steps() == n) e.runFrames(1);
    }

    TaxiMission_Handler* mission = nullptr;
    Taxi_Girl* girl = nullptr;
    engine::GameObject* bay = nullptr;
};

// The step of entry shows the bar and adds nothing; the 143 steps after it fill it. These numbers
// follow from ParkingPoint::kFillPerStep, so a change there also alters the counts in the tests
// below that wait for a full bar.
TEST_F(TaxiTest, TheBarFillsIn143StepsOfStayThenTheCarStopsAndThePassengerWalksOver) {
    EXPECT_EQ(TaxiMissions_Parent::instance->CurrentActiveMissionName, "Ride_A");
    EXPECT_TRUE(mission->PickupPoint->activeSelf());
    EXPECT_FALSE(mission->DropoutPoint->activeSelf());
    place({1.0f, 0, 0});  // in the bay, clear of the passenger
    step();
    ASSERT_TRUE(bar()->enabled());  // entered: the bar shows, empty
    EXPECT_EQ(bar()->fillAmount(), 0.0f);
    EXPECT_TRUE(audio("Parking")->isPlaying());
    // One step short of full: the bay must still be there and the car free to move.
    for (int i = 0; i < 142; ++i) step();
    EXPECT_TRUE(bay->activeSelf());
    EXPECT_NEAR(bar()->fillAmount(), 142 * ParkingPoint::kFillPerStep, 1e-4);
    EXPECT_FALSE(body()->isKinematic());
    step();
    EXPECT_FALSE(bay->activeSelf());
    EXPECT_FALSE(bay->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(bar()->enabled());
    EXPECT_FALSE(audio("Parking")->isPlaying());
    EXPECT_TRUE(body()->isKinematic());
    EXPECT_FALSE(gh->MobileControls->activeSelf());
    EXPECT_TRUE(girl->animator->GetBool("CanWalk"));
    EXPECT_EQ(girl->Destination.get(), car);
    ASSERT_NE(girl->agent.get(), nullptr);
    EXPECT_TRUE(girl->agent->hasPath());
    // The walk goes to where the car stands now, which is enough because the car has just been
    // made kinematic.
    EXPECT_EQ(girl->agent->destination(), car->transform().position());

    // She reaches the car: aboard, controls back, the drop-off stage.
    ASSERT_TRUE(runUntil([&] { return mission->DropoutPoint->activeSelf(); }, 3));
    EXPECT_FALSE(mission->PickupPoint->activeSelf());
    EXPECT_TRUE(gh->MobileControls->activeSelf());
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_TRUE(gh->TaxiDestination_BG->activeSelf());
    EXPECT_TRUE(gh->TaxiCheckPointDestination->enabled());
}

TEST_F(TaxiTest, LeavingTheBayForOneStepStartsTheBarOver) {
    place({1.0f, 0, 0});
    // The first of these steps is the entry, which leaves 99 that fill: about 69 percent of the
    // 143 needed.
    for (int i = 0; i < 100; ++i) step();
    EXPECT_GT(bar()->fillAmount(), 0.5f);
    place(kAway);
    step();
    EXPECT_EQ(bar()->fillAmount(), 0.0f);
    EXPECT_FALSE(bar()->enabled());
    EXPECT_FALSE(audio("Parking")->isPlaying());
    place({1.0f, 0, 0});
    // This is the entry step again and adds nothing, so the 142 steps after it still end one
    // short.
    step();
    for (int i = 0; i < 142; ++i) step();
    EXPECT_TRUE(bay->activeSelf());  // a full 143 steps again
    step();
    EXPECT_FALSE(bay->activeSelf());
}

// The passenger's own trigger starts the next stage, whatever the state of the bar. After 21 steps
// the bay is far from full, so it cannot be what ends the pick-up here.
TEST_F(TaxiTest, ThePassengerTouchedBeforeTheBarIsFullStartsTheDropOffAtOnce) {
    place({1.0f, 0, 0});
    for (int i = 0; i < 20; ++i) step();
    place({-1.5f, 0, 0});  // across the bay's edge and against the passenger
    step();
    EXPECT_TRUE(mission->DropoutPoint->activeSelf());
    EXPECT_FALSE(mission->PickupPoint->activeSelf());
    EXPECT_TRUE(gh->MobileControls->activeSelf());
    // The bay went off with the car inside: its bar and sound go with it.
    EXPECT_FALSE(bar()->enabled());
    EXPECT_FALSE(audio("Parking")->isPlaying());
}

TEST_F(TaxiTest, TheDropOffPaysOnceStopsTheCarAndPlaysTheSuccessMusicTwoSecondsLater) {
    e.prefs().SetInt(keys::TotalCash, 40);
    // Turns the drop-off on directly, so the test needs no pick-up first.
    mission->DropoutPoint->SetActive(true);
    find("SpeedCamA")->SetActive(false);  // paid out earlier
    // Started by hand, so that finding it stopped after the drop-off means something.
    audio("Music")->Play();
    ads.clear();
    place(kDropOff);
    cruise(30);
    step();
    EXPECT_TRUE(gh->TaxiMissionCompletePanel->activeSelf());
    EXPECT_TRUE(gh->VictoryEffects->activeSelf());
    EXPECT_FALSE(gh->MobileControls->activeSelf());
    EXPECT_TRUE(body()->isKinematic());
    EXPECT_EQ(e.service<vehicle::VehiclePackage>().camera()->mode(), vehicle::CameraMode::Intro);
    EXPECT_TRUE(audio("Finish")->isPlaying());
    EXPECT_FALSE(audio("Music")->isPlaying());
    // The 40 stored at the start plus a fare of 500.
    EXPECT_EQ(cash(), 540);
    EXPECT_EQ(gh->Cash_Text->text, "540");
    // The ride's name is the pref key under which its completion is stored.
    EXPECT_EQ(e.prefs().GetInt("Ride_A"), 1);
    EXPECT_TRUE(find("SpeedCamA")->activeSelf());
    ASSERT_EQ(ads.size(), 1u);
    // rfind with position 0 returns 0 just when the text begins with the name; whatever follows it
    // is not compared.
    EXPECT_EQ(ads[0].rfind("_ShowVideoAd", 0), 0u) << ads[0];
    EXPECT_FALSE(audio("Complete")->isPlaying());
    // The condition is never true, so this simply lets the full 1.9 seconds pass. With the 0.2
    // below it makes 2.1, which puts the start of the music between the two checks.
    runUntil([] { return false; }, 1.9);
    EXPECT_FALSE(audio("Complete")->isPlaying());
    runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(audio("Complete")->isPlaying());
    // Touching the volume again pays nothing more.
    body()->setKinematic(false);
    // The car was left kinematic by the first drop-off and is freed again, then taken out of the
    // volume for a step so that the return is a new entry.
    place(kAway);
    step();
    place(kDropOff);
    step();
    EXPECT_EQ(cash(), 540);
}

// The ride is closed within the two seconds of delay. The 3 seconds waited afterwards go past the
// moment the music would have started.
TEST_F(TaxiTest, TheSuccessMusicIsDroppedWhenTheRideIsClosedFirst) {
    mission->DropoutPoint->SetActive(true);
    place(kDropOff);
    step();
    gh->TaxiMissionCompleteContinue();  // stores the key and closes the ride
    EXPECT_FALSE(mission->gameObject()->activeSelf());
    EXPECT_FALSE(gh->TaxiDestination_BG->activeSelf());
    EXPECT_FALSE(gh->TaxiCheckPointDestination->enabled());
    runUntil([] { return false; }, 3);
    EXPECT_FALSE(audio("Complete")->isPlaying());
}

// `shown` is the whole number expected in both texts. 12.9 must give 12 and not 13, and anything
// below one metre gives 0.
struct DistanceCase {
    float metres;
    const char* shown;
};
class TaxiDistance : public TaxiTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(TaxiDistance, WholeMetresTruncated) {
    mission->DropoutPoint->SetActive(true);
    // For 12.9 m the car stands at z = 87.1. At 0.4 m it is already inside the drop-off box, which
    // begins at z = 97, and the distance must still be shown.
    place({0, 0, kDropOff.z - GetParam().metres});
    e.runFrames(1);
    auto* display = mission->DropoutPoint->GetComponent<DropoutCheckPoint>();
    EXPECT_EQ(display->player.get(), car);  // taken from the controller
    EXPECT_NEAR(display->distanceValue, GetParam().metres, 1e-3);
    // The two displays word the same number differently: "Distance: 12M" here and "Distance = 12M"
    // on the sign.
    EXPECT_EQ(gh->TaxiCheckPointDestination->text, std::string("Distance: ") + GetParam().shown + "M");
    EXPECT_EQ(display->distance->text, std::string("Distance = ") + GetParam().shown + "M");
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxiDistance,
                         ::testing::Values(DistanceCase{12.9f, "12"}, DistanceCase{60.0f, "60"}, DistanceCase{0.4f, "0"}));

// Takes the ride as far as its drop-off stage, hides it and shows it again. The bay, its collider,
// the passenger's place, her animation and her path were all changed on the way and must be back
// at their start.
TEST_F(TaxiTest, ARideShownAgainStartsAtItsPickUp) {
    place({1.0f, 0, 0});
    for (int i = 0; i < 1 + 143; ++i) step();  // the entry, then 143 steps of stay
    ASSERT_FALSE(bay->activeSelf());
    runUntil([&] { return mission->DropoutPoint->activeSelf(); }, 3);
    ASSERT_TRUE(mission->DropoutPoint->activeSelf());
    body()->setKinematic(false);
    place(kAway);
    mission->gameObject()->SetActive(false);

    // With one ride in the list the draw returns the same ride, so `mission`, `girl` and `bay`
    // still point to the right objects.
    TaxiMissions_Parent::instance->ShowTaxiMission();
    EXPECT_TRUE(mission->PickupPoint->activeSelf());
    EXPECT_TRUE(bay->activeSelf());
    EXPECT_TRUE(bay->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(mission->DropoutPoint->activeSelf());
    EXPECT_EQ(girl->transform().localPosition(), kPassenger);
    EXPECT_FALSE(girl->animator->GetBool("CanWalk"));
    EXPECT_FALSE(girl->agent->hasPath());
    EXPECT_EQ(girl->Destination.get(), nullptr);
}

// Loads no scene of its own, since each test here needs a different list of rides.
class TaxiMissionsParent : public MissionObjectsScene {};

TEST_F(TaxiMissionsParent, EveryRideCanBeChosenAndTheChoiceIsItsKey) {
    start(json::array({taxis({"Ride_A", "Ride_B", "Ride_C"})}));
    std::vector<int> picked(3, 0);
    auto* parent = TaxiMissions_Parent::instance.get();
    ASSERT_NE(parent, nullptr);
    // 60 draws over three rides give about 20 each. Asking for more than 5 leaves wide room for
    // chance, yet fails if a ride at either end of the list cannot be drawn.
    for (int i = 0; i < 60; ++i) {
        parent->ShowTaxiMission();
        const std::string& name = parent->CurrentActiveMissionName;
        ASSERT_EQ(TaxiMission_Handler::instance->gameObject()->name, name);
        // The last letter of the name is the index, 'A' giving 0, so the names must end in A, B or
        // C to stay within `picked`.
        ++picked[static_cast<size_t>(name.back() - 'A')];
        // Puts the ride away, so that the next draw starts with no ride showing.
        TaxiMission_Handler::instance->gameObject()->SetActive(false);
    }
    for (int n : picked) EXPECT_GT(n, 5);
}

TEST_F(TaxiMissionsParent, NoRidesIsLoggedAndDuplicateNamesAreADataError) {
    start(json::array({node("Taxis", {{{"type", "TaxiMissions_Parent"}}})}));
    TaxiMissions_Parent::instance->ShowTaxiMission();
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "TaxiMissions is empty"));
    EXPECT_EQ(TaxiMissions_Parent::instance->CurrentActiveMissionName, "");

    // The parent is used here without a scene, as validate() needs just the list. Names have to
    // differ because a ride's name is its pref key: two rides called "Ride" would share one
    // completion.
    engine::GameObject a("Ride"), b("Ride");
    TaxiMissions_Parent p;
    p.TaxiMissions = {&a, &b};
    std::vector<std::string> problems;
    p.validate(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("a second mission named 'Ride'"), std::string::npos);
}

}  // namespace
}  // namespace carsim
