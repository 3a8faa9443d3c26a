/*
 * Supplies the interstitial parts of the tiered ad logic in TieredAdUnit: where each tier's unit
 * id and loaded flag live, how the ad object is created, and which handler hears that it was
 * closed. Showing, requesting and the other events are left to the base class.
 */
#include "ads/InterstitialAdUnit.h"

namespace carsim {

CARSIM_REGISTER(InterstitialAdUnit)

void InterstitialAdUnit::declare(engine::Class<InterstitialAdUnit>& c) {
    c.field("interstitialId_lf", &InterstitialAdUnit::interstitialId_lf)
        .field("interstitialId_mf", &InterstitialAdUnit::interstitialId_mf)
        .field("interstitialId_hf", &InterstitialAdUnit::interstitialId_hf)
        .field("adisLoaded_lf", &InterstitialAdUnit::adisLoaded_lf)
        .field("adisLoaded_mf", &InterstitialAdUnit::adisLoaded_mf)
        .field("adisLoaded_hf", &InterstitialAdUnit::adisLoaded_hf)
        .field("TestAds", &InterstitialAdUnit::TestAds)
        .op("ShowInterstitial", &InterstitialAdUnit::ShowInterstitial)
        .op("RequestInterstitial_hf", &InterstitialAdUnit::RequestInterstitial_hf)
        .op("RequestInterstitial_mf", &InterstitialAdUnit::RequestInterstitial_mf)
        .op("RequestInterstitial_lf", &InterstitialAdUnit::RequestInterstitial_lf);
}

// Returns a reference, so the caller works on the field itself. A tier other than hf or mf falls
// through to lf.
std::string& InterstitialAdUnit::tierId(Tier t) {
    return t == Tier::hf ? interstitialId_hf : t == Tier::mf ? interstitialId_mf : interstitialId_lf;
}

bool& InterstitialAdUnit::tierFlag(Tier t) {
    return t == Tier::hf ? adisLoaded_hf : t == Tier::mf ? adisLoaded_mf : adisLoaded_lf;
}

adsdk::AdId InterstitialAdUnit::createAd(adsdk::AdSdk& sdk, const std::string& unitId) {
    return sdk.createInterstitial(unitId);
}

adsdk::AdListener InterstitialAdUnit::handlersOf(Tier t, adsdk::AdId ad) {
    using U = InterstitialAdUnit;
    // Both tables are indexed by the tier's number, so their order hf, mf, lf must match the enum
    // and each other.
    static constexpr std::array closedBy{&U::HandleOnAdClosed_hf, &U::HandleOnAdClosed_mf, &U::HandleOnAdClosed_lf};
    static constexpr std::array closedNames{"HandleOnAdClosed_hf", "HandleOnAdClosed_mf", "HandleOnAdClosed_lf"};
    // The base listener comes first and only onClosed is replaced, so the other base handlers stay
    // in place.
    adsdk::AdListener l = TieredAdUnit::handlersOf(t, ad);
    size_t i = static_cast<size_t>(t);
    l.onClosed = handler(closedBy[i], closedNames[i], ad);
    return l;
}

}  // namespace carsim
