/*
 * Drives the ads manager through an engine on a virtual clock, against a simulated ad SDK whose
 * log of requests and on-screen state are what the tests check. Most tests load a scene holding a
 * manager, run a frame so its Start is done, call the manager's request methods as the game would,
 * then step time to the moment under test. Time steps matter, because loads, the loading panel and
 * the delayed shows all finish some frames after the call. The last test uses the real clock
 * instead, where answers come from another thread and frames have to be pumped until they arrive.
 */
#include "ads/AdsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads_test_scene.h"
#include "flow/flow_test_scenes.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui/widgets.h"

namespace {

using carsim::AdsManager;
using carsim::BannerPosition;
using carsim::adsdk::AdFormat;
using carsim::adsdk::AdPosition;
using carsim::adsdk::SimulatedAdSdk;
using Op = SimulatedAdSdk::Op;
using flowtest::frames;

class AdsManagerTest : public ::testing::Test {
protected:
    // The engine is declared first because members are initialized in order and `sim` is taken
    // from it.
    engine::Engine e;
    SimulatedAdSdk& sim = e.service<SimulatedAdSdk>();
    AdsManager* ads = nullptr;

    // The short timings that the waits below count on. A load is answered after about 0.5 s, and a
    // full-screen ad stays up for about 1 s.
    static SimulatedAdSdk::Settings quick() { return adstest::quick(); }

    // The order matters: recording is switched on and the simulation configured before the scene
    // is adopted, so that the manager meets both when it wakes and starts. The function returns
    // void because ASSERT_* leaves it with a plain return.
    void start(SimulatedAdSdk::Settings s = quick(), const std::string& managerText = flowtest::kAdsManager) {
        e.timeline().setRecording(true);
        sim.configure(s);
        ASSERT_NE(flowtest::adoptText(e, "Gameplay", flowtest::sceneText("Gameplay", {managerText})), nullptr);
        ads = AdsManager::instance.get();
        ASSERT_NE(ads, nullptr);
        e.runFrames(1);  // Start: the SDK and the video service start up
    }

