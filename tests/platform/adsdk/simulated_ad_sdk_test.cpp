/*
 * Exercises the simulated ad SDK through its public calls: banners, interstitials and rewarded ads
 * by id, and the video service by placement name. A request only queues its answer, and listeners
 * hear it during a later frame, so tests make a request, run frames and compare a list of what was
 * heard. Most tests use the engine's virtual clock, at 60 frames a second, where the exact frame
 * can be predicted. The RealClockSdk tests run on real time, with the network thread giving the
 * answers.
 */
#include "platform/adsdk/simulated_ad_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace {

using namespace carsim::adsdk;
using Op = SimulatedAdSdk::Op;

// Listener that writes what it hears, with the frame it heard it on.
struct Heard {
    engine::Engine& e;
    std::vector<std::string> events;
    // The callbacks capture this Heard by pointer, so it must stay in place for as long as the ad
    // can deliver events. Frame numbers are part of the text, so a comparison checks timing as
    // well as order.
    AdListener listener() {
        AdListener l;
        l.onLoaded = [this] { events.push_back("loaded@" + std::to_string(e.time().frameCount())); };
        l.onFailedToLoad = [this](const LoadError&) { events.push_back("failed@" + std::to_string(e.time().frameCount())); };
        l.onClosed = [this] { events.push_back("closed@" + std::to_string(e.time().frameCount())); };
        l.onEarnedReward = [this](const Reward& r) { events.push_back("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type); };
        return l;
    }
};

class SimulatedAdSdkTest : public ::testing::Test {
protected:
    engine::Engine e;
    // The service belongs to `e`, and `heard` keeps a reference to `e`, so the engine has to stay
    // the first member.
    SimulatedAdSdk& sim = e.service<SimulatedAdSdk>();
    Heard heard{e, {}};

    // Builds fresh Settings each time, so fields not named here, such as the seed and the jitter,
    // go back to their defaults.
    void configure(double fill, double latency, double watch = 1.0) {
        SimulatedAdSdk::Settings s;
        s.fillRate = fill;
        s.latency = latency;
        s.fullScreenSeconds = watch;
        sim.configure(s);
    }
    // Runs a single frame, so the ad is loaded on return only if the latency is zero or the load
    // was forced, and if the fill rate lets it through. Callers that set a long latency get an ad
    // still in flight.
    AdId loadedInterstitial() {
        AdId id = sim.createInterstitial("inter");
        sim.setListener(id, heard.listener());
        sim.load(id);
        e.runFrames(1);
        return id;
    }
};

TEST_F(SimulatedAdSdkTest, EventsArriveAtTheStartOfTheFirstFrameAfterTheLatency) {
    configure(1.0, 0.5);
    e.runFrames(1);  // frame 1, t = 1/60
    AdId id = sim.createBanner("b", kStandardBanner, AdPosition::Bottom);
    sim.setListener(id, heard.listener());
    sim.load(id);
    // After these frames the clock stands at 30/60 s, one frame short of the due time of 31/60 s.
    e.runFrames(29);
    EXPECT_TRUE(heard.events.empty());
    e.runFrames(1);  // t = 31/60 = 1/60 + 0.5
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded@31"});
}

TEST_F(SimulatedAdSdkTest, LatencyZeroStillWaitsForTheNextFrame) {
    configure(1.0, 0.0);
    AdId id = sim.createInterstitial("i");
    sim.setListener(id, heard.listener());
    sim.load(id);
    // load() itself never calls the listener, so a caller can rely on returning from it before the
    // answer comes.
    EXPECT_TRUE(heard.events.empty());
    e.runFrames(1);
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded@1"});
}

// Rates outside 0 to 1 are covered as well: 7.5 acts like 1 and -3 acts like 0.
struct FillCase {
    double fillRate;
    const char* expected;
};

// Lets GoogleTest print a readable parameter when a case fails.
std::ostream& operator<<(std::ostream& os, const FillCase& c) { return os << "fill " << c.fillRate; }

class SimulatedAdSdkFill : public SimulatedAdSdkTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SimulatedAdSdkFill, FillRateDecidesLoadedOrFailed) {
    configure(GetParam().fillRate, 0.0);
    loadedInterstitial();
    EXPECT_EQ(heard.events, std::vector<std::string>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Rates, SimulatedAdSdkFill,
                         ::testing::Values(FillCase{1.0, "loaded@1"}, FillCase{0.0, "failed@1"},
                                           FillCase{7.5, "loaded@1"}, FillCase{-3.0, "failed@1"}));

// Each call has an engine of its own, so no random state carries over between runs and the seed
// alone decides the result.
std::vector<bool> outcomes(uint64_t seed) {
    engine::Engine e;
    auto& sim = e.service<SimulatedAdSdk>();
    SimulatedAdSdk::Settings s;
    s.fillRate = 0.5;
    s.latency = 0;
    s.seed = seed;
    sim.configure(s);
    std::vector<bool> out;
    // With zero latency, one frame per load delivers each answer before the next request, so entry
    // i of the result belongs to load i.
    for (int i = 0; i < 32; ++i) {
        AdId id = sim.createRewarded("r");
        AdListener l;
        l.onLoaded = [&out] { out.push_back(true); };
        l.onFailedToLoad = [&out](const LoadError&) { out.push_back(false); };
        sim.setListener(id, l);
        sim.load(id);
        e.runFrames(1);
    }
    return out;
}

TEST(SimulatedAdSdkDeterminism, SameSeedSameFillsOtherSeedOtherFills) {
    auto a = outcomes(7), b = outcomes(7), c = outcomes(8);
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // At a fill rate of one half, 32 draws should hold both results. Without this check, a
    // generator stuck on one answer would still pass the comparison of equal seeds.
    EXPECT_NE(std::count(a.begin(), a.end(), true), 0);
    EXPECT_NE(std::count(a.begin(), a.end(), false), 0);
}

TEST_F(SimulatedAdSdkTest, UnitOutcomeOverridesTheFillRate) {
    configure(1.0, 0.0);
    // The general rate fills everything, so the failure of "hf" can come only from this pin. "mf"
    // shows that other units are untouched.
    sim.setUnitOutcome("hf", SimulatedAdSdk::Outcome::NoFill);
    AdId hf = sim.createInterstitial("hf"), mf = sim.createInterstitial("mf");
    std::vector<std::string> got;
    AdListener lh, lm;
    lh.onFailedToLoad = [&](const LoadError&) { got.push_back("hf failed"); };
    lm.onLoaded = [&] { got.push_back("mf loaded"); };
    sim.setListener(hf, lh);
    sim.setListener(mf, lm);
    sim.load(hf);
    sim.load(mf);
    e.runFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"hf failed", "mf loaded"}));
}

