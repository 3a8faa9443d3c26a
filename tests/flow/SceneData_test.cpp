// The shipped scene data: the launch road through the splash, and every
// scene reachable through its loading screen.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdsManager.h"
#include "flow/FullScreenOption.h"
#include "flow/LoadingManager.h"
#include "platform/engine/engine_test_support.h"

namespace {

using carsim::AdsManager;
using carsim::LoadingManager;

using enginetest::shippedData;

// Looks for the engine's error text in the log, so a load that failed shows up even where the
// scene on screen looks right.
bool sceneLoadFailed(engine::Engine& e) { return enginetest::loggedErrorContaining(e, "couldn't be loaded"); }

TEST(SceneData, LaunchGoesThroughTheSplashToTheMainMenuInAboutTenSeconds) {
    engine::Engine e(shippedData());
    ASSERT_TRUE(e.scenes().loadNow("Splash"));
    // The two runs fence in the switch: still the splash at 9.9 s, the menu by 10.2 s.
    e.runFor(9.9);
    EXPECT_EQ(e.scenes().activeScene()->name(), "Splash");
    e.runFor(0.3);
    ASSERT_EQ(e.scenes().activeScene()->name(), "MainMenu");
    e.runFrames(1);
    EXPECT_FALSE(sceneLoadFailed(e));
    EXPECT_NE(AdsManager::instance.get(), nullptr);
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    // The loading screen must belong to the new scene, not be one kept from an earlier scene.
    EXPECT_EQ(LoadingManager::instance->gameObject()->scene(), e.scenes().activeScene());

    // The display toggle came along from the splash and works from here on.
    engine::GameObject* display = e.scenes().persistentScene().find("Display");
    ASSERT_NE(display, nullptr);
    EXPECT_NE(display->GetComponent<carsim::FullScreenOption>(), nullptr);
    // A queued key is seen by the next frame, so one frame has to run before the screen mode is
    // read.
    e.input().queueKey(engine::KeyCode::F5, true);
    e.runFrames(1);
    EXPECT_TRUE(e.screen().fullScreen);
}

class SceneDataRoad : public ::testing::TestWithParam<const char*> {};

// Starts from the menu each time, asks its loading screen for the scene and allows six seconds for
// the whole passage. The arriving scene must bring its own ads manager and loading screen, since
// the next change of scene goes through that scene's instances.
TEST_P(SceneDataRoad, EverySceneIsReachedThroughTheLoadingScreenAndCarriesOne) {
    engine::Engine e(shippedData());
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.runFrames(1);
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    LoadingManager::instance->LoadScene(GetParam());
    e.runFor(6.0);
    ASSERT_EQ(e.scenes().activeScene()->name(), GetParam());
    e.runFrames(1);
    EXPECT_FALSE(sceneLoadFailed(e));
    ASSERT_NE(AdsManager::instance.get(), nullptr);
    EXPECT_EQ(AdsManager::instance->gameObject()->scene(), e.scenes().activeScene());
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    EXPECT_EQ(LoadingManager::instance->gameObject()->scene(), e.scenes().activeScene());
    // Both overlays have to be off on arrival, or they would cover the new scene.
    EXPECT_FALSE(LoadingManager::instance->LoadingPanel->activeSelf());
    EXPECT_FALSE(AdsManager::instance->adLoadingBG->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(SceneData, SceneDataRoad,
                         ::testing::Values("MainMenu", "Garage", "Gameplay", "Gameplay_City", "Gameplay_Stunts"));

}  // namespace