    engine::GameObject* panel() const { return ads->adLoadingBG.get(); }
    // The `true` includes inactive objects in the search, so the text can also be read while the
    // panel is hidden.
    std::string panelText() const { return panel()->GetComponentInChildren<engine::Text>(true)->text; }
    // The interstitial unit holds a loaded ad: the first request only loads one.
    void preloadInterstitial() {
        // With nothing loaded, this request starts a load and shows no panel. The 0.6 s is a
        // little more than the 0.5 s the load takes.
        ads->_ShowInterstitialAd();
        e.runFor(0.6);
        ASSERT_TRUE(ads->units()->interstitialLoaded());
    }
    // Filters by size, so a custom banner on screen does not count. Returning the positions as a
    // list lets one comparison check both how many standard banners are up and where.
    std::vector<AdPosition> bannerPositions() const {
        std::vector<AdPosition> out;
        for (const auto* b : sim.visibleBanners())
            if (b->size == carsim::adsdk::kStandardBanner) out.push_back(b->position);
        return out;
    }
    size_t customBanners() const {
        size_t n = 0;
        // The comparison yields a bool, which adds 1 for each medium rectangle and 0 for other
        // sizes.
        for (const auto* b : sim.visibleBanners()) n += b->size == carsim::adsdk::kMediumRectangle;
        return n;
    }
};

TEST(AdsManagerBackend, RequestsGoToTheAdSdkTheProgramProvides) {
    // A second simulation in the place of the real SDK: the manager's units
    // reach it, and the default one is never asked for an ad.
    engine::Engine e;
    auto provided = std::make_shared<SimulatedAdSdk>(e);
    // The SDK is registered under the interface type and before the scene is adopted, so the
    // manager's units find it when they look for an AdSdk. Asking for SimulatedAdSdk by its own
    // type still gives the separate default instance, whose count is checked below.
    e.provide<carsim::adsdk::AdSdk>(provided);
    ASSERT_NE(flowtest::adoptText(e, "Gameplay", flowtest::sceneText("Gameplay", {flowtest::kAdsManager})), nullptr);
    e.runFrames(1);
    AdsManager::instance->_ShowBannerAd();
    e.runFor(1.0);
    EXPECT_EQ(provided->count(Op::Create, AdFormat::Banner), 1u);
    EXPECT_EQ(provided->visibleBanners().size(), 1u) << "its events reach the game: the banner loaded and shows";
    EXPECT_EQ(e.service<SimulatedAdSdk>().count(Op::Create), 0u);
    EXPECT_EQ(&carsim::adsdk::adSdk(e), provided.get());
}

TEST_F(AdsManagerTest, InstanceIsSetOnWakeAndTheLastManagerWins) {
    e.timeline().setRecording(true);
    // The second manager is made from the same text. The first replacement renames the object: its
    // 12 characters are the name with both quotes, so a path such as AdsManager/adLoadingBG does
    // not match. The second one, 22 characters, points the panel reference at the renamed object's
    // own child.
    std::string second = flowtest::kAdsManager;
    second.replace(second.find("\"AdsManager\""), 12, "\"Second\"");
    second.replace(second.find("AdsManager/adLoadingBG"), 22, "Second/adLoadingBG");
    auto* scene = flowtest::adoptText(e, "Gameplay", flowtest::sceneText("Gameplay", {flowtest::kAdsManager, second}));
    ASSERT_NE(scene, nullptr);
    // Before any frame: no Start has run yet.
    ASSERT_NE(AdsManager::instance.get(), nullptr);
    EXPECT_EQ(AdsManager::instance->gameObject()->name, "Second");

    // A scene without a manager: the old one is gone and reads as absent.
    flowtest::adoptText(e, "Garage", flowtest::markerScene("Garage"));
    EXPECT_EQ(AdsManager::instance.get(), nullptr);
}

// Requests are noted in call order, and "(ignored)" marks those the manager turns down. A first
// interstitial or rewarded request has no ad to show, yet it counts as accepted because it starts
// a load.
TEST_F(AdsManagerTest, EveryRequestIsNotedWithItsName) {
    start();
    ads->_ShowBannerAd();
    ads->_DestroyBannerAd();
    ads->_ShowCustomBanner();
    ads->_DestroyCustomBannerAd();
    ads->_ShowInterstitialAd();
    ads->_ShowRewardedAd();
    ads->_ResetBannerPosition(BannerPosition::BottomLeft);
    // The value 6 names no banner position, so the manager has to reject it and not index or set
    // anything with it.
    ads->_ResetBannerPosition(static_cast<BannerPosition>(6));
    ads->_ShowVideoAd();  // the video service has not started yet
    EXPECT_EQ(flowtest::adNotes(e),
              (std::vector<std::string>{"_ShowBannerAd", "_DestroyBannerAd", "_ShowCustomBanner",
                                        "_DestroyCustomBannerAd", "_ShowInterstitialAd", "_ShowRewardedAd",
                                        "_ResetBannerPosition", "_ResetBannerPosition (ignored)",
                                        "_ShowVideoAd (ignored)"}));
}

TEST_F(AdsManagerTest, FirstInterstitialOnlyLoadsALaterOneShowsAfterThePanel) {
    start();
    ads->_ShowInterstitialAd();
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Interstitial), 1u);
    e.runFor(1.0);
    EXPECT_EQ(sim.count(Op::Show, AdFormat::Interstitial), 0u);

    ads->_ShowInterstitialAd();
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_EQ(panelText(), "Ad is loading. Please Wait...");
    // Stopping one frame short of 2 s and then running a single frame pins the show to its exact
    // frame. The text change and the ad have to come together in that frame.
    e.runFrames(frames(2.0) - 1);
    EXPECT_EQ(panelText(), "Ad is loading. Please Wait...");
    EXPECT_EQ(sim.fullScreen(), nullptr);
    e.runFrames(1);
    EXPECT_EQ(panelText(), "Please Wait...");
    ASSERT_NE(sim.fullScreen(), nullptr);
    EXPECT_EQ(sim.fullScreen()->format, AdFormat::Interstitial);
    EXPECT_EQ(sim.fullScreen()->unitId, "inter-hf");
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Interstitial), 1u);  // no second load while one was loaded
}

