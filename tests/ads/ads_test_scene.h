// An ads manager with all twelve unit ids over the simulated SDK, for the
// ad unit and video tests: quick settings, scene changes, and what the SDK
// was asked.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "flow/flow_test_scenes.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine.h"

namespace adstest {

using carsim::adsdk::AdFormat;
using carsim::adsdk::SimulatedAdSdk;
using Op = SimulatedAdSdk::Op;

inline constexpr const char* kManager = R"({
  "name": "AdsManager",
  "components": [
    {"type": "AdsManager", "adsType": "LiveAds", "bannerPosition": "TopCenter", "VideoAdsID": "1112223",
     "InterstitialID_HF": "i-hf", "InterstitialID_MF": "i-mf", "InterstitialID_LF": "i-lf",
     "BannerID_HF": "b-hf", "BannerID_MF": "b-mf", "BannerID_LF": "b-lf",
     "CustomBannerID_HF": "c-hf", "CustomBannerID_MF": "c-mf", "CustomBannerID_LF": "c-lf",
     "RewardedID_HF": "r-hf", "RewardedID_MF": "r-mf", "RewardedID_LF": "r-lf",
     "adLoadingBG": "AdsManager/adLoadingBG"},
    {"type": "InterstitialAdUnit"}, {"type": "BannerAdUnit"}, {"type": "CustomBannerAdUnit"},
    {"type": "RewardedAdUnit"}, {"type": "AdsInitializer"}, {"type": "VideoInterstitial"}],
  "children": [{"name": "adLoadingBG", "active": false, "panel": true,
                "components": [{"type": "adLoadingCanvas"}],
                "children": [{"name": "Message", "components": [{"type": "Text", "text": ""}]}]}]
})";

// Loads answer after 0.5 s, a full-screen ad is watched for 1 s, the video
// service starts after 0.5 s.
inline SimulatedAdSdk::Settings quick() {
    SimulatedAdSdk::Settings s;
    s.latency = 0.5;
    s.fullScreenSeconds = 1.0;
    s.videoLatency = 0.5;
    return s;
}

class AdsScene : public ::testing::Test {
protected:
    engine::Engine e;
    SimulatedAdSdk& sim = e.service<SimulatedAdSdk>();
    carsim::AdsManager* ads = nullptr;
    double t0 = 0;  // real time when the test's requests began

    // A scene holding the manager (text `manager`) becomes active; its Start runs.
    void enter(const std::string& scene, const std::string& manager = kManager) {
        ASSERT_NE(flowtest::adoptText(e, scene, flowtest::sceneText(scene, {manager})), nullptr);
        ads = carsim::AdsManager::instance.get();
        ASSERT_NE(ads, nullptr);
        e.runFrames(1);
        t0 = e.time().unscaledTime();
    }
    void start(SimulatedAdSdk::Settings s = quick(), const std::string& manager = kManager) {
        e.timeline().setRecording(true);
        sim.configure(s);
        enter("Gameplay", manager);
    }
    // A scene without an ads manager.
    void leave(const std::string& scene = "Garage") {
        ASSERT_NE(flowtest::adoptText(e, scene, flowtest::markerScene(scene)), nullptr);
        ads = nullptr;
    }
    void fail(std::initializer_list<const char*> units, SimulatedAdSdk::Outcome o = SimulatedAdSdk::Outcome::NoFill) {
        for (const char* u : units) sim.setUnitOutcome(u, o);
    }
    // "i-hf@0.5": each load of `format`, with its time after t0.
    std::vector<std::string> loads(AdFormat format) const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests()) {
            if (r.op != Op::Load || r.format != format) continue;
            double at = std::round((r.realTime - t0) * 100) / 100;
            out.push_back(fmt::format("{}@{}", r.unitId, at));
        }
        return out;
    }
    bool logged(const std::string& line) {
        for (const auto& l : e.log().lines())
            if (l.text == line) return true;
        return false;
    }
};

}  // namespace adstest
