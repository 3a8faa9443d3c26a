/*
 * Checks how KeptAds holds ads under their format and unit until take() hands them back. The
 * simulated SDK supplies the ads, and both services live in the same engine, so running frames
 * delivers load results and closings to ads while they are kept. Tests start a load, keep the ad
 * with the state it is in, run the clock, then look at what take(), size() and the log report.
 */
#include "platform/adsdk/kept_ads.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine.h"

namespace {

using namespace carsim::adsdk;
using State = KeptAds::State;

class KeptAdsTest : public ::testing::Test {
protected:
    engine::Engine e;
    // Both references come from `e`, so the engine has to be declared before them.
    SimulatedAdSdk& sim = e.service<SimulatedAdSdk>();
    KeptAds& kept = e.service<KeptAds>();

    void SetUp() override {
        SimulatedAdSdk::Settings s;
        s.latency = 0.5;
        s.fullScreenSeconds = 1.0;
        sim.configure(s);
    }
    // Starts the load but runs no frame, so the ad is still in flight on return. It takes 0.5 s of
    // clock time, the latency set above, before it counts as loaded.
    AdId loading(const std::string& unit, AdFormat f = AdFormat::Interstitial) {
        AdId id = f == AdFormat::Rewarded ? sim.createRewarded(unit) : sim.createInterstitial(unit);
        sim.load(id);
        return id;
    }
    // Compares whole lines, so the expected text must match to the last character.
    bool logged(const std::string& line) {
        for (const auto& l : e.log().lines())
            if (l.text == line) return true;
        return false;
    }
};

TEST_F(KeptAdsTest, ALoadedAdIsHandedBackBeforeOneStillLoadingAndOnlyForItsUnit) {
    AdId first = loading("u");
    e.runFor(0.5);
    AdId second = loading("u");
    // Kept in the opposite order to the one expected back, which shows that a loaded ad goes ahead
    // of an older entry still loading.
    kept.keep(AdFormat::Interstitial, "u", second, State::Loading);
    kept.keep(AdFormat::Interstitial, "u", first, State::Loaded);
    // A wrong unit or a wrong format gives nothing and removes nothing: both ads are still there
    // for the takes below.
    EXPECT_FALSE(kept.take(AdFormat::Interstitial, "other"));
    EXPECT_FALSE(kept.take(AdFormat::Rewarded, "u"));
    auto a = kept.take(AdFormat::Interstitial, "u");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ad, first);
    EXPECT_EQ(a->state, State::Loaded);
    auto b = kept.take(AdFormat::Interstitial, "u");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ad, second);
    EXPECT_EQ(b->state, State::Loading);
    EXPECT_EQ(kept.size(), 0u);
}

TEST_F(KeptAdsTest, WhileKeptALoadGoesOnAndAFailedOneIsReleased) {
    sim.setUnitOutcome("bad", SimulatedAdSdk::Outcome::NoFill);
    AdId good = loading("good"), bad = loading("bad");
    kept.keep(AdFormat::Interstitial, "good", good, State::Loading);
    kept.keep(AdFormat::Interstitial, "bad", bad, State::Loading);
    // Exactly the latency, so both answers arrive while the ads are kept. The good one changes
    // from Loading to Loaded inside the store, and the failed one is destroyed in the SDK too.
    e.runFor(0.5);
    EXPECT_TRUE(logged("Kept interstitial ad bad released: No fill."));
    EXPECT_EQ(sim.ad(bad), nullptr);
    auto t = kept.take(AdFormat::Interstitial, "good");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->state, State::Loaded);
}

TEST_F(KeptAdsTest, AtMostThreeOfAFormatTheOldestGoesFirst) {
    // The fourth keep goes over the limit of three and pushes out ids[0]. The rewarded ad has a
    // count of its own, so it pushes out nothing.
    AdId ids[4];
    for (AdId& id : ids) {
        id = loading("u");
        kept.keep(AdFormat::Interstitial, "u", id, State::Loading);
    }
    AdId rewarded = loading("r", AdFormat::Rewarded);
    kept.keep(AdFormat::Rewarded, "r", rewarded, State::Loading);
    EXPECT_EQ(kept.size(AdFormat::Interstitial), 3u);
    EXPECT_EQ(kept.size(AdFormat::Rewarded), 1u);
    EXPECT_EQ(sim.ad(ids[0]), nullptr);
    EXPECT_TRUE(logged("Kept interstitial ad u released: more are kept than a scene can use"));
}

TEST_F(KeptAdsTest, AnAdClosedWhileKeptIsReleased) {
    AdId id = loading("u");
    e.runFor(0.5);
    sim.show(id);
    // The ad is already on screen when it is kept. Its closing is heard in the next frame, and a
    // closed ad is released because it cannot be shown again.
    kept.keep(AdFormat::Interstitial, "u", id, State::Loaded);
    sim.closeFullScreen();
    e.runFrames(1);
    EXPECT_TRUE(logged("Kept interstitial ad u released: closed after the scene that showed it was unloaded"));
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_EQ(sim.fullScreen(), nullptr);
}

}  // namespace