TEST_F(AdsManagerTest, PanelHidesFiveRealSecondsAfterItWasShownEvenWhilePaused) {
    start();
    preloadInterstitial();
    // A time scale of 0 stops game time, so a delay counted in scaled time would never end here.
    e.time().setTimeScale(0);
    ads->_ShowInterstitialAd();
    e.runFrames(frames(2.0));
    EXPECT_NE(sim.fullScreen(), nullptr);  // the 2 s are real time
    // Two seconds have gone by, so the panel's fifth second ends after 3 s more. It must still be
    // up one frame before that and gone on the next.
    e.runFrames(frames(3.0) - 1);
    EXPECT_TRUE(panel()->activeSelf());
    e.runFrames(1);
    EXPECT_FALSE(panel()->activeSelf());
}

// Panel and ad run on separate timers. The request at 4 s reuses the panel that is already up,
// which still hides at 5 s, while its own ad is due 2 s after the request, at 6 s.
TEST_F(AdsManagerTest, SecondRequestWhileThePanelIsUpDoesNotRestartItsTimer) {
    start();
    preloadInterstitial();
    ads->_ShowInterstitialAd();  // t = 0: ad at 2 s, watched until 3 s, next one loaded by 3.5 s
    e.runFrames(frames(4.0));
    ASSERT_TRUE(ads->units()->interstitialLoaded());
    ASSERT_TRUE(panel()->activeSelf());
    ads->_ShowInterstitialAd();  // t = 4
    // The text had changed to "Please Wait..." at 2 s, so this shows that a repeated request sets
    // the loading text again even though it leaves the timer alone.
    EXPECT_EQ(panelText(), "Ad is loading. Please Wait...");
    e.runFrames(frames(1.0));  // t = 5
    EXPECT_FALSE(panel()->activeSelf());
    e.runFrames(frames(1.0) - 1);
    EXPECT_EQ(sim.count(Op::Show, AdFormat::Interstitial), 1u);
    e.runFrames(1);  // t = 6: the ad, without the panel
    EXPECT_EQ(sim.count(Op::Show, AdFormat::Interstitial), 2u);
    EXPECT_NE(sim.fullScreen(), nullptr);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(panelText(), "Ad is loading. Please Wait...");  // hidden: left as it was
}

// The requests at 0 s and 0.5 s ask to show at 2 s and 2.5 s. The count is of show calls, not of
// ads seen: the first ad is up from 2 s to about 3 s, so the second call comes while it is still
// on screen.
TEST_F(AdsManagerTest, TwoRequestsWithinTwoSecondsEachAskToShowTwoSecondsAfterThemselves) {
    start();
    preloadInterstitial();
    ads->_ShowInterstitialAd();
    e.runFrames(frames(0.5));
    ads->_ShowInterstitialAd();
    e.runFrames(frames(1.5));
    EXPECT_EQ(sim.count(Op::Show, AdFormat::Interstitial), 1u);
    e.runFrames(frames(0.5));
    EXPECT_EQ(sim.count(Op::Show, AdFormat::Interstitial), 2u);  // the ad already up stays the only one
}

TEST_F(AdsManagerTest, ShowBannerTwiceLeavesOneBanner) {
    start();
    ads->_ShowBannerAd();
    e.runFor(1.0);
    ads->_ShowBannerAd();
    e.runFor(1.0);
    EXPECT_EQ(bannerPositions(), std::vector<AdPosition>{AdPosition::Top});
    // Each request creates a banner of its own, so two were created while one is visible. The
    // second request has therefore removed the first banner.
    EXPECT_EQ(sim.count(Op::Create, AdFormat::Banner), 2u);
}

// Removes each kind in turn while the other is up, so a destroy call that reached the wrong unit
// would show in one of the two halves.
TEST_F(AdsManagerTest, StandardAndCustomBannersAreRemovedIndependently) {
    start();
    ads->_ShowBannerAd();
    ads->_ShowCustomBanner();
    e.runFor(1.0);
    ASSERT_EQ(bannerPositions().size(), 1u);
    ASSERT_EQ(customBanners(), 1u);
    EXPECT_EQ(sim.visibleBanners().size(), 2u);

    ads->_DestroyBannerAd();
    EXPECT_TRUE(bannerPositions().empty());
    EXPECT_EQ(customBanners(), 1u);

    ads->_ShowBannerAd();
    e.runFor(1.0);
    ads->_DestroyCustomBannerAd();
    EXPECT_EQ(bannerPositions().size(), 1u);
    EXPECT_EQ(customBanners(), 0u);
}

