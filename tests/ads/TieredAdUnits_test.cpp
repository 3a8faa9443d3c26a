/*
 * Runs the ads manager's banner, custom banner, interstitial and rewarded units against a
 * simulated ad SDK, and checks how each falls from its high tier through the medium to the low
 * one. A test starts a scene, sets which unit ids fail, sends requests through the manager or
 * straight to a unit, and then lets engine time run, because loads, retries and closes arrive only
 * as time passes. The later tests change scenes: loaded, loading or showing full-screen ads pass
 * through KeptAds to the next scene's manager, while banners go with their scene. Expected times
 * rest on a load taking 0.5 s here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ads/ads_test_scene.h"
#include "platform/adsdk/kept_ads.h"

namespace {

using namespace adstest;
using carsim::AdsManager;
using carsim::BannerPosition;
using carsim::Tier;
using carsim::adsdk::AdPosition;
using carsim::adsdk::KeptAds;
using Outcome = SimulatedAdSdk::Outcome;

class TieredAdUnits : public AdsScene {
protected:
    std::vector<std::string> visibleBannerUnits() const {
        std::vector<std::string> out;
        for (const auto* b : sim.visibleBanners()) out.push_back(b->unitId);
        return out;
    }
    // Gives "none" when nothing is on screen, so a failed comparison prints a readable value and
    // no null pointer is followed.
    std::string fullScreenUnit() const { return sim.fullScreen() ? sim.fullScreen()->unitId : "none"; }
};

// The prefix is the part the three unit ids share: "b" stands for "b-hf", "b-mf" and "b-lf". The
// name must equal the one the unit writes in its log lines, because the test builds the expected
// messages from it.
struct ChainCase {
    const char* name;
    AdFormat format;
    const char* prefix;
    std::function<void(AdsManager&)> request;
};

std::ostream& operator<<(std::ostream& os, const ChainCase& c) { return os << c.name; }

// TieredAdUnits already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TierChain : public TieredAdUnits, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(TierChain, FailingTiersFallHighToLowThenStartAgainAfterAGrowingPause) {
    const ChainCase& c = GetParam();
    std::string p = c.prefix;
    start();
    fail({(p + "-hf").c_str(), (p + "-mf").c_str(), (p + "-lf").c_str()});
    c.request(*ads);
    // Stops between the last expected load at 11.5 s and its failure at 12 s, which would add
    // another medium load to the list.
    e.runFor(11.9);
    // Each failure hands over at once; after the low tier the next round
    // waits 1 s, then 2 s, then 4 s.
    EXPECT_EQ(loads(c.format),
              (std::vector<std::string>{p + "-hf@0", p + "-mf@0.5", p + "-lf@1", p + "-hf@2.5", p + "-mf@3",
                                        p + "-lf@3.5", p + "-hf@6", p + "-mf@6.5", p + "-lf@7", p + "-hf@11.5"}));
    EXPECT_TRUE(logged(fmt::format("{}: hf failed to load (No fill.); trying mf", c.name)));
    EXPECT_TRUE(logged(fmt::format("{}: lf failed to load (No fill.); every tier failed, trying hf again in 2 s", c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Units, TierChain,
    ::testing::Values(ChainCase{"BannerAdUnit", AdFormat::Banner, "b", [](AdsManager& m) { m._ShowBannerAd(); }},
                      ChainCase{"CustomBannerAdUnit", AdFormat::Banner, "c", [](AdsManager& m) { m._ShowCustomBanner(); }},
                      ChainCase{"InterstitialAdUnit", AdFormat::Interstitial, "i",
                                [](AdsManager& m) { m._ShowInterstitialAd(); }},
                      ChainCase{"RewardedAdUnit", AdFormat::Rewarded, "r", [](AdsManager& m) { m._ShowRewardedAd(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TieredAdUnits, ThePauseDoublesUpToAMinuteAndIsBackToOneSecondOnceAnAdLoads) {
    start();
    fail({"i-hf", "i-mf", "i-lf"});
    ads->_ShowInterstitialAd();
    std::vector<double> highTierLoads;
    // High-tier loads fall at 0, 2.5, 6, 11.5, 21, 38.5, 72, 133.5 and 195 s. These nine loads
    // give the eight pauses below, and the next one would come only at 256.5 s.
    e.runFor(200.0);
    for (const auto& r : sim.requests())
        if (r.op == Op::Load && r.unitId == "i-hf") highTierLoads.push_back(r.realTime - t0);
    std::vector<double> pauses;  // a round takes 1.5 s of loads
    for (size_t i = 1; i < highTierLoads.size(); ++i)
        pauses.push_back(std::round(highTierLoads[i] - highTierLoads[i - 1] - 1.5));
    EXPECT_EQ(pauses, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60}));

    fail({"i-hf"}, Outcome::Fill);
    // The pause running at 200 s ends at about 256.5 s, so 62 s is enough for the high tier to be
    // asked again and to load.
    e.runFor(62.0);
    ASSERT_TRUE(ads->interstitialUnit->adisLoaded_hf);
    EXPECT_EQ(ads->interstitialUnit->nextRetryDelay(), 1.0);

    // Watched and closed: the next round fails, and waits 1 s again.
    fail({"i-hf"});
    ads->_ShowInterstitialAd();
    e.runFor(2.0);
    ASSERT_EQ(fullScreenUnit(), "i-hf");
    e.runFor(3.0);
    EXPECT_TRUE(logged("InterstitialAdUnit: lf failed to load (No fill.); every tier failed, trying hf again in 1 s"));
}

TEST_F(TieredAdUnits, TheMediumTierServesWhenTheHighFailsAndAfterTheCloseTheHighLoadsAgain) {
    start();
    fail({"i-hf"});
    ads->_ShowInterstitialAd();
    e.runFor(1.0);
    auto* unit = ads->interstitialUnit.get();
    EXPECT_FALSE(unit->adisLoaded_hf);
    EXPECT_TRUE(unit->adisLoaded_mf);
    EXPECT_EQ(unit->stateOf(Tier::hf), carsim::TieredAdUnit::AdState::Failed);

    // The high tier could fill from now on, yet it is not asked while the medium ad is loaded. The
    // load list below shows its next request only after the close.
    fail({"i-hf"}, Outcome::Fill);
    ads->_ShowInterstitialAd();
    e.runFor(2.0);
    EXPECT_EQ(fullScreenUnit(), "i-mf");
    e.runFor(1.0);  // watched and closed
    EXPECT_FALSE(unit->adisLoaded_mf);
    // The second request is made at 1 s, its ad is on screen 2 s later and closes within another
    // second, which puts the new high load at 4 s.
    EXPECT_EQ(loads(AdFormat::Interstitial), (std::vector<std::string>{"i-hf@0", "i-mf@0.5", "i-hf@4"}));
    e.runFor(0.5);
    EXPECT_TRUE(unit->adisLoaded_hf);
}

TEST_F(TieredAdUnits, WithTwoTiersLoadedTheHighOneShowsAndTheLowOneWaits) {
    start();
    auto* unit = ads->interstitialUnit.get();
    // The low tier is asked first, so its choice below cannot come from request order: the show
    // goes by tier.
    unit->RequestInterstitial_lf();
    unit->RequestInterstitial_hf();
    e.runFor(0.5);
    ASSERT_TRUE(unit->adisLoaded_hf && unit->adisLoaded_lf);
    // Called on the unit itself, the show takes effect at once. Through the manager the loading
    // panel comes first and the ad follows later.
    unit->ShowInterstitial();
    EXPECT_EQ(fullScreenUnit(), "i-hf");
    e.runFor(1.0);
    EXPECT_TRUE(unit->adisLoaded_lf);
    unit->ShowInterstitial();  // the high tier is loading again; the low one serves
    EXPECT_EQ(fullScreenUnit(), "i-lf");
}

TEST_F(TieredAdUnits, ARequestWhileALoadIsOnItsWayStartsNoSecondChain) {
    start();
    ads->_ShowInterstitialAd();
    // No time runs between the calls, so the first load is still under way when the second request
    // arrives.
    ads->_ShowInterstitialAd();
    ads->_ShowRewardedAd();
    ads->_ShowRewardedAd();
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Interstitial), 1u);
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Rewarded), 1u);
}

TEST_F(TieredAdUnits, DestroyingBannersClearsTheirShowingMarksSoALaterHighBannerShows) {
    start();
    fail({"b-hf"});
    ads->_ShowBannerAd();
    e.runFor(1.0);
    ASSERT_EQ(visibleBannerUnits(), std::vector<std::string>{"b-mf"});
    EXPECT_TRUE(ads->bannerUnit->showingBanner_mf);

    fail({"b-hf"}, Outcome::Fill);
    ads->_ShowBannerAd();
    // Checked before time runs on: the request takes down the medium banner and clears its mark
    // right away. With the mark left set, the new high banner would stay hidden, as the next test
    // shows for a tier that loads while another is showing.
    EXPECT_FALSE(ads->bannerUnit->showingBanner_mf);
    e.runFor(0.5);
    EXPECT_EQ(visibleBannerUnits(), std::vector<std::string>{"b-hf"});
    EXPECT_TRUE(ads->bannerUnit->showingBanner_hf);
}

TEST_F(TieredAdUnits, ABannerThatLoadsWhileAnotherTierShowsStaysHidden) {
    start();
    auto* unit = ads->bannerUnit.get();
    unit->RequestBanner_mf();
    e.runFor(0.5);
    unit->RequestBanner_hf();
    e.runFor(0.5);
    EXPECT_EQ(visibleBannerUnits(), std::vector<std::string>{"b-mf"});
    EXPECT_FALSE(unit->showingBanner_hf);
    // The high banner is loaded and held, only not shown, so a loaded state does not imply a
    // showing mark.
    EXPECT_EQ(unit->stateOf(Tier::hf), carsim::TieredAdUnit::AdState::Loaded);
}

TEST_F(TieredAdUnits, ResettingThePositionMovesTheBannerOfWhicheverTierShows) {
    start();
    fail({"b-hf", "b-mf"});
    ads->_ShowBannerAd();
    // Two failures and one fill at 0.5 s each bring the low tier on screen.
    e.runFor(1.5);
    ASSERT_EQ(visibleBannerUnits(), std::vector<std::string>{"b-lf"});
    ads->_ResetBannerPosition(BannerPosition::BottomLeft);
    EXPECT_EQ(sim.visibleBanners()[0]->position, AdPosition::BottomLeft);
}

TEST_F(TieredAdUnits, AWatchedRewardedAdIsSpentWhateverItsTier) {
    start();
    fail({"r-hf"});
    ads->_ShowRewardedAd();
    e.runFor(1.0);
    auto* unit = ads->rewardedUnit.get();
    ASSERT_TRUE(unit->adisLoaded_mf);
    ads->_ShowRewardedAd();
    EXPECT_EQ(fullScreenUnit(), "r-mf");
    e.runFor(1.0);
    EXPECT_TRUE(logged("HandleRewardedAdRewarded event received for 10 coins"));
    EXPECT_FALSE(unit->adisLoaded_mf);
    // An id of 0 means that the tier holds no ad object, so the spent ad is let go and not just
    // marked as used.
    EXPECT_EQ(unit->adOf(Tier::mf), 0u);
    // The high tier is asked for again (and fails on to the medium one); a
    // request meanwhile shows nothing and starts nothing more.
    size_t before = sim.count(Op::Load, AdFormat::Rewarded);
    ads->_ShowRewardedAd();
    EXPECT_EQ(sim.fullScreen(), nullptr);
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Rewarded), before);
}

TEST_F(TieredAdUnits, EmptyAndMalformedIdsFailAsInvalidRequestsAndTheChainGoesOn) {
    std::string manager = kManager;
    // The length 6 covers the id with its two quotes, so the JSON stays valid. If the id were not
    // in the text, find would return npos and replace would throw.
    manager.replace(manager.find("\"i-mf\""), 6, "\"\"");
    // The doubled backslash puts the two characters \n into the JSON text, and the parser turns
    // them into a real line break inside the id.
    manager.replace(manager.find("\"i-lf\""), 6, "\"bad id\\n\"");
    start(quick(), manager);
    fail({"i-hf"});
    ads->_ShowInterstitialAd();
    e.runFor(1.5);
    const char* invalid = "Invalid request: the ad unit id is empty or malformed.";
    EXPECT_TRUE(logged(fmt::format("InterstitialAdUnit: mf failed to load ({}); trying lf", invalid)));
    EXPECT_TRUE(logged(
        fmt::format("InterstitialAdUnit: lf failed to load ({}); every tier failed, trying hf again in 1 s", invalid)));
    ads->_ShowInterstitialAd();
    EXPECT_FALSE(ads->adLoadingBG->activeSelf());  // nothing loaded: no panel
}

TEST_F(TieredAdUnits, AFailureStormStaysAFewRequestsAMinuteAndNeverPutsUpThePanel) {
    SimulatedAdSdk::Settings s = quick();
    s.fillRate = 0;
    start(s);
    ads->_ShowBannerAd();
    size_t banners = 0, interstitials = 0;
    for (int i = 0; i < 60; ++i) {  // ten minutes, an interstitial request every ten seconds
        // Five minutes in, the banner's pause has long reached its one-minute limit, so the counts
        // taken here leave out the faster rounds at the start.
        if (i == 30) {
            banners = sim.count(Op::Load, AdFormat::Banner);
            interstitials = sim.count(Op::Load, AdFormat::Interstitial);
        }
        ads->_ShowInterstitialAd();
        e.runFor(10.0);
        ASSERT_FALSE(ads->adLoadingBG->activeSelf());
    }
    // The last five minutes: the banner tries one round a minute by itself;
    // each interstitial request tries one round, and nothing in between.
    EXPECT_LE(sim.count(Op::Load, AdFormat::Banner) - banners, 3u * 5);
    EXPECT_LE(sim.count(Op::Load, AdFormat::Interstitial) - interstitials, 3u * 30);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    EXPECT_TRUE(sim.visibleBanners().empty());
}

TEST_F(TieredAdUnits, ATestModeChainFallsThroughTheTestUnitItself) {
    std::string manager = kManager;
    manager.replace(manager.find("\"LiveAds\""), 9, "\"TestAds\"");
    start(quick(), manager);
    // In test mode all three tiers use this one unit id, so a single entry makes each of them
    // fail. Only the load times tell the tiers apart in the list below.
    fail({carsim::adsdk::kTestInterstitialUnit});
    ads->_ShowInterstitialAd();
    e.runFor(1.0);
    EXPECT_EQ(loads(AdFormat::Interstitial),
              (std::vector<std::string>{"sim-test-interstitial@0", "sim-test-interstitial@0.5",
                                        "sim-test-interstitial@1"}));
}

// ---------------------------------------------------------------------------
// Across scenes

TEST_F(TieredAdUnits, AnInterstitialLoadedInOneSceneShowsInTheNext) {
    start();
    ads->_ShowInterstitialAd();  // the first request of the run only loads
    e.runFor(1.0);
    carsim::adsdk::AdId loaded = ads->interstitialUnit->adOf(Tier::hf);
    enter("MainMenu");
    EXPECT_TRUE(ads->interstitialUnit->adisLoaded_hf);
    // The same id means that the very object loaded before was handed over. The unit is read
    // through ads again after enter, because the new scene has its own manager.
    EXPECT_EQ(ads->interstitialUnit->adOf(Tier::hf), loaded);
    ads->_ShowInterstitialAd();
    EXPECT_TRUE(ads->adLoadingBG->activeSelf());
    e.runFor(2.0);
    ASSERT_NE(sim.fullScreen(), nullptr);
    EXPECT_EQ(sim.fullScreen()->id, loaded);
    EXPECT_EQ(sim.count(Op::Create, AdFormat::Interstitial), 1u);
}

TEST_F(TieredAdUnits, ALoadOnItsWayWhenTheSceneChangesLandsInTheNextScene) {
    start();
    fail({"r-hf"});
    ads->_ShowRewardedAd();
    e.runFor(0.5);  // hf failed, mf on its way
    enter("MainMenu");
    // The new unit takes over the tier's state along with the ad, so it knows that a load is
    // pending and receives its result 0.5 s later.
    EXPECT_EQ(ads->rewardedUnit->stateOf(Tier::mf), carsim::TieredAdUnit::AdState::Loading);
    e.runFor(0.5);
    EXPECT_TRUE(ads->rewardedUnit->adisLoaded_mf);
}

TEST_F(TieredAdUnits, AnAdOnScreenDuringTheSceneChangeIsClosedInTheNextSceneWhichLoadsAnother) {
    start();
    ads->_ShowInterstitialAd();
    e.runFor(1.0);
    ads->_ShowInterstitialAd();
    e.runFor(2.0);
    ASSERT_EQ(fullScreenUnit(), "i-hf");
    enter("MainMenu");  // the home button's interstitial, over the loading screen
    // An ad on screen still counts as loaded until it closes. The close is then delivered to the
    // new scene's unit, which clears the mark and starts the next load.
    EXPECT_TRUE(ads->interstitialUnit->adisLoaded_hf);
    e.runFor(1.0);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    EXPECT_FALSE(ads->interstitialUnit->adisLoaded_hf);
    EXPECT_EQ(ads->interstitialUnit->stateOf(Tier::hf), carsim::TieredAdUnit::AdState::Loading);
    e.runFor(0.5);
    EXPECT_TRUE(ads->interstitialUnit->adisLoaded_hf);
}

TEST_F(TieredAdUnits, KeptAdsWaitThroughASceneWithoutAManager) {
    start();
    ads->_ShowInterstitialAd();
    e.runFor(1.0);
    leave();
    EXPECT_EQ(e.service<KeptAds>().size(AdFormat::Interstitial), 1u);
    e.runFor(5.0);
    enter("MainMenu");
    EXPECT_TRUE(ads->interstitialUnit->adisLoaded_hf);
    // The new manager takes the ad out of the store, so an ad has one holder at a time.
    EXPECT_EQ(e.service<KeptAds>().size(), 0u);
}

TEST_F(TieredAdUnits, BannersAndCustomBannersLeaveWithTheirScene) {
    start();
    ads->_ShowBannerAd();
    ads->_ShowCustomBanner();
    e.runFor(1.0);
    // The plain and the custom banner are separate units and can be on screen together.
    ASSERT_EQ(sim.visibleBanners().size(), 2u);
    enter("MainMenu");
    EXPECT_TRUE(sim.visibleBanners().empty());
    EXPECT_FALSE(ads->bannerUnit->showingBanner_hf);
    EXPECT_EQ(e.service<KeptAds>().size(), 0u);
}

TEST_F(TieredAdUnits, ARewardedAdClosedAfterItsSceneWasUnloadedIsLoggedAndReleased) {
    start();
    ads->_ShowRewardedAd();
    e.runFor(1.0);
    ads->_ShowRewardedAd();
    ASSERT_EQ(fullScreenUnit(), "r-hf");
    // No manager follows this time, so the reward and the close are handled without a unit: both
    // are logged and the ad is released instead of waiting for a next scene.
    leave();
    e.runFor(1.0);
    EXPECT_TRUE(logged("Kept rewarded ad r-hf paid 10 coins after its scene was unloaded"));
    EXPECT_TRUE(logged("Kept rewarded ad r-hf released: closed after the scene that showed it was unloaded"));
    EXPECT_EQ(e.service<KeptAds>().size(), 0u);
    EXPECT_EQ(sim.ad(1), nullptr);
}

TEST_F(TieredAdUnits, EventsOfAReplacedAdObjectAreDropped) {
    start();
    auto* unit = ads->interstitialUnit.get();
    unit->RequestInterstitial_hf();
    carsim::adsdk::AdId first = unit->adOf(Tier::hf);
    unit->HandleOnAdLoaded_hf(first + 100);  // from no object the tier holds
    EXPECT_FALSE(unit->adisLoaded_hf);
    // Asked directly, the unit makes a new ad object even while one is loading, unlike the
    // manager's request, which starts no second chain. From here on the tier accepts events only
    // from the new id.
    unit->RequestInterstitial_hf();
    unit->HandleOnAdLoaded_hf(first);  // late, from the object it replaced
    EXPECT_FALSE(unit->adisLoaded_hf);
    e.runFor(0.5);
    EXPECT_TRUE(unit->adisLoaded_hf);
}

}  // namespace
