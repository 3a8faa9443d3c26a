/*
 * Plays the loading screen through a whole scene change: a request shows the panel and swaps the
 * banners, a five-second wait follows, then the load runs in the background behind a progress bar
 * until the new scene takes over. The tests step frame by frame around the end of the wait, where
 * `loading` is set one frame before `loadScene`. They also cover repeated requests, loads that
 * fail, and ads shown at the same time. The order of events is read from the engine's timeline,
 * counted from an index taken before the request.
 */
#include "flow/LoadingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "flow/flow_test_scenes.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine_test_support.h"

namespace {

using carsim::AdsManager;
using carsim::LoadingManager;
using carsim::adsdk::SimulatedAdSdk;
using flowtest::frames;

class LoadingManagerTest : public ::testing::Test {
protected:
    enginetest::ScratchData data;
    // Created late, so that a test can write its scene files into `data` before the engine exists.
    std::unique_ptr<engine::Engine> e;
    // Belongs to the "Gameplay" scene, so it must not be used once another scene has replaced it;
    // the new scene's manager is reached through LoadingManager::instance.
    LoadingManager* lm = nullptr;

    // The player is in "Gameplay"; "Garage" and "MainMenu" can be loaded
    // (plain markers unless the test wrote them).
    void boot(double loadSeconds = 0.5) {
        for (const char* name : {"Garage", "MainMenu"})
            if (!std::filesystem::exists(data.dir() / "scenes" / (std::string(name) + ".json")))
                data.scene(name, flowtest::markerScene(name));
        engine::EngineOptions o = data.options();
        o.sceneLoadSeconds = loadSeconds;
        e = std::make_unique<engine::Engine>(o);
        e->timeline().setRecording(true);
        SimulatedAdSdk::Settings s;
        s.latency = 0.5;
        // Longer than the six seconds the interstitial test runs after showing its ad, so the ad
        // cannot end by itself before the scene has changed.
        s.fullScreenSeconds = 10;
        e->service<SimulatedAdSdk>().configure(s);
        ASSERT_NE(flowtest::adoptText(*e, "Gameplay",
                                      flowtest::sceneText("Gameplay", {flowtest::kAdsManager, flowtest::kLoadingScreen})),
                  nullptr);
        // The instance is set when the scene starts, not when it wakes, so reading it before this
        // frame would give null.
        e->runFrames(1);
        lm = LoadingManager::instance.get();
        ASSERT_NE(lm, nullptr);
    }

    std::string scene() const { return e->scenes().activeScene()->name(); }
    engine::GameObject* panel() const { return lm->LoadingPanel.get(); }
    engine::GameObject* bar() const { return lm->sliderBar->gameObject(); }
    size_t eventCount() const { return e->timeline().events().size(); }
    // Scene changes recorded from index `from` on. A load that should not have happened shows up
    // here even if a later one replaced its scene.
    std::vector<std::string> scenesSince(size_t from) const {
        std::vector<std::string> out;
        const auto& ev = e->timeline().events();
        for (size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == engine::TimelineEvent::Kind::Scene) out.push_back(ev[i].text);
        return out;
    }
};

TEST_F(LoadingManagerTest, WakeRemovesBothBannersAndStartSetsTheInstance) {
    data.scene("Garage", flowtest::markerScene("Garage"));
    // Does without boot(), which already runs the starting frame, to look at the state between
    // wake and start.
    e = std::make_unique<engine::Engine>(data.options());
    e->timeline().setRecording(true);
    flowtest::adoptText(*e, "Gameplay", flowtest::sceneText("Gameplay", {flowtest::kAdsManager, flowtest::kLoadingScreen}));
    EXPECT_EQ(flowtest::adNotes(*e), (std::vector<std::string>{"_DestroyBannerAd", "_DestroyCustomBannerAd"}));
    EXPECT_EQ(LoadingManager::instance.get(), nullptr);  // not before its scene starts
    e->runFrames(1);
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    EXPECT_FALSE(LoadingManager::instance->LoadingPanel->activeSelf());
}

TEST_F(LoadingManagerTest, WithoutAnAdsManagerTheWakeRequestsNothing) {
    e = std::make_unique<engine::Engine>(data.options());
    e->timeline().setRecording(true);
    flowtest::adoptText(*e, "Gameplay", flowtest::sceneText("Gameplay", {flowtest::kLoadingScreen}));
    e->runFrames(1);
    EXPECT_TRUE(flowtest::adNotes(*e).empty());
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
}

TEST_F(LoadingManagerTest, PanelForFiveSecondsThenTheBarAndTheLoad) {
    boot();
    size_t from = eventCount();
    lm->LoadScene("Garage");
    EXPECT_EQ(lm->SceneName, "Garage");
    EXPECT_EQ(flowtest::adNotes(*e, from), (std::vector<std::string>{"_DestroyBannerAd", "_ShowCustomBanner"}));
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_FALSE(bar()->activeSelf());

    // The wait ends on this frame and sets only `loading`; the bar and the load itself come with
    // the next one.
    e->runFrames(frames(5.0));
    EXPECT_TRUE(lm->loading);
    EXPECT_FALSE(lm->loadScene);
    EXPECT_FALSE(bar()->activeSelf());
    e->runFrames(1);
    EXPECT_TRUE(lm->loadScene);
    EXPECT_TRUE(bar()->activeSelf());
    EXPECT_EQ(scene(), "Gameplay");

    // The load takes half a second, so 0.6 covers it with a little to spare.
    e->runFor(0.6);
    EXPECT_EQ(scene(), "Garage");
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"Garage"});
}

