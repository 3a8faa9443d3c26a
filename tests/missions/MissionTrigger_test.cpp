/*
 * Drives a player-tagged body into and out of a mission volume and checks what the volume hands to
 * the gameplay controller: the panel shown, the index and volume recorded, and the sound played.
 * The tests share one order of steps: build the controller, volume and body, adopt the scene, run
 * a frame, then move the body. The body has to begin outside the volume, because the checks count
 * entries through the sound's play count.
 */
#include "missions/MissionTrigger.h"

#include <gtest/gtest.h>

#include <string>

#include "missions/missions_test_world.h"

namespace carsim {
namespace {

using missionstest::kAway;

struct FlagCase {
    const char* name;
    bool taxi, stunts, destruction;
    const char* panel;  // expected panel, or "" for none
    int index;          // expected MissionTriggerIndex
};

class MissionTriggerTest : public ::testing::TestWithParam<FlagCase> {};

// The index fields differ so the one handed over shows which type won.
MissionTrigger* volumeWith(enginetest::SceneBuilder& b, const FlagCase& f) {
    // The volume sits at the origin, so moving a body to {0, 0, 0} enters it and moving it to
    // kAway leaves it.
    auto* t = missionstest::volume<MissionTrigger>(b, "Volume", {0, 0, 0});
    t->TaxiMissionIndex = 3;
    t->StuntsMissionindex = 5;
    t->DestructionMissionIndex = 7;
    t->TaxiMission = f.taxi;
    t->StuntsMission = f.stunts;
    t->DestructionMission = f.destruction;
    return t;
}

TEST_P(MissionTriggerTest, EnteringOffersTheFirstFlaggedTypeWithTheCheckpointSound) {
    const FlagCase& f = GetParam();
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto c = missionstest::controller(b);
    // Starting from -1 lets the row without flags prove that the index was left alone, since the
    // volume's own indices are 3, 5 and 7.
    c.gh->MissionTriggerIndex = -1;
    auto* t = volumeWith(b, f);
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);

    missionstest::moveTo(e, player, {0, 0, 0});
    // The sound is expected in the row without flags too: it goes with the entry, not with an
    // offer.
    EXPECT_EQ(c.sfx->playCount(), 1);
    const std::string panel = f.panel;
    EXPECT_EQ(c.taxiPanel->activeSelf(), panel == "taxi");
    EXPECT_EQ(c.stuntsPanel->activeSelf(), panel == "stunts");
    EXPECT_EQ(c.destructionPanel->activeSelf(), panel == "destruction");
    EXPECT_EQ(c.gh->MissionTriggerIndex, f.index);
    EXPECT_EQ(c.gh->CurrentMissionTrigger.get(), panel.empty() ? nullptr : t->gameObject());
}

// The rows with two flags fix the precedence: taxi beats destruction (3, not 7) and stunts beats
// destruction (5, not 7).
INSTANTIATE_TEST_SUITE_P(Flags, MissionTriggerTest,
                         ::testing::Values(FlagCase{"taxi", true, false, false, "taxi", 3},
                                           FlagCase{"stunts", false, true, false, "stunts", 5},
                                           FlagCase{"destruction", false, false, true, "destruction", 7},
                                           FlagCase{"taxi_and_destruction", true, false, true, "taxi", 3},
                                           FlagCase{"stunts_and_destruction", false, true, true, "stunts", 5},
                                           FlagCase{"none", false, false, false, "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MissionTrigger, LeavingHidesThePanelAndReenteringShowsItAndSoundsAgain) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto c = missionstest::controller(b);
    auto* t = volumeWith(b, {"destruction", false, false, true, "destruction", 7});
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);

    missionstest::moveTo(e, player, {0, 0, 0});
    ASSERT_TRUE(c.destructionPanel->activeSelf());
    missionstest::moveTo(e, player, kAway);
    EXPECT_FALSE(c.destructionPanel->activeSelf());
    // The offer stays recorded for the panel's start button.
    EXPECT_EQ(c.gh->MissionTriggerIndex, 7);
    EXPECT_EQ(c.gh->CurrentMissionTrigger.get(), t->gameObject());
    // Still one: leaving makes no sound, so the second play below can come only from the new
    // entry.
    EXPECT_EQ(c.sfx->playCount(), 1);

    missionstest::moveTo(e, player, {0, 0, 0});
    EXPECT_TRUE(c.destructionPanel->activeSelf());
    EXPECT_EQ(c.sfx->playCount(), 2);
}

TEST(MissionTrigger, BodiesNotTaggedPlayerAreIgnored) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    auto c = missionstest::controller(b);
    volumeWith(b, {"taxi", true, false, false, "taxi", 3});
    auto* traffic = missionstest::body(b, "TrafficCar", "Untagged");
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, traffic, {0, 0, 0});
    EXPECT_EQ(c.sfx->playCount(), 0);
    EXPECT_FALSE(c.taxiPanel->activeSelf());
    EXPECT_EQ(c.gh->CurrentMissionTrigger.get(), nullptr);

    // The panel shown for the player stays when another body leaves.
    c.taxiPanel->SetActive(true);
    // Traffic never opened the panel, so it was switched on by hand above; the exit of an untagged
    // body must not close it.
    missionstest::moveTo(e, traffic, kAway);
    EXPECT_TRUE(c.taxiPanel->activeSelf());
}

TEST(MissionTrigger, WithoutAGameplayControllerNothingHappens) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    volumeWith(b, {"taxi", true, false, false, "taxi", 3});
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);
    // The controller is reached through a static instance, so this confirms that none is left from
    // an earlier test before the volume is entered.
    ASSERT_EQ(Gameplay_Handler::instance.get(), nullptr);
    missionstest::moveTo(e, player, {0, 0, 0});
    missionstest::moveTo(e, player, kAway);
    // There is no state to compare here; the test passes by getting through both the entry and the
    // exit without a controller.
    SUCCEED();
}

}  // namespace
}  // namespace carsim