TEST_F(SimulatedAdSdkTest, ForcingMakesTheLoadInFlightLoadedNextFrame) {
    // Left alone, this load would fail after 10 s, so a loaded event in frame 2 can come only from
    // the forcing.
    configure(0.0, 10.0);
    AdId id = sim.createInterstitial("i");
    sim.setListener(id, heard.listener());
    sim.load(id);
    e.runFrames(1);
    // The return value is the number of loads in flight that were forced, here the single one.
    EXPECT_EQ(sim.forceInterstitialLoaded(), 1);
    e.runFrames(1);
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded@2"});
    // Runs past the 10 s at which the first answer was due. A second event here would mean that
    // the load had been answered twice.
    e.runFor(11.0);  // the original (failing) answer was dropped
    EXPECT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(sim.ad(id)->load, SimulatedAdSdk::LoadState::Loaded);
}

TEST_F(SimulatedAdSdkTest, ForcingWithNothingInFlightFillsTheNextLoadAtOnce) {
    configure(0.0, 10.0);
    // Nothing is in flight, so the count is 0 and the forcing is held over for the next
    // interstitial load, however many frames pass first.
    EXPECT_EQ(sim.forceInterstitialLoaded(), 0);
    e.runFrames(3);
    loadedInterstitial();
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded@4"});
    // This load gets the ordinary 10 s latency again, so its single frame brings no event and the
    // count stays at 1.
    loadedInterstitial();  // only the next one
    EXPECT_EQ(heard.events.size(), 1u);
}

