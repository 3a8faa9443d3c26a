/*
 * Supplies the custom banner's ids, flags and creation to TieredAdUnit, which handles the
 * requests. ShowCustomBanner clears what is up and then starts again from the hf tier.
 */
#include "ads/CustomBannerAdUnit.h"

namespace carsim {

CARSIM_REGISTER(CustomBannerAdUnit)

void CustomBannerAdUnit::declare(engine::Class<CustomBannerAdUnit>& c) {
    c.field("customBannerId_lf", &CustomBannerAdUnit::customBannerId_lf)
        .field("customBannerId_mf", &CustomBannerAdUnit::customBannerId_mf)
        .field("customBannerId_hf", &CustomBannerAdUnit::customBannerId_hf)
        .field("showingBanner_lf", &CustomBannerAdUnit::showingBanner_lf)
        .field("showingBanner_mf", &CustomBannerAdUnit::showingBanner_mf)
        .field("showingBanner_hf", &CustomBannerAdUnit::showingBanner_hf)
        .field("TestAds", &CustomBannerAdUnit::TestAds)
        .op("ShowCustomBanner", &CustomBannerAdUnit::ShowCustomBanner)
        .op("DestroyCustomBanner", &CustomBannerAdUnit::DestroyCustomBanner)
        .op("RequestBanner_hf", &CustomBannerAdUnit::RequestBanner_hf)
        .op("RequestBanner_mf", &CustomBannerAdUnit::RequestBanner_mf)
        .op("RequestBanner_lf", &CustomBannerAdUnit::RequestBanner_lf);
}

// Any tier other than hf and mf gets the lf id; tierFlag follows the same pattern, so the two must
// stay in step.
std::string& CustomBannerAdUnit::tierId(Tier t) {
    return t == Tier::hf ? customBannerId_hf : t == Tier::mf ? customBannerId_mf : customBannerId_lf;
}

bool& CustomBannerAdUnit::tierFlag(Tier t) {
    return t == Tier::hf ? showingBanner_hf : t == Tier::mf ? showingBanner_mf : showingBanner_lf;
}

adsdk::AdId CustomBannerAdUnit::createAd(adsdk::AdSdk& sdk, const std::string& unitId) {
    // Size and anchor are fixed here, so the position flags of the standard banner have no effect
    // on this one.
    return sdk.createBanner(unitId, adsdk::kMediumRectangle, adsdk::AdPosition::TopLeft);
}

void CustomBannerAdUnit::ShowCustomBanner() {
    // The old banner goes before the request, so nothing shows in its place until a new one has
    // loaded.
    DestroyCustomBanner();
    RequestBanner_hf();
}

void CustomBannerAdUnit::DestroyCustomBanner() { destroyAll(); }

}  // namespace carsim
