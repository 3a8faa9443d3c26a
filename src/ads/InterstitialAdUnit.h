// Full-screen interstitials in three tiers. Loaded ads wait to be shown;
// after one is closed the unit loads again from the high tier.
#pragma once

#include <string>

#include "ads/TieredAdUnit.h"

namespace carsim {

class InterstitialAdUnit : public TieredAdUnit {
    CARSIM_COMPONENT(InterstitialAdUnit, TieredAdUnit)

public:
    static void declare(engine::Class<InterstitialAdUnit>& c);
    InterstitialAdUnit() : TieredAdUnit(adsdk::AdFormat::Interstitial, adsdk::kTestInterstitialUnit) {}
    InterstitialAdUnit(const InterstitialAdUnit&) = default;

    std::string interstitialId_lf, interstitialId_mf, interstitialId_hf;
    // The tier holds a loaded interstitial that has not been closed.
    bool adisLoaded_lf = false, adisLoaded_mf = false, adisLoaded_hf = false;

    bool anyLoaded() const { return adisLoaded_hf || adisLoaded_mf || adisLoaded_lf; }
    // Shows the first loaded tier, high first. With none loaded, starts
    // loading from the high tier (unless a load is on its way) and shows nothing.
    void ShowInterstitial() { showFirstLoaded(); }
    void RequestInterstitial_hf() { request(Tier::hf); }
    void RequestInterstitial_mf() { request(Tier::mf); }
    void RequestInterstitial_lf() { request(Tier::lf); }

    // Closed by the user: the ad is destroyed and the high tier loads again.
    void HandleOnAdClosed_hf(adsdk::AdId sender) { closed(Tier::hf, sender); }
    void HandleOnAdClosed_mf(adsdk::AdId sender) { closed(Tier::mf, sender); }
    void HandleOnAdClosed_lf(adsdk::AdId sender) { closed(Tier::lf, sender); }

protected:
    std::string& tierId(Tier t) override;
    bool& tierFlag(Tier t) override;
    adsdk::AdId createAd(adsdk::AdSdk& sdk, const std::string& unitId) override;
    adsdk::AdListener handlersOf(Tier t, adsdk::AdId ad) override;
};

}  // namespace carsim