class LoadingManagerTimeScale : public LoadingManagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(LoadingManagerTimeScale, TheWaitIsFiveSecondsWhateverTheTimeScaleWas) {
    boot();
    e->time().setTimeScale(GetParam());
    lm->LoadScene("MainMenu");
    // The request itself puts the scale back to 1, even from a paused game at 0, where a wait in
    // game time would not end.
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    // One frame short of five seconds, then the frame that completes them: the wait may be neither
    // shorter nor longer.
    e->runFrames(frames(5.0) - 1);
    EXPECT_FALSE(lm->loading);
    e->runFrames(1);
    EXPECT_TRUE(lm->loading);
}

INSTANTIATE_TEST_SUITE_P(LoadingManager, LoadingManagerTimeScale, ::testing::Values(0.0f, 0.25f, 1.0f, 3.0f));

TEST_F(LoadingManagerTest, SecondRequestDuringTheWaitReplacesTheNameAndOnlyOneLoadStarts) {
    boot();
    size_t from = eventCount();
    lm->LoadScene("Garage");
    e->runFrames(frames(2.0));
    lm->LoadScene("MainMenu");
    e->runFrames(frames(3.0));  // the first wait ends: the load starts, for the name given last
    EXPECT_TRUE(lm->loading);
    e->runFrames(1);
    EXPECT_TRUE(lm->loadScene);
    // A wait of its own for the second request would end at seven seconds. This runs to about
    // nine, long enough for a second load to be recorded if there were one.
    e->runFor(4.0);
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"MainMenu"});
}

TEST_F(LoadingManagerTest, RequestAfterTheLoadBeganShowsThePanelAgainButTheLoadGoesOn) {
    boot(2.0);
    size_t from = eventCount();
    lm->LoadScene("Garage");
    // Two frames past the wait put the second request well inside the two-second load.
    e->runFrames(frames(5.0) + 2);
    ASSERT_TRUE(lm->loadScene);
    size_t mid = eventCount();
    lm->LoadScene("MainMenu");
    EXPECT_EQ(lm->SceneName, "MainMenu");
    EXPECT_EQ(flowtest::adNotes(*e, mid), (std::vector<std::string>{"_DestroyBannerAd", "_ShowCustomBanner"}));
    EXPECT_TRUE(panel()->activeSelf());
    // Enough for another five-second wait and another two-second load, so a "MainMenu" load would
    // have shown in the record.
    e->runFor(8.0);
    EXPECT_EQ(scenesSince(from), std::vector<std::string>{"Garage"});
}

TEST_F(LoadingManagerTest, TheBarFollowsTheLoadProgressOverNinetyPerCent) {
    boot(2.0);
    lm->LoadScene("Garage");
    // The load has only just begun here, so one more second brings it to its middle.
    e->runFrames(frames(5.0) + 1);
    engine::Slider* slider = lm->sliderBar.get();
    float last = 0;
    for (uint64_t i = 0; i < frames(1.0); ++i) {
        e->runFrames(1);
        EXPECT_GE(slider->value(), last);
        last = slider->value();
    }
    // Halfway through the two seconds the load reads 0.45 of its 0.9.
    EXPECT_NEAR(last, 0.5f, 0.02f);
    while (scene() == "Gameplay") {
        // Read before the frame runs, since that frame may change the scene and destroy the bar.
        last = lm->sliderBar->value();
        e->runFrames(1);
    }
    EXPECT_NEAR(last, 1.0f, 0.02f);
}

class LoadingManagerUnknownScene : public LoadingManagerTest, public ::testing::WithParamInterface<const char*> {};