TEST_F(SimulatedAdSdkTest, BannerShowsOnlyOnceLoadedMovesAndLeavesWhenDestroyed) {
    configure(1.0, 0.0);
    AdId id = sim.createBanner("b", kStandardBanner, AdPosition::Top);
    // Showing a banner that has not loaded puts nothing on screen, and raises no error either.
    sim.show(id);  // not loaded yet
    EXPECT_TRUE(sim.visibleBanners().empty());
    sim.load(id);
    e.runFrames(1);
    sim.show(id);
    ASSERT_EQ(sim.visibleBanners().size(), 1u);
    // The banner is moved while visible, without being loaded or shown again.
    sim.setPosition(id, AdPosition::BottomLeft);
    EXPECT_EQ(sim.visibleBanners()[0]->position, AdPosition::BottomLeft);
    sim.destroy(id);
    EXPECT_TRUE(sim.visibleBanners().empty());
    EXPECT_EQ(sim.ad(id), nullptr);
}

TEST_F(SimulatedAdSdkTest, DestroyedAdsDeliverNothing) {
    configure(1.0, 0.5);
    AdId id = sim.createInterstitial("i");
    sim.setListener(id, heard.listener());
    sim.load(id);
    // Destroyed while the load is in flight. The clock then runs to twice the latency, so an
    // answer that was still queued would have been heard.
    sim.destroy(id);
    e.runFor(1.0);
    EXPECT_TRUE(heard.events.empty());
}

TEST_F(SimulatedAdSdkTest, InterstitialIsUpForTheWatchTimeThenClosedAndServesOnce) {
    configure(1.0, 0.0, 1.0);
    AdId id = loadedInterstitial();  // frame 1
    sim.show(id);
    ASSERT_NE(sim.fullScreen(), nullptr);
    // The ad went up in frame 1 with a watch time of 1 s, or 60 frames, so it is due to close in
    // frame 61. These 59 frames end at frame 60, with the ad still up.
    e.runFrames(59);
    EXPECT_NE(sim.fullScreen(), nullptr);
    e.runFrames(1);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded@1", "closed@61"}));
    // The one load was used up by the first showing, so the ad needs another load before it can be
    // shown again.
    sim.show(id);
    EXPECT_EQ(sim.fullScreen(), nullptr);
}

TEST_F(SimulatedAdSdkTest, OneFullScreenAdAtATime) {
    configure(1.0, 0.0, 1.0);
    AdId a = loadedInterstitial(), b = loadedInterstitial();
    sim.show(a);
    // Refused because `a` is on screen. The refusal does not use up the load of `b`, which is
    // shown below once `a` has closed.
    sim.show(b);
    EXPECT_EQ(sim.fullScreen()->id, a);
    // Returns true because there was an ad to close. The test runs a frame before it expects the
    // screen to be free.
    EXPECT_TRUE(sim.closeFullScreen());
    e.runFrames(1);
    EXPECT_EQ(sim.fullScreen(), nullptr);
    sim.show(b);
    EXPECT_EQ(sim.fullScreen()->id, b);
}

TEST_F(SimulatedAdSdkTest, RewardedAdPaysThenCloses) {
    configure(1.0, 0.0, 0.5);
    AdId id = sim.createRewarded("r");
    sim.setListener(id, heard.listener());
    sim.load(id);
    e.runFrames(1);
    sim.show(id);
    // Shown in frame 1 with a watch time of 0.5 s, or 30 frames, the ad closes in frame 31. The
    // 0.6 s leaves a small margin, and the reward must be heard before the closing.
    e.runFor(0.6);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded@1", "reward 10 coins", "closed@31"}));
}

