/*
 * Reaches the two ad services through the engine, checks ids and turns enum values into text. By
 * default both services resolve to the same SimulatedAdSdk object, which lets it keep a video and
 * a full-screen ad from being up together.
 */
#include "platform/adsdk/ad_sdk.h"

#include "platform/adsdk/simulated_ad_sdk.h"

namespace carsim::adsdk {

AdSdk& adSdk(engine::Engine& e) { return e.service<AdSdk>(); }
VideoAdService& videoAds(engine::Engine& e) { return e.service<VideoAdService>(); }

// The ranges are spelled out, so the result does not depend on the locale and bytes outside ASCII
// fail; 128 characters pass and 129 fail.
bool isValidUnitId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.' || c == '/' || c == ':' || c == '~';
        if (!ok) return false;
    }
    return true;
}

std::string_view formatName(AdFormat f) {
    switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

std::string_view positionName(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    }
    return "?";
}

}  // namespace carsim::adsdk

// Both default to the one simulation, which tests reach as service<SimulatedAdSdk>().
std::shared_ptr<carsim::adsdk::AdSdk> engine::DefaultBackend<carsim::adsdk::AdSdk>::create(engine::Engine& e) {
    return e.sharedService<carsim::adsdk::SimulatedAdSdk>();
}
std::shared_ptr<carsim::adsdk::VideoAdService> engine::DefaultBackend<carsim::adsdk::VideoAdService>::create(
    engine::Engine& e) {
    return e.sharedService<carsim::adsdk::SimulatedAdSdk>();
}
