// The build's store data, the watchdog it starts on Android for the listed
// store accounts, and the diagnostics screen with its banner buttons.
#include "ads/ANRHandler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdsManager.h"
#include "ads/test.h"
#include "flow/flow_test_scenes.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/data_asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/watchdog/anr_watchdog.h"

namespace carsim_test {
namespace {

using carsim::ANRHandler;
using carsim::ANRSettings;
using carsim::StoreData;
using engine::Application;
using Platform = engine::Application::Platform;

// The class Build registers on its bridge. A test that passes another plugin name gets settings
// that name a class the bridge does not have.
constexpr const char* kPlugin = "com.example.Watchdog";

// Copies the text of every log line in order and drops the level, so comparing the result with a
// full list also fails on an extra line or a changed order.
std::vector<std::string> logLines(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& l : e.log().lines()) out.push_back(l.text);
    return out;
}

// An engine with the build's settings and a bridge that records the plug-in's calls.
struct Build {
    engine::Engine e;
    std::shared_ptr<carsim::native::HeadlessNativeBridge> bridge = std::make_shared<carsim::native::HeadlessNativeBridge>();

    // All assets and the bridge are in place before a test constructs its ANRHandler, which holds
    // its account list as soon as it is built. A nullopt alias adds no StoreData asset at all,
    // which is a different case from an alias that is not listed.
    explicit Build(std::optional<std::string> alias, Platform platform = Platform::Android, std::string plugin = kPlugin) {
        e.application().platform = platform;
        engine::addDataAsset(e.assets(), "ANRSettings", ANRSettings{{"store-one", "studio-a", "store-three"}, plugin});
        if (alias) engine::addDataAsset(e.assets(), "StoreData", StoreData{*alias});
        // Registered under kPlugin whatever the plugin argument says. That is how
        // "com.example.Missing" ends up in the settings with no class behind it.
        bridge->addClass(kPlugin, {{"create", [] {}}, {"start", [] {}}, {"generateANROnMainThreadTEST", [] {}}});
        // The engine gets the same shared object that the test keeps, so calls made through the
        // service can be read back from bridge->calls().
        e.provide<carsim::native::NativeBridge>(bridge);
    }
};

// Both calls and log are complete expected lists: an empty one means that nothing was called or
// logged, not that the check is skipped.
struct Case {
    const char* name;
    std::optional<std::string> alias;
    Platform platform;
    std::vector<std::string> calls;
    std::vector<std::string> log;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AnalyseANRThreads : public testing::TestWithParam<Case> {};

TEST_P(AnalyseANRThreads, StartsThePluginOnlyForAListedAliasOnAndroid) {
    const Case& c = GetParam();
    Build b(c.alias, c.platform);
    ANRHandler h(b.e);
    h.AnalyseANRThreads();
    EXPECT_EQ(b.bridge->calls(), c.calls);
    EXPECT_EQ(logLines(b.e), c.log);
    // The plug-in class is held only where the plug-in was started. The store data on the next
    // line is kept whenever the asset exists, even for an unlisted alias or another platform.
    EXPECT_EQ(h.pluginClass != nullptr, !c.calls.empty());
    EXPECT_EQ(h.storeData != nullptr, c.alias.has_value());
}

// The bridge records a call as class name, dot, method, and create has to come before start. This
// must stay above the suite below, whose cases copy it during static initialisation, which runs in
// order of definition within a file.
const std::vector<std::string> kStarted = {"com.example.Watchdog.create", "com.example.Watchdog.start"};

// The match is logged on iPhone and desktop too, so the platform decides only whether the plug-in
// is called. "Studio-A" against the listed "studio-a" gives neither a call nor a log line, as
// aliases are compared with their letter case.
INSTANTIATE_TEST_SUITE_P(
    ANRHandler, AnalyseANRThreads,
    testing::Values(Case{"ListedOnAndroid", "studio-a", Platform::Android, kStarted, {"STORE MATCHED = studio-a"}},
                    Case{"ListedOnIPhone", "studio-a", Platform::IPhone, {}, {"STORE MATCHED = studio-a"}},
                    Case{"ListedOnDesktop", "store-three", Platform::Desktop, {}, {"STORE MATCHED = store-three"}},
                    Case{"NotListed", "studio-b", Platform::Android, {}, {}},
                    Case{"OtherLetterCase", "Studio-A", Platform::Android, {}, {}},
                    Case{"NoStoreData", std::nullopt, Platform::Android, {},
                         {"'storeData' not found, ANR-Threads will not be analysed."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ANRHandler, AskedAgainItStartsThePluginNoSecondTime) {
    Build b("studio-a");
    ANRHandler h(b.e);
    h.AnalyseANRThreads();
    h.AnalyseANRThreads();
    // Two requests to one handler still leave a single create and a single start. A new handler in
    // a later scene does call start again, as the shipped menu test shows.
    EXPECT_EQ(b.bridge->calls(), kStarted);
}

TEST(ANRHandler, APluginClassThePlatformLacksIsLoggedAndNothingStarts) {
    Build b("studio-a", Platform::Android, "com.example.Missing");
    ANRHandler h(b.e);
    h.AnalyseANRThreads();
    EXPECT_TRUE(b.bridge->calls().empty());
    // The missing class is reported before the match, and the match is logged even though nothing
    // could be started.
    EXPECT_EQ(logLines(b.e), (std::vector<std::string>{
                                 "ANR watchdog: no native class 'com.example.Missing'; the watchdog does not run",
                                 "STORE MATCHED = studio-a"}));
    h.OnTestButtonClicked();  // not started: nothing happens
    EXPECT_EQ(b.e.log().lines().size(), 2u);
}

TEST(ANRHandler, WithoutItsSettingsTheWatchdogRunsForNoAccount) {
    engine::Engine e;
    engine::addDataAsset(e.assets(), "StoreData", StoreData{"studio-a"});
    ANRHandler h(e);
    EXPECT_TRUE(h.keystores.empty());
    h.AnalyseANRThreads();
    // This is the whole log: with an empty account list, "studio-a" matches nothing, so no STORE
    // MATCHED line follows.
    EXPECT_EQ(logLines(e), std::vector<std::string>{"'ANRSettings' not found; the ANR watchdog runs for no store account."});
}

TEST(ANRHandler, TheShippedBuildStartsTheWatchdogOnItsDefaultBridge) {
    engine::EngineOptions o;
    o.dataDir = CARSIM_SOURCE_DATA_DIR;
    engine::Engine e(o);
    ANRHandler h(e);
    EXPECT_EQ(h.keystores.size(), 9u);
    h.AnalyseANRThreads();
    ASSERT_NE(h.storeData, nullptr);
    EXPECT_TRUE(e.service<carsim::watchdog::AnrWatchdog>().running());
    // The expected alias is read from the loaded store data, so this check holds for whatever
    // alias the data directory carries.
    EXPECT_EQ(e.log().lines().back().text, "STORE MATCHED = " + h.storeData->keystoreAlias);
}

// The shipped scenes' ads manager asks its handler as it starts, whatever the
// SDK did: the watchdog starts with the first scene, each later scene's
// manager asks the plug-in again (a repeat does nothing), and each scene
// start logs the match once.
TEST(ANRHandler, TheShippedMenuStartsTheWatchdogOnceAndEverySceneStartLogsTheMatch) {
    engine::Engine e(enginetest::shippedData());
    // The cast to a reference throws std::bad_cast if the engine's bridge is of another type, so
    // the test fails here instead of counting calls on a wrong object.
    auto& bridge = dynamic_cast<carsim::native::HeadlessNativeBridge&>(e.service<carsim::native::NativeBridge>());
    // Both lambdas count from the beginning of the log or call list each time, so the numbers add
    // up over the scenes: 1 after MainMenu, 2 after Garage.
    auto matches = [&] {
        return std::count_if(e.log().lines().begin(), e.log().lines().end(),
                             [](const engine::LogLine& l) { return l.text == "STORE MATCHED = carsim-studio"; });
    };
    auto starts = [&] { return std::count(bridge.calls().begin(), bridge.calls().end(), "com.carsim.anrwatchdog.ANRWatchdog.start"); };
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.runFrames(2);
    EXPECT_TRUE(e.service<carsim::watchdog::AnrWatchdog>().running());
    EXPECT_EQ(matches(), 1);
    EXPECT_EQ(starts(), 1);
    ASSERT_TRUE(e.scenes().loadNow("Garage"));
    e.runFrames(2);
    EXPECT_EQ(matches(), 2);
    EXPECT_EQ(starts(), 2);
    EXPECT_TRUE(e.service<carsim::watchdog::AnrWatchdog>().running());
}

TEST(ANRHandler, TheTestButtonHoldsTheMainThreadLongEnoughForTheWatchdogToReportIt) {
    engine::EngineOptions o;
    o.dataDir = CARSIM_SOURCE_DATA_DIR;
    engine::Engine e(o);
    auto& wd = e.service<carsim::watchdog::AnrWatchdog>();
    // The limit is 0.05 s, well below the 0.12 s that the button's steps take together.
    wd.configure({0.05});
    wd.onStall([](const auto&) {});
    ANRHandler h(e);
    h.testStep = std::chrono::milliseconds(2);  // 60 steps: 0.12 s, over the limit
    h.AnalyseANRThreads();
    e.frame();
    h.OnTestButtonClicked();
    // The button logs its step number as an error on each of the 60 steps, so filtering by level
    // leaves "0" to "59" and skips lines such as the store match.
    std::vector<std::string> counted;
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Error) counted.push_back(l.text);
    ASSERT_EQ(counted.size(), 60u);
    EXPECT_EQ(counted.front(), "0");
    EXPECT_EQ(counted.back(), "59");
    e.frame();  // the plug-in's own test hook blocks this one
    EXPECT_GE(wd.stalls(), 1u);
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "ANR: frame "));
}

// The diagnostics screen beside an ads manager.
class Diagnostics : public testing::Test {
protected:
    engine::Engine e;
    // Declared after e because members are initialised in order of declaration, and this one is
    // fetched from the engine.
    carsim::adsdk::SimulatedAdSdk& sim = e.service<carsim::adsdk::SimulatedAdSdk>();
    carsim::test* screen = nullptr;

