// Scene objects the flow and ads tests share: an ads manager with its
// ad-loading panel and a loading screen, as the scene data builds them, in
// small JSON texts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_loader.h"

namespace flowtest {

inline constexpr const char* kAdsManager = R"({
  "name": "AdsManager",
  "components": [{"type": "AdsManager", "adsType": "LiveAds", "bannerPosition": "TopCenter",
                  "VideoAdsID": "1112223", "InterstitialID_HF": "inter-hf", "BannerID_HF": "banner-hf",
                  "CustomBannerID_HF": "custom-hf", "RewardedID_HF": "rewarded-hf",
                  "adLoadingBG": "AdsManager/adLoadingBG"}],
  "children": [{"name": "adLoadingBG", "active": false, "panel": true,
                "components": [{"type": "adLoadingCanvas"}],
                "children": [{"name": "Message", "components": [{"type": "Text", "text": ""}]}]}]
})";

inline constexpr const char* kLoadingScreen = R"({
  "name": "LoadingScreen",
  "components": [{"type": "LoadingManager", "LoadingPanel": "LoadingScreen/LoadingPanel",
                  "sliderBar": "LoadingScreen/LoadingPanel/Bar"}],
  "children": [{"name": "LoadingPanel", "active": false, "panel": true,
                "children": [
                  {"name": "Dots", "components": [{"type": "LoadingImage",
                     "Dots": ["LoadingScreen/LoadingPanel/Dots/D1", "LoadingScreen/LoadingPanel/Dots/D2"]}],
                   "children": [{"name": "D1"}, {"name": "D2"}]},
                  {"name": "Bar", "active": false, "components": [{"type": "Slider"}]}]}]
})";

// A scene file holding these objects, in this order.
inline std::string sceneText(const std::string& name, std::initializer_list<std::string> objects) {
    std::string s = R"({"scene": ")" + name + R"(", "objects": [)";
    bool first = true;
    for (const auto& o : objects) {
        if (!first) s += ",";
        s += o;
        first = false;
    }
    return s + "]}";
}

// A scene file with one marker object, to arrive in.
inline std::string markerScene(const std::string& name) { return sceneText(name, {R"({"name": "Marker"})"}); }

// Parses a scene text and makes it the active scene (Awake has run, Start
// comes with the next frame). Null, with a test failure, when it does not load.
inline engine::Scene* adoptText(engine::Engine& e, const std::string& name, const std::string& text) {
    std::vector<std::string> errors;
    auto scene = engine::SceneLoader(e).parse(name, text, name + ".json", errors);
    for (const auto& err : errors) ADD_FAILURE() << err;
    if (!scene) return nullptr;
    return &e.scenes().adoptNow(std::move(scene));
}

// Ad requests noted on the timeline since event `from`.
inline std::vector<std::string> adNotes(engine::Engine& e, size_t from = 0) {
    std::vector<std::string> out;
    const auto& ev = e.timeline().events();
    for (size_t i = from; i < ev.size(); ++i)
        if (ev[i].kind == engine::TimelineEvent::Kind::Ad) out.push_back(ev[i].text);
    return out;
}

// Frames of the default virtual clock in `seconds`.
inline uint64_t frames(double seconds) { return static_cast<uint64_t>(seconds * 60.0 + 0.5); }

}  // namespace flowtest
