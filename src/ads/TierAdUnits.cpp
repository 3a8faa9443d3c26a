/*
 * Passes the ads manager's calls on to the components it refers to. Each call looks its component
 * up afresh, and one that is gone turns the call into a no-op or a false answer. Configuration
 * copies the ids into the units before they look for kept ads, and SDK start-up turns exceptions
 * into a logged false.
 */
#include "ads/TierAdUnits.h"

#include <exception>

#include "ads/AdsManager.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"

namespace carsim {

void TierAdUnits::configure(const AdUnitConfig& c) {
    // The null check lets the remaining units be configured when one is gone.
    auto ids = [&c](TieredAdUnit* u, const TierIds& t) {
        if (u) u->SetTierIds(t.hf, t.mf, t.lf, c.testAds);
    };
    ids(m_.interstitialUnit.get(), c.interstitial);
    ids(m_.bannerUnit.get(), c.banner);
    ids(m_.customBannerUnit.get(), c.customBanner);
    ids(m_.rewardedUnit.get(), c.rewarded);
    if (auto* i = m_.adsInitializer.get()) {
        i->_androidGameId = c.videoGameIdAndroid;
        i->_iOSGameId = c.videoGameIdIPhone;
        // Only ever switches test mode on; a false setting leaves the component's own value as it
        // is.
        if (c.videoTestMode) i->_testMode = true;
    }
    // Only now do the ids say which kept ads are theirs.
    if (auto* u = m_.interstitialUnit.get()) u->TakeKeptAds();
    if (auto* u = m_.rewardedUnit.get()) u->TakeKeptAds();
}

bool TierAdUnits::startSdk() {
    // An empty std::function tests false, so the callback is built on the first call and reused on
    // later ones.
    if (!sdkStarted_) sdkStarted_ = [] {};
    try {
        adsdk::adSdk(m_.engine()).initialize(sdkStarted_);
        return true;
    } catch (const std::exception& e) {
        // Catches standard exceptions first to log their text; the handler below takes anything
        // else that is thrown.
        m_.engine().log().error(std::string("The advertising SDK did not start: ") + e.what() +
                            "; banners, interstitials and rewarded ads stay off");
    } catch (...) {
        m_.engine().log().error("The advertising SDK did not start; banners, interstitials and rewarded ads stay off");
    }
    return false;
}

bool TierAdUnits::videoReady() const {
    const AdsInitializer* i = m_.adsInitializer.get();
    // Without the initializer there is nobody to report readiness, so the answer is false.
    return i && i->canShowVideoAds;
}

void TierAdUnits::setBannerPosition(BannerPosition p) {
    if (auto* u = m_.bannerUnit.get()) u->SetPositionFlag(p);
}

void TierAdUnits::resetBannerPosition(BannerPosition p) {
    if (auto* u = m_.bannerUnit.get()) u->ResetBannerPosition(p);
}

void TierAdUnits::requestBanner() {
    if (auto* u = m_.bannerUnit.get()) u->RequestBanner_hf();
}

void TierAdUnits::destroyBanner() {
    if (auto* u = m_.bannerUnit.get()) u->DestroyBanner();
}

void TierAdUnits::requestCustomBanner() {
    if (auto* u = m_.customBannerUnit.get()) u->ShowCustomBanner();
}

void TierAdUnits::destroyCustomBanner() {
    if (auto* u = m_.customBannerUnit.get()) u->DestroyCustomBanner();
}

bool TierAdUnits::interstitialLoaded() const {
    const InterstitialAdUnit* u = m_.interstitialUnit.get();
    return u && u->anyLoaded();
}

void TierAdUnits::showInterstitial() {
    if (auto* u = m_.interstitialUnit.get()) u->ShowInterstitial();
}

void TierAdUnits::showRewarded() {
    if (auto* u = m_.rewardedUnit.get()) u->ShowRewardedVideo();
}

void TierAdUnits::showVideo() {
    if (auto* v = m_.videoInterstitial.get()) v->ShowAd();
}

}  // namespace carsim