    // Builds the scene from JSON text, with the ads manager as a sibling object unless withAds is
    // false. The label starts as "-", so a test can tell a label that was never written from one
    // that shows an alias. Store data has to be added before this call, since the tests read the
    // label straight after it.
    void open(bool withAds = true) {
        std::string screenText = R"({"name": "Diagnostics", "components": [{"type": "test", "storeText": "Diagnostics/Store"}],
            "children": [{"name": "Store", "components": [{"type": "Text", "text": "-"}]}]})";
        auto* scene = withAds ? flowtest::adoptText(e, "MainMenu", flowtest::sceneText("MainMenu", {flowtest::kAdsManager, screenText}))
                              : flowtest::adoptText(e, "MainMenu", flowtest::sceneText("MainMenu", {screenText}));
        // ASSERT_NE returns from the function it stands in, which is why open has to return void.
        ASSERT_NE(scene, nullptr);
        e.frame();
        screen = e.Find("Diagnostics")->GetComponent<carsim::test>();
    }
    std::string storeText() { return e.Find("Diagnostics/Store")->GetComponent<engine::Text>()->text; }
    std::vector<carsim::adsdk::AdPosition> banners() {
        std::vector<carsim::adsdk::AdPosition> out;
        for (const auto* b : sim.visibleBanners()) out.push_back(b->position);
        return out;
    }
};

