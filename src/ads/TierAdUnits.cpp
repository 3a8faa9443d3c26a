#include "ads/TierAdUnits.h"

#include <exception>

#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"

namespace carsim {

void TierAdUnits::configure(const AdUnitConfig& c) {
    if (auto* u = u_.interstitial.get()) {
        u->interstitialId_lf = c.interstitial.lf;
        u->interstitialId_mf = c.interstitial.mf;
        u->interstitialId_hf = c.interstitial.hf;
        u->TestAds = c.testAds;
    }
    if (auto* u = u_.banner.get()) {
        u->bannerId_lf = c.banner.lf;
        u->bannerId_mf = c.banner.mf;
        u->bannerId_hf = c.banner.hf;
        u->TestAds = c.testAds;
    }
    if (auto* u = u_.customBanner.get()) {
        u->customBannerId_lf = c.customBanner.lf;
        u->customBannerId_mf = c.customBanner.mf;
        u->customBannerId_hf = c.customBanner.hf;
        u->TestAds = c.testAds;
    }
    if (auto* u = u_.rewarded.get()) {
        u->rewardedId_lf = c.rewarded.lf;
        u->rewardedId_mf = c.rewarded.mf;
        u->rewardedId_hf = c.rewarded.hf;
        u->TestAds = c.testAds;
    }
    if (auto* i = u_.initializer.get()) {
        i->_androidGameId = c.videoGameIdAndroid;
        i->_iOSGameId = c.videoGameIdIPhone;
        if (c.videoTestMode) i->_testMode = true;
    }
    // Only now do the ids say which kept ads are theirs.
    if (auto* u = u_.interstitial.get()) u->TakeKeptAds();
    if (auto* u = u_.rewarded.get()) u->TakeKeptAds();
}

bool TierAdUnits::startSdk() {
    if (!sdkStarted_) sdkStarted_ = [] {};
    try {
        adsdk::adSdk(engine_).initialize(sdkStarted_);
        return true;
    } catch (const std::exception& e) {
        engine_.log().error(std::string("The advertising SDK did not start: ") + e.what() +
                            "; banners, interstitials and rewarded ads stay off");
    } catch (...) {
        engine_.log().error("The advertising SDK did not start; banners, interstitials and rewarded ads stay off");
    }
    return false;
}

bool TierAdUnits::videoReady() const {
    const AdsInitializer* i = u_.initializer.get();
    return i && i->canShowVideoAds;
}

void TierAdUnits::setBannerPosition(BannerPosition p) {
    if (auto* u = u_.banner.get()) u->SetPositionFlag(p);
}

void TierAdUnits::resetBannerPosition(BannerPosition p) {
    if (auto* u = u_.banner.get()) u->ResetBannerPosition(p);
}

void TierAdUnits::requestBanner() {
    if (auto* u = u_.banner.get()) u->RequestBanner_hf();
}

void TierAdUnits::destroyBanner() {
    if (auto* u = u_.banner.get()) u->DestroyBanner();
}

void TierAdUnits::requestCustomBanner() {
    if (auto* u = u_.customBanner.get()) u->ShowCustomBanner();
}

void TierAdUnits::destroyCustomBanner() {
    if (auto* u = u_.customBanner.get()) u->DestroyCustomBanner();
}

bool TierAdUnits::interstitialLoaded() const {
    const InterstitialAdUnit* u = u_.interstitial.get();
    return u && u->anyLoaded();
}

void TierAdUnits::showInterstitial() {
    if (auto* u = u_.interstitial.get()) u->ShowInterstitial();
}

void TierAdUnits::showRewarded() {
    if (auto* u = u_.rewarded.get()) u->ShowRewardedVideo();
}

void TierAdUnits::showVideo() {
    if (auto* v = u_.video.get()) v->ShowAd();
}

}  // namespace carsim
