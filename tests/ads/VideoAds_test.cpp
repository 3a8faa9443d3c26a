/*
 * Drives the video-ad side of an ads manager against a simulated SDK and a simulated clock. A test
 * enters a scene, moves time on with runFor, then reads the SDK's requests, its placement state or
 * the log. The waits are tied to quick(): the video service takes 0.5 s to start, a load 0.5 s to
 * answer, and a showing lasts 1 s. Changing one of those settings therefore moves the moments at
 * which these checks hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_test_scene.h"

namespace {

using namespace adstest;

class VideoAds : public AdsScene {
protected:
    // Keeps requests by the order of the Op enum, so it relies on every non-video operation being
    // declared before VideoInitialize.
    std::vector<std::string> videoRequests() const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.op >= Op::VideoInitialize) out.push_back(SimulatedAdSdk::describe(r));
        return out;
    }
};

struct ModeCase {
    const char* name;
    const char* adsType;
    engine::Application::Platform platform;
    const char* initialize;  // the video service's start-up request
    const char* placement;
};

class VideoAdsMode : public VideoAds, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VideoAdsMode, TheServiceStartsWithTheIdsOfTheModeAndThePlatform) {
    const ModeCase& c = GetParam();
    e.application().platform = c.platform;
    std::string manager = kManager;
    // The 9 is the length of LiveAds (7) plus its two quotes, which keep the match on the whole
    // JSON value.
    manager.replace(manager.find("\"LiveAds\""), 9, std::string("\"") + c.adsType + "\"");
    start(quick(), manager);
    e.runFor(1.0);
    // Whole-list equality: a second initialize or an early extra load within the first second
    // would fail too.
    EXPECT_EQ(videoRequests(), (std::vector<std::string>{c.initialize, std::string("video load ") + c.placement}));
    EXPECT_TRUE(ads->adsInitializer->canShowVideoAds);
    EXPECT_EQ(ads->videoInterstitial->_adUnitId, c.placement);
}

// Live rows take the VideoAdsID of kManager on both platforms, while test rows have an id for each
// platform; the placement depends on the platform alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoAdsMode,
    ::testing::Values(ModeCase{"live_android", "LiveAds", engine::Application::Platform::Android,
                               "video initialize 1112223", "Interstitial_Android"},
                      ModeCase{"live_iphone", "LiveAds", engine::Application::Platform::IPhone,
                               "video initialize 1112223", "Interstitial_iOS"},
                      ModeCase{"test_android", "TestAds", engine::Application::Platform::Android,
                               "video initialize 5012345 test", "Interstitial_Android"},
                      ModeCase{"test_iphone", "TestAds", engine::Application::Platform::IPhone,
                               "video initialize 5012344 test", "Interstitial_iOS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoAds, EveryShowingIsFollowedByALoadSoTheNextRequestShowsToo) {
    start();
    e.runFor(1.0);
    for (int i = 0; i < 3; ++i) {
        ads->_ShowVideoAd();
        // A 1 s video still on screen 2 s after the request cannot have begun in the first second.
        e.runFor(2.0);
        ASSERT_TRUE(sim.videoShowing()) << "request " << i;
        e.runFor(1.5);  // watched; the next one loads
    }
    EXPECT_FALSE(logged("Error showing Ad Unit Interstitial_Android: NOT_READY - the placement cannot be shown now"));
}

TEST_F(VideoAds, APlacementThatKeepsFailingIsLoadedAgainAfterAGrowingPause) {
    start();
    // Set after start() but before the service is up at 0.5 s, so the very first load already
    // fails.
    fail({"Interstitial_Android"});
    e.runFor(9.5);
    // Started at 0.5 s; loads at 0.5, 2 (1 s after its failure), 4.5 (+2 s), 9 (+4 s).
    EXPECT_EQ(sim.count(Op::VideoLoad), 4u);
    EXPECT_TRUE(logged("Error loading Ad Unit: Interstitial_Android - NO_FILL - No ad available (loading again in 1 s)"));
    EXPECT_TRUE(logged("Error loading Ad Unit: Interstitial_Android - NO_FILL - No ad available (loading again in 4 s)"));
    // The fourth load, sent near 9 s, fails near 9.5 s and sets an 8 s pause; the fifth goes out
    // near 17.5 s and fills near 18 s, inside the 18.5 s run in total.
    fail({"Interstitial_Android"}, SimulatedAdSdk::Outcome::Fill);
    e.runFor(9.0);  // the load on its way fails; the one 8 s after it fills
    EXPECT_TRUE(sim.placementLoaded("Interstitial_Android"));
    EXPECT_FALSE(ads->videoInterstitial->reloadPending());
}

TEST_F(VideoAds, AShowThatFailsIsLoggedAndLoadsThePlacement) {
    start();
    fail({"Interstitial_Android"});
    e.runFor(1.0);
    ads->_ShowVideoAd();
    e.runFor(2.1);
    EXPECT_TRUE(logged("Error showing Ad Unit Interstitial_Android: NOT_READY - the placement cannot be shown now"));
    EXPECT_EQ(sim.requests().back().op, Op::VideoLoad);
}

TEST_F(VideoAds, AnEmptyGameIdFailsToStartAndVideoRequestsAreDropped) {
    std::string manager = kManager;
    manager.replace(manager.find("\"1112223\""), 9, "\"\"");
    start(quick(), manager);
    e.runFor(1.0);
    EXPECT_TRUE(logged("Video ads initialization failed: INVALID_ARGUMENT - the game id is empty or malformed"));
    ads->_ShowVideoAd();
    // No time passes after the request, so the loading panel must never have been raised for it.
    EXPECT_FALSE(ads->adLoadingBG->activeSelf());
    EXPECT_EQ(flowtest::adNotes(e).back(), "_ShowVideoAd (ignored)");
}

TEST_F(VideoAds, AShowingThatEndsAfterItsSceneWasUnloadedIsLoggedAndDropped) {
    start();
    e.runFor(1.0);
    ads->_ShowVideoAd();
    e.runFor(2.0);
    ASSERT_TRUE(sim.videoShowing());
    leave();  // the stunts home button: the video plays over the scene change
    e.runFor(1.0);
    EXPECT_FALSE(sim.videoShowing());
    EXPECT_TRUE(logged(
        "VideoInterstitial.OnShowCompleted: the event arrived after the scene that asked for it was unloaded; dropped"));
}

TEST_F(VideoAds, TheNextScenesPlacementShowsWhatTheServiceLoadedBefore) {
    start();
    e.runFor(1.0);
    ASSERT_TRUE(sim.placementLoaded("Interstitial_Android"));
    // enter() points ads at the new scene's manager, while sim belongs to the engine and keeps the
    // placement loaded.
    enter("MainMenu");
    e.runFor(0.5);  // started again; its load answers at 1 s
    ads->_ShowVideoAd();
    e.runFor(2.0);
    EXPECT_TRUE(sim.videoShowing());
}

}  // namespace
