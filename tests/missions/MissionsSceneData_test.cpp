// The pick-ups and mission volumes of the shipped "Gameplay" scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "flow/ParkingEventsManager.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/CashCollect_Trigger.h"
#include "missions/DiamondCollect_Trigger.h"
#include "missions/DestructionMission_Parent.h"
#include "missions/MissionTrigger.h"
#include "missions/ParkingManager.h"
#include "missions/ParkourMissions_Parent.h"
#include "missions/Trigger_PArk.h"
#include "missions/missions_test_world.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/engine_test_support.h"

namespace carsim {
namespace {

using missionstest::shippedData;

// Loads the scene and leaves the controller ready for use. It returns void because the ASSERT
// macros need that, and a failed one ends this helper, not the test that called it.
void startGameplay(engine::Engine& e) {
    ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(2);
    ASSERT_NE(Gameplay_Handler::instance.get(), nullptr);
}

TEST(MissionsSceneData, EachMissionVolumeOffersOneTypeAtAValidIndex) {
    engine::Engine e(shippedData());
    startGameplay(e);
    auto& gh = *Gameplay_Handler::instance;
    ASSERT_NE(DestructionMission_Parent::instance.get(), nullptr);
    ASSERT_NE(ParkourMissions_Parent::instance.get(), nullptr);
    // The two mission lists give the upper bounds for the indices stored in the volumes.
    const size_t destructions = DestructionMission_Parent::instance->DestructionMissions.size();
    const size_t courses = ParkourMissions_Parent::instance->ParkourMissions.size();
    int taxi = 0, stunts = 0, destruction = 0, parking = 0;
    for (const auto& ref : gh.MissionTriggers) {
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_TRUE(ref->activeInHierarchy()) << ref->name;  // free roam switches them on
        // The parking offer is switched with the mission volumes, so it is
        // not offered in the middle of another mission.
        if (ref->GetComponent<Trigger_PArk>()) {
            // A parking offer is counted and skipped here because the checks below demand a
            // MissionTrigger component, which it need not have.
            ++parking;
            continue;
        }
        auto* t = ref->GetComponent<MissionTrigger>();
        ASSERT_NE(t, nullptr) << ref->name;
        // The flags are bools and add up as integers: one set flag gives 1, none gives 0 and two
        // give 2, so both kinds of mistake fail.
        EXPECT_EQ(t->TaxiMission + t->StuntsMission + t->DestructionMission, 1) << ref->name;
        taxi += t->TaxiMission;
        stunts += t->StuntsMission;
        destruction += t->DestructionMission;
        if (t->StuntsMission) {
            // The sign is checked apart from the upper bound because the cast below would turn -1
            // into a huge size_t and make the failure message hard to read.
            EXPECT_GE(t->StuntsMissionindex, 0) << ref->name;
            EXPECT_LT(static_cast<size_t>(t->StuntsMissionindex), courses) << ref->name;
        }
        if (t->DestructionMission) {
            EXPECT_GE(t->DestructionMissionIndex, 0) << ref->name;
            EXPECT_LT(static_cast<size_t>(t->DestructionMissionIndex), destructions) << ref->name;
        }
    }
    EXPECT_EQ(taxi, 1);
    EXPECT_EQ(stunts, 1);
    EXPECT_EQ(parking, 1);
    // Every destruction mission is offered somewhere.
    EXPECT_EQ(static_cast<size_t>(destruction), destructions);
}

// The ground-plane box a volume covers, in world space.
struct Area {
    // Height is left out, since cars and volumes are compared by their footprint on the ground.
    float minX, maxX, minZ, maxZ;
};

// Transforms the four corners of the box and takes their bounds along the world axes. For a turned
// volume the result is larger than the box itself: a 4 by 2 box turned by 45 degrees gives about
// 4.24 by 4.24. The measured gap can therefore be smaller than the real one, but not larger.
Area areaOf(const engine::GameObject& go) {
    const auto* box = go.GetComponent<engine::BoxCollider>();
    EXPECT_NE(box, nullptr) << go.name;
    // The bounds start inverted so that the first corner replaces all four of them.
    Area a{1e9f, -1e9f, 1e9f, -1e9f};
    // The function returns a value, so it cannot use ASSERT; the expectation above records the
    // failure and this return avoids reading a missing collider.
    if (!box) return a;
    for (float sx : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f}) {
            engine::Vec3 p = go.transform().TransformPoint(box->center + engine::Vec3{sx * box->size.x, 0, sz * box->size.z});
            a = {std::min(a.minX, p.x), std::max(a.maxX, p.x), std::min(a.minZ, p.z), std::max(a.maxZ, p.z)};
        }
    return a;
}

// Shortest distance between two areas, 0 if they touch or overlap. With x ranges 0..2 and 5..7 and
// z ranges 0..2 and 6..8, dx is 3 and dz is 4, so the gap is 5.
float gap(const Area& a, const Area& b) {
    // At most one of the two differences is positive, depending on which area lies further along
    // x; if the ranges overlap both are negative and the 0 wins.
    const float dx = std::max({0.0f, a.minX - b.maxX, b.minX - a.maxX});
    const float dz = std::max({0.0f, a.minZ - b.maxZ, b.minZ - a.maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

TEST(MissionsSceneData, NoCarCanStandInTwoOffersAtOnce) {
    engine::Engine e(shippedData());
    startGameplay(e);
    auto& gh = *Gameplay_Handler::instance;
    std::vector<const engine::GameObject*> offers;
    for (const auto& ref : gh.MissionTriggers) offers.push_back(ref.get());
    // These offers are looked up by path and join the controller's own volumes, so they are
    // compared with those and with each other.
    for (const char* other : {"City/FillingStation_0", "City/FillingStation_1", "FreeRoamContent/StuntsArenaOffer"})
        offers.push_back(e.Find(other));
    // The longest line across the car's footprint: nearer than that, one car
    // could touch both volumes.
    const float carDiagonal = std::hypot(1.8f, 4.5f);
    for (size_t i = 0; i < offers.size(); ++i) {
        ASSERT_NE(offers[i], nullptr);
        // Starting at i + 1 compares each pair once and never an offer with itself, whose gap
        // would be 0. The limit is about 4.85 m.
        for (size_t j = i + 1; j < offers.size(); ++j)
            EXPECT_GT(gap(areaOf(*offers[i]), areaOf(*offers[j])), carDiagonal)
                << offers[i]->path() << " and " << offers[j]->path();
    }
}

// The count of parking levels has one home in the code; the city's level
// missions and the menu's list are made to match it.
TEST(MissionsSceneData, TheCityAndTheMenuListHaveOneEntryPerParkingLevel) {
    engine::Engine e(shippedData());
    // The setting is stored before the load, so the city scene already finds parking enabled when
    // it starts.
    e.prefs().SetInt(keys::EnableParking, 1);
    ASSERT_TRUE(e.scenes().loadNow("Gameplay_City"));
    e.runFrames(2);
    auto* levels = Gameplay_Handler::instance->ToEnableForParking->GetComponent<ParkingManager>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->Missions.size(), static_cast<size_t>(keys::kParkingLevels));
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.runFrames(2);
    std::vector<engine::Component*> lists;
    // Searches the whole menu scene instead of one path, so a second list would be noticed as well
    // as a missing one.
    e.scenes().activeScene()->forEach([&](engine::GameObject& go) {
        if (auto* l = go.GetComponent<ParkingEventsManager>()) lists.push_back(l);
    });
    ASSERT_EQ(lists.size(), 1u);
    // The cast is valid because the search above stored nothing but ParkingEventsManager pointers.
    EXPECT_EQ(static_cast<ParkingEventsManager*>(lists[0])->missions.size(), static_cast<size_t>(keys::kParkingLevels));
}

TEST(MissionsSceneData, CashAndDiamondPickUpsHaveUniqueNames) {
    engine::Engine e(shippedData());
    startGameplay(e);
    std::map<std::string, int> names;
    // A std::function is used because the walk calls itself. It does not look at the active state,
    // so pick-ups that are switched off are counted too, and an object with both components counts
    // once.
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& go) {
        if (go.GetComponent<CashCollect_Trigger>() || go.GetComponent<DiamondCollect_Trigger>()) ++names[go.name];
        for (const auto& child : go.children()) walk(*child);
    };
    for (const auto& root : e.scenes().activeScene()->roots()) walk(*root);
    // Guards the loop below, which would pass with nothing to check if the walk found no pick-ups.
    EXPECT_GE(names.size(), 4u);
    for (const auto& [name, n] : names) EXPECT_EQ(n, 1) << name;
}

TEST(MissionsSceneData, ThePlayerVehicleInTheTaxiVolumeIsOfferedTheTaxiMission) {
    engine::Engine e(shippedData());
    startGameplay(e);
    auto& gh = *Gameplay_Handler::instance;
    ASSERT_NE(gh.CurrentVehicle.get(), nullptr);
    engine::GameObject* volume = e.Find("MissionTriggers/Taxi_0");
    ASSERT_NE(volume, nullptr);
    // The count is taken before the move, since sounds played during start-up would otherwise pass
    // for the offer's sound.
    const int sounds = gh.itemSoundEffect->playCount();
    gh.CurrentVehicle->transform().setPosition(volume->transform().position());
    // Physics has to see the new position before the volume can report the entry, so the panel is
    // checked after a few frames and not right after the move.
    e.runFrames(3);
    EXPECT_TRUE(gh.TaxiMissionStartPanel->activeSelf());
    EXPECT_FALSE(gh.DestructionMissionStartPanel->activeSelf());
    EXPECT_EQ(gh.CurrentMissionTrigger.get(), volume);
    EXPECT_GT(gh.itemSoundEffect->playCount(), sounds);
}

}  // namespace
}  // namespace carsim