TEST_F(SimulatedAdSdkTest, AHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    configure(1.0, 0.0);
    AdId id = sim.createInterstitial("i");
    AdListener l;
    l.onLoaded = [] { throw std::runtime_error("boom"); };
    sim.setListener(id, l);
    sim.load(id);
    // The exception is caught where the event is delivered and goes to the log. The second frame
    // shows that the engine keeps running afterwards.
    EXPECT_NO_THROW(e.runFrames(2));
    EXPECT_EQ(e.log().lines().back().text, "ad event handler failed: boom");
}

TEST_F(SimulatedAdSdkTest, StartUpCanBeMadeToThrow) {
    SimulatedAdSdk::Settings s;
    s.initializeThrows = true;
    sim.configure(s);
    // The exception comes straight out of initialize(), not through a later callback, and leaves
    // the SDK uninitialized, so the same object can be started again once the setting is cleared.
    EXPECT_THROW(sim.initialize([] {}), std::runtime_error);
    EXPECT_FALSE(sim.initialized());
    s.initializeThrows = false;
    sim.configure(s);
    bool done = false;
    sim.initialize([&] { done = true; });
    e.runFrames(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(sim.initialized());
}

TEST_F(SimulatedAdSdkTest, VideoServiceStartsAfterItsLatencyAndThenShowsPlacements) {
    SimulatedAdSdk::Settings s;
    s.videoLatency = 1.0;
    s.fullScreenSeconds = 2.0;
    sim.configure(s);
    std::vector<std::string> got;
    VideoListener l;
    l.onInitialized = [&] { got.push_back("started"); };
    l.onShowFailed = [&](const std::string& p, const std::string& err, const std::string&) {
        got.push_back("failed " + p + " " + err);
    };
    l.onShowCompleted = [&](const std::string& p) { got.push_back("completed " + p); };
    l.onLoaded = [&](const std::string& p) { got.push_back("loaded " + p); };
    // This overload starts the video service, which has its own listener type and its own started
    // flag, apart from the initialize() that takes only a callback.
    sim.initialize("1234567", true, l);
    sim.show("Interstitial_Android", l);  // too early
    e.runFor(1.0);
    EXPECT_TRUE(sim.videoInitialized());
    // The service is running now, but no placement has been loaded, so the error changes from
    // NOT_INITIALIZED to NOT_READY. The frame after it delivers that failure before the load
    // begins.
    sim.show("Interstitial_Android", l);  // not loaded
    e.runFrames(1);
    sim.load("Interstitial_Android", l);
    // The load latency was left at its default, which this wait has to cover. Should the default
    // grow beyond 0.6 s, the showing below would fail.
    e.runFor(0.6);
    sim.show("Interstitial_Android", l);
    EXPECT_TRUE(sim.videoShowing());
    EXPECT_FALSE(sim.placementLoaded("Interstitial_Android"));  // one load serves one showing
    // Just longer than the 2 s watch time, so the completion is heard.
    e.runFor(2.1);
    EXPECT_EQ(got, (std::vector<std::string>{"failed Interstitial_Android NOT_INITIALIZED", "started",
                                             "failed Interstitial_Android NOT_READY", "loaded Interstitial_Android",
                                             "completed Interstitial_Android"}));
}

TEST_F(SimulatedAdSdkTest, EveryRequestIsRecordedInOrder) {
    configure(1.0, 0.0);
    AdId b = sim.createBanner("unit-b", kMediumRectangle, AdPosition::TopLeft);
    sim.load(b);
    // No frame has run, so the banner is not loaded, yet the request is recorded: the list holds
    // what was asked, not what took effect.
    sim.show(b);
    sim.destroy(b);
    sim.initialize("9", false, {});
    std::vector<std::string> described;
    for (const auto& r : sim.requests()) described.push_back(SimulatedAdSdk::describe(r));
    EXPECT_EQ(described, (std::vector<std::string>{"create banner #1 unit-b 300x250 top-left", "load banner #1 unit-b",
                                                   "show banner #1 unit-b", "destroy banner #1 unit-b",
                                                   "video initialize 9"}));
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Banner), 1u);
    EXPECT_EQ(sim.count(Op::Load, AdFormat::Interstitial), 0u);
    sim.setRecording(false);
    // With recording off the list stays at five entries while the counters go on, so Load reaches
    // 2. The request counts even though the banner has been destroyed.
    sim.load(b);
    EXPECT_EQ(sim.requests().size(), 5u);
    EXPECT_EQ(sim.count(Op::Load), 2u);
}

