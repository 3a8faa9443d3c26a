// The standard banner (320 × 50) in three tiers, anchored by six position
// flags. A banner shows as soon as it has loaded.
#pragma once

#include <string>

#include "ads/BannerPosition.h"
#include "ads/TieredAdUnit.h"

namespace carsim {

class BannerAdUnit : public TieredAdUnit {
    CARSIM_COMPONENT(BannerAdUnit, TieredAdUnit)

public:
    static void declare(engine::Class<BannerAdUnit>& c);
    BannerAdUnit() : TieredAdUnit(adsdk::AdFormat::Banner, adsdk::kTestBannerUnit) {}
    BannerAdUnit(const BannerAdUnit&) = default;

    std::string bannerId_lf, bannerId_mf, bannerId_hf;
    // Set while the tier's banner is on screen; cleared when it is destroyed.
    bool showingBanner_lf = false, showingBanner_mf = false, showingBanner_hf = false;
    // Position flags, only ever set: once when the ads manager wakes, then by
    // each reset of the position.
    bool TopCenter = false, TopLeft = false, TopRight = false;
    bool BottomCenter = false, BottomRight = false, BottomLeft = false;

    void ShowBanner();     // DestroyBanner(), then RequestBanner_hf()
    void DestroyBanner();  // every tier's banner leaves the screen
    void RequestBanner_hf() { request(Tier::hf); }
    void RequestBanner_mf() { request(Tier::mf); }
    void RequestBanner_lf() { request(Tier::lf); }

    // Sets the flag of `p`; false (nothing set) for a value outside the six.
    bool SetPositionFlag(BannerPosition p);
    // Sets the flag of `p` and moves the banner on screen there at once.
    void ResetBannerPosition(BannerPosition p);
    // Where a new banner goes: the first set flag in the fixed order
    // TopCenter, BottomCenter, TopLeft, TopRight, BottomLeft, BottomRight, so
    // after a reset to a position later in that order new banners keep the
    // earlier one. Top when none is set.
    adsdk::AdPosition anchor() const;

protected:
    std::string& tierId(Tier t) override;
    bool& tierFlag(Tier t) override;
    adsdk::AdId createAd(adsdk::AdSdk& sdk, const std::string& unitId) override;
};

}  // namespace carsim