// An unknown name is found out only after the wait, when the load is tried. It is refused at once,
// so by this frame the panel, the bar and both flags are back to idle. "../Garage" is refused
// although boot() wrote a Garage file.
TEST_P(LoadingManagerUnknownScene, ReturnsToIdleAndTheSceneGoesOn) {
    boot();
    lm->LoadScene(GetParam());
    e->runFrames(frames(5.0) + 1);
    EXPECT_TRUE(enginetest::loggedErrorContaining(*e, GetParam()));
    EXPECT_EQ(scene(), "Gameplay");
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(bar()->activeSelf());
    EXPECT_FALSE(lm->loading);
    EXPECT_FALSE(lm->loadScene);

    // The loading screen works again afterwards.
    lm->LoadScene("Garage");
    EXPECT_TRUE(panel()->activeSelf());
    e->runFor(6.0);
    EXPECT_EQ(scene(), "Garage");
}

// "Game" is the decal demo's scene, not part of the game yet.
INSTANTIATE_TEST_SUITE_P(LoadingManager, LoadingManagerUnknownScene, ::testing::Values("Bogus", "", "Game", "../Garage"));

TEST_F(LoadingManagerTest, AFileThatFailsInTheBackgroundReturnsToIdle) {
    // boot() leaves this file in place because it already exists. The name is known, so the load
    // does begin and fails only while the file is being read.
    data.scene("Garage", R"({"scene": "Garage", "objects": [{"name": "Car", "components": [{"type": "Nope"}]}]})");
    boot();
    lm->LoadScene("Garage");
    // The wait, the half second of loading and two frames for the failure to be handled.
    e->runFrames(frames(5.0) + frames(0.5) + 2);
    EXPECT_TRUE(enginetest::loggedErrorContaining(*e, "Garage.json: Car: unknown component 'Nope'"));
    EXPECT_EQ(scene(), "Gameplay");
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(lm->loading);
}

TEST_F(LoadingManagerTest, AnUnknownNameGivenTwiceDoesNotTryAgainWhenTheSecondWaitEnds) {
    boot();
    lm->LoadScene("Bogus");
    e->runFrames(frames(2.0));
    lm->LoadScene("Bogus");
    // The two waits would end at five and seven seconds. Running to eight passes both, so a second
    // try would log a second error.
    e->runFrames(frames(6.0));
    const auto errors = enginetest::loggedErrors(*e);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& l) { return l.find("Bogus") != std::string::npos; }), 1);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(lm->loading);
}

TEST_F(LoadingManagerTest, InterstitialRequestedJustBeforeALoadShowsOverTheLoadingPanel) {
    boot();
    auto& sim = e->service<SimulatedAdSdk>();
    AdsManager* ads = AdsManager::instance.get();
    ads->_ShowInterstitialAd();  // the first one only loads
    // The ad arrives after half a second, so the next call finds it ready to show.
    e->runFor(1.0);
    ads->_ShowInterstitialAd();
    lm->LoadScene("Garage");
    e->runFrames(frames(2.0));
    ASSERT_NE(sim.fullScreen(), nullptr);
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_EQ(scene(), "Gameplay");
    // Six seconds after the request the wait and the load are both over: the open ad held up
    // neither.
    e->runFor(4.0);
    EXPECT_EQ(scene(), "Garage");
    EXPECT_NE(sim.fullScreen(), nullptr);  // the ad stays up until the player closes it
}

TEST_F(LoadingManagerTest, NewSceneStartsWithoutTheBannersOfTheOldOne) {
    // The new scene has its own ads manager and loading screen, whose wake removes the banners.
    data.scene("Garage", flowtest::sceneText("Garage", {flowtest::kAdsManager, flowtest::kLoadingScreen}));
    boot();
    AdsManager::instance->_ShowBannerAd();
    auto& sim = e->service<SimulatedAdSdk>();
    lm->LoadScene("Garage");
    // Past the ad latency, so the custom banner has arrived, and the ordinary one has been removed
    // by the request.
    e->runFor(1.0);
    EXPECT_EQ(sim.visibleBanners().size(), 1u);  // the custom banner over the loading screen
    EXPECT_EQ(sim.visibleBanners()[0]->size, carsim::adsdk::kMediumRectangle);
    // The scene changes at about 5.5 seconds; stopping at six leaves time for its manager to start
    // and become the instance.
    e->runFor(5.0);
    ASSERT_EQ(scene(), "Garage");
    EXPECT_TRUE(sim.visibleBanners().empty());
    ASSERT_NE(LoadingManager::instance.get(), nullptr);
    EXPECT_EQ(LoadingManager::instance->gameObject()->scene()->name(), "Garage");
}

}  // namespace