TEST_F(AdsManagerTest, CustomBannerIsAMediumRectangleTopLeftAndANewOneReplacesIt) {
    start();
    ads->_ShowCustomBanner();
    e.runFor(1.0);
    ads->_ShowCustomBanner();  // the first leaves the screen at once, no orphan stays up
    EXPECT_EQ(customBanners(), 0u);
    e.runFor(1.0);
    // An ASSERT, because the loop below would pass without checking anything if no banner were
    // visible.
    ASSERT_EQ(customBanners(), 1u);
    for (const auto* b : sim.visibleBanners()) {
        EXPECT_EQ(b->position, AdPosition::TopLeft);
        EXPECT_EQ(b->unitId, "custom-hf");
    }
    ads->_DestroyCustomBannerAd();
    EXPECT_EQ(customBanners(), 0u);
}

TEST_F(AdsManagerTest, ResetPositionMovesTheBannerOnScreenAtOnce) {
    start();
    ads->_ShowBannerAd();
    e.runFor(1.0);
    ASSERT_EQ(bannerPositions(), std::vector<AdPosition>{AdPosition::Top});
    // No frame runs between this call and the check, so the move must happen inside the call, on
    // the existing banner and without a new load.
    ads->_ResetBannerPosition(BannerPosition::BottomRight);
    EXPECT_EQ(bannerPositions(), std::vector<AdPosition>{AdPosition::BottomRight});
}

// One case: the position written in the scene, the resets made before any banner is requested, and
// the place where the banner must appear.
struct PositionCase {
    const char* configured;
    std::vector<BannerPosition> resets;
    AdPosition next;  // where the next requested banner goes
};

// GoogleTest prints a parameter with this operator when a case fails. Without it the struct would
// appear as raw bytes. Resets are printed as numbers because some cases use values outside the
// enum.
std::ostream& operator<<(std::ostream& os, const PositionCase& c) {
    os << c.configured << " then reset to";
    for (BannerPosition p : c.resets) os << ' ' << static_cast<int>(p);
    return os << " -> " << carsim::adsdk::positionName(c.next);
}

class BannerPositionOrder : public AdsManagerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(BannerPositionOrder, NewBannerTakesTheFirstSetFlagInFixedOrder) {
    const PositionCase& c = GetParam();
    std::string text = flowtest::kAdsManager;
    // The 11 characters are TopCenter with its quotes, the value in the sample text. It must be
    // replaced before start(), which is when the scene text is parsed.
    text.replace(text.find("\"TopCenter\""), 11, std::string("\"") + c.configured + "\"");
    start(quick(), text);
    for (BannerPosition p : c.resets) ads->_ResetBannerPosition(p);
    ads->_ShowBannerAd();
    e.runFor(1.0);
    EXPECT_EQ(bannerPositions(), std::vector<AdPosition>{c.next});
}

// A reset adds its flag to the configured one, so the cases with resets reveal the order in which
// flags are tested. With TopLeft configured and BottomCenter added, both are set and the banner
// goes to Bottom, so BottomCenter is tested before TopLeft. The value -1 sets no flag and the
// configured position stays.
INSTANTIATE_TEST_SUITE_P(
    AdsManager, BannerPositionOrder,
    ::testing::Values(PositionCase{"TopCenter", {}, AdPosition::Top},
                      PositionCase{"TopLeft", {}, AdPosition::TopLeft},
                      PositionCase{"TopRight", {}, AdPosition::TopRight},
                      PositionCase{"BottomCenter", {}, AdPosition::Bottom},
                      PositionCase{"BottomLeft", {}, AdPosition::BottomLeft},
                      PositionCase{"BottomRight", {}, AdPosition::BottomRight},
                      // Flags are only ever set; the earlier one in the order keeps winning.
                      PositionCase{"TopCenter", {BannerPosition::BottomRight}, AdPosition::Top},
                      PositionCase{"BottomRight", {BannerPosition::TopLeft}, AdPosition::TopLeft},
                      PositionCase{"TopLeft", {BannerPosition::BottomCenter}, AdPosition::Bottom},
                      PositionCase{"TopRight", {BannerPosition::BottomLeft}, AdPosition::TopRight},
                      PositionCase{"BottomLeft", {BannerPosition::BottomRight, BannerPosition::TopRight},
                                   AdPosition::TopRight},
                      PositionCase{"BottomCenter", {static_cast<BannerPosition>(-1)}, AdPosition::Bottom}));

