#include "platform/adsdk/ad_sdk.h"

#include "platform/adsdk/simulated_ad_sdk.h"

namespace carsim::adsdk {

// The headless build serves both services from the simulation; a phone build
// links bindings to the real SDKs here instead.
AdSdk& adSdk(engine::Engine& e) { return e.service<SimulatedAdSdk>(); }
VideoAdService& videoAds(engine::Engine& e) { return e.service<SimulatedAdSdk>(); }

std::string_view formatName(AdFormat f) {
    switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    }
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
