// The pick-ups and mission volumes of the shipped "Gameplay" scene.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/GameManifest.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/CashCollect_Trigger.h"
#include "missions/DiamondCollect_Trigger.h"
#include "missions/MissionTrigger.h"
#include "missions/missions_test_world.h"
#include "platform/engine/engine_test_support.h"

namespace carsim {
namespace {

using missionstest::shippedData;

void startGameplay(engine::Engine& e) {
    ASSERT_TRUE(e.scenes().loadNow("Gameplay"));
    e.runFrames(2);
    ASSERT_NE(Gameplay_Handler::instance.get(), nullptr);
}

TEST(MissionsSceneData, EachMissionVolumeOffersOneTypeAtAValidIndex) {
    engine::Engine e(shippedData());
    startGameplay(e);
    auto& gh = *Gameplay_Handler::instance;
    ASSERT_EQ(gh.MissionTriggers.size(), 3u);
    int taxi = 0, stunts = 0, destruction = 0;
    for (const auto& ref : gh.MissionTriggers) {
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_TRUE(ref->activeInHierarchy()) << ref->name;  // free roam switches them on
        auto* t = ref->GetComponent<MissionTrigger>();
        ASSERT_NE(t, nullptr) << ref->name;
        EXPECT_EQ(t->TaxiMission + t->StuntsMission + t->DestructionMission, 1) << ref->name;
        taxi += t->TaxiMission;
        stunts += t->StuntsMission;
        destruction += t->DestructionMission;
        EXPECT_EQ(t->TaxiMissionIndex, 0);
        EXPECT_EQ(t->StuntsMissionindex, 0);
        EXPECT_EQ(t->DestructionMissionIndex, 0);
        // In the City, clear of the straight the player starts on.
        const engine::Vec3 p = ref->transform().position();
        EXPECT_LE(p.x, -30) << ref->name;
        EXPECT_GE(p.x, -60) << ref->name;
    }
    EXPECT_EQ(taxi, 1);
    EXPECT_EQ(stunts, 1);
    EXPECT_EQ(destruction, 1);
}

TEST(MissionsSceneData, CashAndDiamondPickUpsHaveUniqueNames) {
    engine::Engine e(shippedData());
    startGameplay(e);
    std::map<std::string, int> names;
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& go) {
        if (go.GetComponent<CashCollect_Trigger>() || go.GetComponent<DiamondCollect_Trigger>()) ++names[go.name];
        for (const auto& child : go.children()) walk(*child);
    };
    for (const auto& root : e.scenes().activeScene()->roots()) walk(*root);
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
    const int sounds = gh.itemSoundEffect->playCount();
    gh.CurrentVehicle->transform().setPosition(volume->transform().position());
    e.runFrames(3);
    EXPECT_TRUE(gh.TaxiMissionStartPanel->activeSelf());
    EXPECT_FALSE(gh.DestructionMissionStartPanel->activeSelf());
    EXPECT_EQ(gh.CurrentMissionTrigger.get(), volume);
    EXPECT_GT(gh.itemSoundEffect->playCount(), sounds);
}

}  // namespace
}  // namespace carsim