TEST_F(AdsManagerTest, WithoutTheSdkOnlyVideoAndPositionRequestsGoThrough) {
    SimulatedAdSdk::Settings s = quick();
    s.initializeThrows = true;
    start(s);
    EXPECT_FALSE(ads->adsLoaded);
    e.runFor(1.0);  // the video service has started meanwhile
    // Remembers how long the timeline is now, so that only notes made by the calls below are
    // compared.
    size_t from = e.timeline().events().size();
    ads->_ShowBannerAd();
    ads->_DestroyBannerAd();
    ads->_ShowCustomBanner();
    ads->_DestroyCustomBannerAd();
    ads->_ShowInterstitialAd();
    ads->_ShowRewardedAd();
    ads->_ResetBannerPosition(BannerPosition::BottomLeft);
    ads->_ShowVideoAd();
    EXPECT_EQ(flowtest::adNotes(e, from),
              (std::vector<std::string>{"_ShowBannerAd (ignored)", "_DestroyBannerAd (ignored)",
                                        "_ShowCustomBanner (ignored)", "_DestroyCustomBannerAd (ignored)",
                                        "_ShowInterstitialAd (ignored)", "_ShowRewardedAd (ignored)",
                                        "_ResetBannerPosition", "_ShowVideoAd"}));
    EXPECT_EQ(sim.count(Op::Create), 0u);
    // The panel is up because of the video request alone, since the interstitial request above was
    // ignored.
    EXPECT_TRUE(panel()->activeSelf());
    e.runFrames(frames(2.0));
    EXPECT_EQ(sim.count(Op::VideoShow), 1u);
    EXPECT_TRUE(sim.videoShowing());
}

TEST_F(AdsManagerTest, VideoAdBeforeTheServiceStartedDoesNothingNotEvenThePanel) {
    start();
    ads->_ShowVideoAd();
    EXPECT_FALSE(panel()->activeSelf());
    // Runs past both the start of the video service and the 2 s show delay, which proves the early
    // request was dropped and not kept for later.
    e.runFor(3.0);
    EXPECT_EQ(sim.count(Op::VideoShow), 0u);

    ads->_ShowVideoAd();  // started by now
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_EQ(panelText(), "Ad is loading. Please Wait...");
    e.runFrames(frames(2.0));
    EXPECT_EQ(panelText(), "Please Wait...");
    EXPECT_EQ(sim.count(Op::VideoShow), 1u);
    EXPECT_EQ(sim.requests().back().unitId, "Interstitial_Android");
}

TEST_F(AdsManagerTest, VideoServiceThatFailsToStartKeepsVideoRequestsDropped) {
    SimulatedAdSdk::Settings s = quick();
    s.videoServiceStarts = false;
    start(s);
    e.runFor(1.0);
    EXPECT_FALSE(ads->canShowVideoAds());
    ads->_ShowVideoAd();
    EXPECT_EQ(flowtest::adNotes(e).back(), "_ShowVideoAd (ignored)");
    bool logged = false;
    // Calling rfind with position 0 tests for a prefix, so the reason that follows the colon can
    // be any text.
    for (const auto& l : e.log().lines()) logged |= l.text.rfind("Video ads initialization failed: ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(AdsManagerTest, RewardedAdLoadsFirstThenShowsAndIsLoadedAgainAfterItCloses) {
    start();
    ads->_ShowRewardedAd();
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Rewarded), 1u);
    e.runFor(1.0);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    // Unlike an interstitial, a loaded rewarded ad opens within the call itself. No frame runs
    // before the check that follows.
    ads->_ShowRewardedAd();
    ASSERT_NE(sim.fullScreen(), nullptr);
    EXPECT_EQ(sim.fullScreen()->unitId, "rewarded-hf");
    // Long enough for the ad's 1 s on screen and its closing, after which the unit asks for the
    // next one. That request makes the second load.
    e.runFor(1.5);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    EXPECT_EQ(e.log().lines().back().text, "HandleRewardedAdRewarded event received for 10 coins");
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Rewarded), 2u);
}