TEST_F(SimulatedAdSdkTest, EventsPostedFromAnotherThreadArriveOnTheMainThread) {
    std::thread::id main = std::this_thread::get_id(), ran;
    // The posted function must run inside runFrames(), not on the posting thread. Joining before
    // the frame makes sure that it is queued by then.
    std::thread t([&] { sim.post(0, [&] { ran = std::this_thread::get_id(); }); });
    t.join();
    e.runFrames(1);
    EXPECT_EQ(ran, main);
}

// ---------------------------------------------------------------------------
// The network thread

// What a run of mixed loads heard, with frames: the same for the same seed,
// whether or not the network thread ever gets to answer.
std::vector<std::string> mixedRun(bool networkHeld, uint64_t seed) {
    engine::Engine e;
    auto& sim = e.service<SimulatedAdSdk>();
    SimulatedAdSdk::Settings s;
    s.fillRate = 0.5;
    s.networkErrorRate = 0.2;
    s.latency = 0.2;
    s.latencyJitter = 0.3;
    s.seed = seed;
    sim.configure(s);
    // When held, the network thread answers nothing, so on the virtual clock the results have to
    // come from the main thread's side.
    sim.holdNetwork(networkHeld);
    std::vector<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        AdId id = i % 2 ? sim.createInterstitial("i") : sim.createRewarded("r");
        AdListener l;
        // The id is captured by value because it belongs to one pass of the loop, while the
        // callback may run many frames later.
        l.onLoaded = [&, id] { heard.push_back(fmt::format("#{} loaded@{}", id, e.time().frameCount())); };
        l.onFailedToLoad = [&, id](const LoadError& err) {
            heard.push_back(fmt::format("#{} failed {}@{}", id, err.code, e.time().frameCount()));
        };
        sim.setListener(id, l);
        sim.load(id);
        // Runs 0, 1 or 2 frames between loads, so some requests share a frame and answers overlap
        // and can arrive out of request order.
        e.runFrames(i % 3);
    }
    // The longest wait is 0.2 + 0.3 = 0.5 s, so one second is enough to answer every load,
    // including the last.
    e.runFor(1.0);
    EXPECT_EQ(sim.loadsInFlight(), 0u);
    return heard;
}

TEST(SimulatedAdSdkNetwork, AVirtualClockRunDoesNotDependOnWhenTheNetworkThreadAnswers) {
    // Three runs with seed 3 must agree in ids, frames and error codes, whether the network thread
    // was held or free. Seed 4 shows that the result does depend on the seed.
    auto free = mixedRun(false, 3), held = mixedRun(true, 3), again = mixedRun(false, 3), other = mixedRun(false, 4);
    ASSERT_EQ(free.size(), 40u);
    EXPECT_EQ(free, held);
    EXPECT_EQ(free, again);
    EXPECT_NE(free, other);
}

// An engine on the real clock: loads are answered by the network thread alone.
class RealClockSdk : public ::testing::Test {
protected:
    // Static because it supplies the options for `e` while the fixture is still being constructed.
    static engine::EngineOptions realClock() {
        engine::EngineOptions o;
        o.virtualClock = false;
        return o;
    }
    engine::Engine e{realClock()};
    SimulatedAdSdk& sim = e.service<SimulatedAdSdk>();
    void latency(double seconds) {
        SimulatedAdSdk::Settings s;
        s.latency = seconds;
        sim.configure(s);
    }
};

