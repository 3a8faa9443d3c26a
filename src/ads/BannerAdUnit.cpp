/*
 * Supplies the standard banner's parts to TieredAdUnit: the id and flag of each tier, and the
 * creation of a banner at the current anchor. The six position flags are shared state:
 * SetPositionFlag only adds to them, anchor reads them for new banners, and ResetBannerPosition
 * also moves banners already showing.
 */
#include "ads/BannerAdUnit.h"

namespace carsim {

CARSIM_REGISTER(BannerAdUnit)

void BannerAdUnit::declare(engine::Class<BannerAdUnit>& c) {
    c.field("bannerId_lf", &BannerAdUnit::bannerId_lf)
        .field("bannerId_mf", &BannerAdUnit::bannerId_mf)
        .field("bannerId_hf", &BannerAdUnit::bannerId_hf)
        .field("showingBanner_lf", &BannerAdUnit::showingBanner_lf)
        .field("showingBanner_mf", &BannerAdUnit::showingBanner_mf)
        .field("showingBanner_hf", &BannerAdUnit::showingBanner_hf)
        .field("TestAds", &BannerAdUnit::TestAds)
        .field("TopCenter", &BannerAdUnit::TopCenter)
        .field("TopLeft", &BannerAdUnit::TopLeft)
        .field("TopRight", &BannerAdUnit::TopRight)
        .field("BottomCenter", &BannerAdUnit::BottomCenter)
        .field("BottomRight", &BannerAdUnit::BottomRight)
        .field("BottomLeft", &BannerAdUnit::BottomLeft)
        .op("ShowBanner", &BannerAdUnit::ShowBanner)
        .op("DestroyBanner", &BannerAdUnit::DestroyBanner)
        .op("RequestBanner_hf", &BannerAdUnit::RequestBanner_hf)
        .op("RequestBanner_mf", &BannerAdUnit::RequestBanner_mf)
        .op("RequestBanner_lf", &BannerAdUnit::RequestBanner_lf);
}

std::string& BannerAdUnit::tierId(Tier t) {
    return t == Tier::hf ? bannerId_hf : t == Tier::mf ? bannerId_mf : bannerId_lf;
}

// Returns the field itself, so a write through the reference changes the flag that declare
// registers.
bool& BannerAdUnit::tierFlag(Tier t) {
    return t == Tier::hf ? showingBanner_hf : t == Tier::mf ? showingBanner_mf : showingBanner_lf;
}

adsdk::AdId BannerAdUnit::createAd(adsdk::AdSdk& sdk, const std::string& unitId) {
    // The anchor is read once, at creation; a flag set later does not move this banner by itself.
    return sdk.createBanner(unitId, adsdk::kStandardBanner, anchor());
}

void BannerAdUnit::ShowBanner() {
    DestroyBanner();
    RequestBanner_hf();
}

void BannerAdUnit::DestroyBanner() { destroyAll(); }

bool BannerAdUnit::SetPositionFlag(BannerPosition p) {
    switch (p) {
    case BannerPosition::TopCenter: TopCenter = true; return true;
    case BannerPosition::TopLeft: TopLeft = true; return true;
    case BannerPosition::TopRight: TopRight = true; return true;
    case BannerPosition::BottomCenter: BottomCenter = true; return true;
    case BannerPosition::BottomLeft: BottomLeft = true; return true;
    case BannerPosition::BottomRight: BottomRight = true; return true;
    }
    // Reached by a number cast to the enum that matches no case, such as 6.
    return false;
}

void BannerAdUnit::ResetBannerPosition(BannerPosition p) {
    // An unknown value stops here, before anchorOf, which would answer Top for it.
    if (!SetPositionFlag(p)) return;
    // Banners move to `p` itself, not to anchor(). With TopCenter set, a reset to BottomLeft moves
    // the showing banner to the bottom left, while the next new one still goes to Top.
    for (Tier t : {Tier::hf, Tier::lf, Tier::mf})
        if (tierFlag(t) && adOf(t)) sdk().setPosition(adOf(t), anchorOf(p));
}

adsdk::AdPosition BannerAdUnit::anchor() const {
    using adsdk::AdPosition;
    // Several flags can be set at once, so the order of the tests decides: TopLeft and
    // BottomCenter together give Bottom.
    if (TopCenter) return AdPosition::Top;
    if (BottomCenter) return AdPosition::Bottom;
    if (TopLeft) return AdPosition::TopLeft;
    if (TopRight) return AdPosition::TopRight;
    if (BottomLeft) return AdPosition::BottomLeft;
    if (BottomRight) return AdPosition::BottomRight;
    return AdPosition::Top;
}

}  // namespace carsim