TEST_F(AdsManagerTest, TestModeRequestsTheSdkTestUnitsAndStartsVideoInTestMode) {
    std::string text = flowtest::kAdsManager;
    text.replace(text.find("\"LiveAds\""), 9, "\"TestAds\"");
    start(quick(), text);
    ads->_ShowBannerAd();
    ads->_ShowCustomBanner();
    ads->_ShowInterstitialAd();
    ads->_ShowRewardedAd();
    std::vector<std::string> created;
    bool videoInTestMode = false;
    for (const auto& r : sim.requests()) {
        if (r.op == Op::Create) created.push_back(r.unitId);
        // Video must start with the test flag set and with a different id from the one compared
        // here. If no video start was requested at all, the flag stays false and the test fails.
        if (r.op == Op::VideoInitialize) videoInTestMode = r.testMode && r.unitId != "1112223";
    }
    EXPECT_EQ(created, (std::vector<std::string>{"sim-test-banner", "sim-test-banner", "sim-test-interstitial",
                                                 "sim-test-rewarded"}));
    EXPECT_TRUE(videoInTestMode);
}

TEST_F(AdsManagerTest, AFailingBannerIsRequestedAgainUntilOneLoads) {
    SimulatedAdSdk::Settings s = quick();
    s.fillRate = 0;
    start(s);
    ads->_ShowBannerAd();
    e.runFor(2.0);  // hf, mf and lf failed by 1.5 s; the next round waits 1 s
    EXPECT_TRUE(bannerPositions().empty());
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Banner), 3u);
    // The new fill rate applies to loads made from now on. The round failed at 1.5 s and the next
    // starts at 2.5 s, so its banner is loaded by about 3 s, just inside the 3.1 s reached by the
    // next run.
    s.fillRate = 1;
    sim.configure(s);
    e.runFor(1.1);
    EXPECT_EQ(bannerPositions().size(), 1u);
}

TEST_F(AdsManagerTest, ForcingAnInterstitialMakesTheNextRequestShowIt) {
    start();
    sim.forceInterstitialLoaded();  // nothing in flight: the first load fills at once
    ads->_ShowInterstitialAd();
    // One frame is enough here because the load was forced. An ordinary one would need about 0.5
    // s.
    e.runFrames(1);
    EXPECT_TRUE(ads->units()->interstitialLoaded());
    ads->_ShowInterstitialAd();
    EXPECT_TRUE(panel()->activeSelf());
}

TEST_F(AdsManagerTest, BannersLeaveTheScreenWithTheirScene) {
    start();
    ads->_ShowBannerAd();
    ads->_ShowCustomBanner();
    e.runFor(1.0);
    ASSERT_EQ(sim.visibleBanners().size(), 2u);
    flowtest::adoptText(e, "Garage", flowtest::markerScene("Garage"));
    e.runFor(1.0);
    EXPECT_TRUE(sim.visibleBanners().empty());
}

}  // namespace

namespace {

// On the real clock the network thread answers; the units hear it at the
// start of a frame on the main thread (a ThreadSanitizer build checks that
// nothing of theirs is touched from that thread).
TEST(AdsManagerRealClock, LoadsAnsweredByTheNetworkThreadReachTheUnitsOnTheMainThread) {
    engine::EngineOptions o;
    o.virtualClock = false;
    engine::Engine e(o);
    auto& sim = e.service<SimulatedAdSdk>();
    SimulatedAdSdk::Settings s = adstest::quick();
    s.latency = 0.02;
    s.fullScreenSeconds = 0.02;
    sim.configure(s);
    ASSERT_NE(flowtest::adoptText(e, "Gameplay", flowtest::sceneText("Gameplay", {adstest::kManager})), nullptr);
    AdsManager* ads = AdsManager::instance.get();
    e.frame();
    // Runs frames until the condition holds or 10 s pass. The short sleep gives the network thread
    // time to answer, and the condition is tested once more at the end, so a timeout is reported
    // as false to the caller's ASSERT.
    auto until = [&](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            e.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ads->_ShowBannerAd();
    // Calls the unit directly, which skips the manager's panel and its 2 s delay. This first call
    // only loads, and the same call after the wait shows the ad.
    ads->interstitialUnit->ShowInterstitial();
    ASSERT_TRUE(until([&] { return ads->interstitialUnit->adisLoaded_hf && ads->bannerUnit->showingBanner_hf; }));
    ads->interstitialUnit->ShowInterstitial();
    ASSERT_NE(sim.fullScreen(), nullptr);
    // Closed: the unit destroys it and loads the next from the high tier.
    ASSERT_TRUE(until([&] { return sim.fullScreen() == nullptr && ads->interstitialUnit->adisLoaded_hf; }));
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Interstitial), 2u);
}

}  // namespace