TEST_F(RealClockSdk, TheNetworkThreadAnswersAfterTheLatencyAndTheMainThreadHears) {
    latency(0.03);
    AdId id = sim.createInterstitial("i");
    std::thread::id heardOn;
    auto asked = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point heardAt;
    AdListener l;
    l.onLoaded = [&] {
        heardOn = std::this_thread::get_id();
        heardAt = std::chrono::steady_clock::now();
    };
    sim.setListener(id, l);
    sim.load(id);
    auto deadline = asked + std::chrono::seconds(10);
    // Frames are stepped by hand, with a short sleep so the loop does not spin. A default thread
    // id means that nothing has been heard yet, and the 10 s limit keeps a lost answer from
    // hanging the test.
    while (heardOn == std::thread::id{} && std::chrono::steady_clock::now() < deadline) {
        e.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Also catches a timeout: heardOn would then still be the default id, which equals no running
    // thread.
    ASSERT_EQ(heardOn, std::this_thread::get_id());
    // `asked` was taken before load(), so the measured time can only be longer than the wait
    // itself. There is no upper bound, since a busy machine may deliver late.
    EXPECT_GE(heardAt - asked, std::chrono::milliseconds(30));
    EXPECT_EQ(sim.ad(id)->load, SimulatedAdSdk::LoadState::Loaded);
}

TEST_F(RealClockSdk, AnEngineEndingWithLoadsInFlightStopsTheThread) {
    // A minute for each load makes the difference plain: shutting down has to wake the waiting
    // thread, not sit out its wait.
    latency(60);
    for (int i = 0; i < 5; ++i) sim.load(sim.createBanner("b", kStandardBanner, AdPosition::Top));
    e.frame();
    EXPECT_EQ(sim.loadsInFlight(), 5u);
}  // the engine goes; the test ends at once instead of after a minute

// One way for a load to fail and the answer expected for it. A `pinned` value of Random leaves the
// outcome to the rates.
struct FailureCase {
    const char* name;
    std::string unitId;
    double networkErrorRate;
    SimulatedAdSdk::Outcome pinned;
    int code;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class SimulatedAdSdkFailures : public SimulatedAdSdkTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SimulatedAdSdkFailures, EachKindOfFailureHasItsCode) {
    const FailureCase& c = GetParam();
    SimulatedAdSdk::Settings s;
    s.latency = 0;
    s.networkErrorRate = c.networkErrorRate;
    sim.configure(s);
    sim.setUnitOutcome(c.unitId, c.pinned);
    AdId id = sim.createInterstitial(c.unitId);
    // Code -1 is none of the expected codes, so a failure callback that never comes shows up as a
    // mismatch.
    LoadError got{-1, ""};
    AdListener l;
    l.onFailedToLoad = [&](const LoadError& err) { got = err; };
    sim.setListener(id, l);
    sim.load(id);
    e.runFrames(1);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.message, c.message);
}

// Code 1 is an invalid request, 2 a network error and 3 no fill. The empty_id case pins Fill and
// still expects code 1, so the id is checked before any outcome is applied. The id of 129
// characters is one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SimulatedAdSdkFailures,
    ::testing::Values(
        FailureCase{"offline", "u", 1.0, SimulatedAdSdk::Outcome::Random, 2, "Network error."},
        FailureCase{"pinned_network", "u", 0.0, SimulatedAdSdk::Outcome::NetworkError, 2, "Network error."},
        FailureCase{"pinned_no_fill", "u", 0.0, SimulatedAdSdk::Outcome::NoFill, 3, "No fill."},
        FailureCase{"empty_id", "", 0.0, SimulatedAdSdk::Outcome::Fill, 1,
                    "Invalid request: the ad unit id is empty or malformed."},
        FailureCase{"id_with_space", "my unit", 0.0, SimulatedAdSdk::Outcome::Random, 1,
                    "Invalid request: the ad unit id is empty or malformed."},
        FailureCase{"id_with_newline", "unit\n", 0.0, SimulatedAdSdk::Outcome::Random, 1,
                    "Invalid request: the ad unit id is empty or malformed."},
        FailureCase{"id_too_long", std::string(129, 'x'), 0.0, SimulatedAdSdk::Outcome::Random, 1,
                    "Invalid request: the ad unit id is empty or malformed."}),
    [](const auto& info) { return std::string(info.param.name); });