TEST_F(Diagnostics, ShowsTheBuildsStoreAlias) {
    engine::addDataAsset(e.assets(), "StoreData", StoreData{"studio-a"});
    open();
    EXPECT_EQ(storeText(), "studio-a");
    EXPECT_EQ(screen->storeData->keystoreAlias, "studio-a");
}

TEST_F(Diagnostics, WithoutStoreDataShowsNoAlias) {
    open();
    EXPECT_EQ(storeText(), "-");
    EXPECT_EQ(screen->storeData, nullptr);
}

TEST_F(Diagnostics, TheBannerButtonsShowTheBannerAndMoveItAtOnce) {
    using carsim::adsdk::AdPosition;
    e.timeline().setRecording(true);
    open();
    // Taken after open, so the notes made while the scene started are left out and the first one
    // counted belongs to ShowBanner.
    size_t from = e.timeline().events().size();
    screen->ShowBanner();
    e.runFor(1.0);
    EXPECT_EQ(banners(), std::vector<AdPosition>{AdPosition::Top});
    // Plain functions rather than pointers to members: GCC 12's undefined-behaviour
    // checks misread the object of a `->*` call in unoptimised code.
    struct Move {
        void (*op)(carsim::test&);
        AdPosition at;
    };
    // Every target differs from the position before it, starting from Top and ending there again,
    // so a button that did nothing would fail its own step.
    for (Move m : {Move{[](carsim::test& t) { t.SetBanner_BottomLeft(); }, AdPosition::BottomLeft},
                   Move{[](carsim::test& t) { t.SetBanner_TopRight(); }, AdPosition::TopRight},
                   Move{[](carsim::test& t) { t.SetBanner_BottomCenter(); }, AdPosition::Bottom},
                   Move{[](carsim::test& t) { t.SetBanner_TopLeft(); }, AdPosition::TopLeft},
                   Move{[](carsim::test& t) { t.SetBanner_BottomRight(); }, AdPosition::BottomRight},
                   Move{[](carsim::test& t) { t.SetBanner_TopCenter(); }, AdPosition::Top}}) {
        m.op(*screen);
        // No frame runs between the button and this check, so the move has to reach the SDK within
        // the call itself.
        EXPECT_EQ(banners(), std::vector<AdPosition>{m.at}) << carsim::adsdk::positionName(m.at);
    }
    auto notes = flowtest::adNotes(e, from);
    EXPECT_EQ(notes.front(), "_ShowBannerAd");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "_ResetBannerPosition"), 6);
}

TEST_F(Diagnostics, WithoutAnAdsManagerARequestIsLoggedAndDropped) {
    open(false);
    screen->ShowBanner();
    screen->SetBanner_BottomLeft();
    // Two requests give two lines: the message is repeated for each dropped request, whether it is
    // to show or to move a banner.
    EXPECT_EQ(enginetest::loggedErrors(e),
              (std::vector<std::string>{"test: no AdsManager in this scene; banner request dropped",
                                        "test: no AdsManager in this scene; banner request dropped"}));
}

}  // namespace
}  // namespace carsim_test
