// The custom banner: a medium rectangle (300 × 250) at the top-left corner,
// in three tiers. It shows as soon as it has loaded.
#pragma once

#include <string>

#include "ads/TieredAdUnit.h"

namespace carsim {

class CustomBannerAdUnit : public TieredAdUnit {
    CARSIM_COMPONENT(CustomBannerAdUnit, TieredAdUnit)

public:
    static void declare(engine::Class<CustomBannerAdUnit>& c);
    CustomBannerAdUnit() : TieredAdUnit(adsdk::AdFormat::Banner, adsdk::kTestBannerUnit) {}
    CustomBannerAdUnit(const CustomBannerAdUnit&) = default;

    std::string customBannerId_lf, customBannerId_mf, customBannerId_hf;
    // Set while the tier's custom banner is on screen; cleared when it is destroyed.
    bool showingBanner_lf = false, showingBanner_mf = false, showingBanner_hf = false;

    // Replaces the custom banner: the one on screen goes first, so no
    // earlier banner is left behind.
    void ShowCustomBanner();
    void DestroyCustomBanner();  // every tier's custom banner leaves the screen
    void RequestBanner_hf() { request(Tier::hf); }
    void RequestBanner_mf() { request(Tier::mf); }
    void RequestBanner_lf() { request(Tier::lf); }

protected:
    std::string& tierId(Tier t) override;
    bool& tierFlag(Tier t) override;
    adsdk::AdId createAd(adsdk::AdSdk& sdk, const std::string& unitId) override;
};

}  // namespace carsim