// Length is limited to 128, and both sides of that limit are tested. Bytes outside ASCII are
// refused. The last case passes its length of 3 explicitly, since a plain literal would end at the
// NUL and test only "a".
TEST(AdUnitIds, WhatTheSdksAccept) {
    EXPECT_TRUE(isValidUnitId("ca-app/123:456_7.8~9"));
    EXPECT_TRUE(isValidUnitId(std::string(128, 'x')));
    EXPECT_FALSE(isValidUnitId(""));
    EXPECT_FALSE(isValidUnitId(std::string(129, 'x')));
    EXPECT_FALSE(isValidUnitId("caf\xc3\xa9"));
    EXPECT_FALSE(isValidUnitId(std::string("a\0b", 3)));
}

TEST_F(SimulatedAdSdkTest, EachLoadTakesTheLatencyPlusItsOwnDrawOfTheJitter) {
    SimulatedAdSdk::Settings s;
    s.latency = 0.5;
    s.latencyJitter = 1.0;
    sim.configure(s);
    std::vector<uint64_t> frames;
    // All eight loads start at time 0, before any frame has run, so differences in arrival come
    // from the jitter alone.
    for (int i = 0; i < 8; ++i) {
        AdId id = sim.createInterstitial("i");
        AdListener l;
        l.onLoaded = [&] { frames.push_back(e.time().frameCount()); };
        sim.setListener(id, l);
        sim.load(id);
    }
    e.runFor(2.0);
    ASSERT_EQ(frames.size(), 8u);
    // The wait lies between 0.5 s and 0.5 + 1.0 = 1.5 s, which at 60 frames a second is frame 30
    // to frame 90.
    for (uint64_t f : frames) {
        EXPECT_GE(f, 30u);
        EXPECT_LE(f, 90u);
    }
    // If one draw were shared by all the loads, they would arrive in the same frame and this would
    // fail.
    EXPECT_NE(*std::min_element(frames.begin(), frames.end()), *std::max_element(frames.begin(), frames.end()));
}

TEST_F(SimulatedAdSdkTest, AVideoServiceGivenABadGameIdDoesNotStart) {
    std::vector<std::string> got;
    VideoListener l;
    l.onInitialized = [&] { got.push_back("started"); };
    l.onInitializationFailed = [&](const std::string& err, const std::string& m) { got.push_back(err + ": " + m); };
    sim.initialize("", false, l);
    // The refusal reaches the listener through onInitializationFailed, and initialize() does not
    // throw. The exact list also shows that onInitialized is not called as well.
    e.runFor(1.0);
    EXPECT_EQ(got, std::vector<std::string>{"INVALID_ARGUMENT: the game id is empty or malformed"});
    EXPECT_FALSE(sim.videoInitialized());
}

TEST_F(SimulatedAdSdkTest, PlacementLoadsFailByKind) {
    SimulatedAdSdk::Settings s;
    s.latency = 0;
    s.fillRate = 0;
    sim.configure(s);
    sim.setUnitOutcome("offline", SimulatedAdSdk::Outcome::NetworkError);
    std::vector<std::string> got;
    VideoListener l;
    l.onLoadFailed = [&](const std::string& p, const std::string& err, const std::string&) { got.push_back(p + " " + err); };
    // The fill rate of 0 gives the first placement NO_FILL, the pinned network error is reported
    // as TIMEOUT, and the space in the third name makes it invalid. The video service was never
    // started here, and loads are still answered, in the order they were asked for.
    for (const char* p : {"Interstitial_Android", "offline", "bad placement"}) sim.load(p, l);
    e.runFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"Interstitial_Android NO_FILL", "offline TIMEOUT",
                                             "bad placement INVALID_ARGUMENT"}));
}

}  // namespace
