/*
 * Runs banners, full-screen ads and videos straight over the SDK, with one ad object at a time for
 * the banner, the interstitial and the rewarded ad, and a list for custom banners. A request
 * creates an object, stores its id, attaches a listener that captured that id, and only then loads
 * it. Handlers of the single-object kinds compare the captured id with the stored one, so a late
 * event from a replaced object changes no state. An id of 0 means that nothing is held.
 */
#include "ads/SdkAdUnits.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace carsim {

using adsdk::AdId;

SdkAdUnits::SdkAdUnits(engine::Engine& e, adsdk::AdSdk& sdk, adsdk::VideoAdService& video, AdUnitConfig config)
    : engine_(e), sdk_(sdk), video_(video), config_(std::move(config)) {}

SdkAdUnits::~SdkAdUnits() {
    *alive_ = false;
    destroyBanner();
    destroyCustomBanner();
    if (interstitial_) sdk_.destroy(interstitial_);
    if (rewarded_) sdk_.destroy(rewarded_);
}

// Returns a reference to one of its own arguments, so use the result within the calling
// expression; a test unit passed as a temporary string is gone after it.
const std::string& SdkAdUnits::unitId(const std::string& id, const std::string& testUnit) const {
    return config_.testAds ? testUnit : id;
}

// An id that is not in the list leaves it unchanged.
void SdkAdUnits::forget(std::vector<AdId>& ids, AdId id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

bool SdkAdUnits::startSdk() {
    // Whatever initialize throws becomes a false result. True says only that the call returned,
    // since the completion callback is empty.
    try {
        sdk_.initialize([] {});
        return true;
    } catch (...) {
        return false;
    }
}

void SdkAdUnits::startVideoService() {
    // Expires together with alive_, which this object alone owns, so a late callback returns
    // before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    adsdk::VideoListener l;
    l.onInitialized = [this, alive] {
        if (alive.expired()) return;
        engine_.log().info("Video ads initialization complete.");
        videoReady_ = true;
    };
    l.onInitializationFailed = [this, alive](const std::string& error, const std::string& message) {
        if (alive.expired()) return;
        engine_.log().info("Video ads initialization failed: " + error + " - " + message);
        videoReady_ = false;
    };
    video_.initialize(config_.videoGameId, config_.videoTestMode, std::move(l));
}

// ---------------------------------------------------------------------------
// Standard banner

void SdkAdUnits::setBannerPosition(BannerPosition p) { flags_.set(p); }

void SdkAdUnits::resetBannerPosition(BannerPosition p) {
    // A false result from set ends the call here. Otherwise a banner on screen moves at once, and
    // a later request reads the flags when it creates its banner.
    if (!flags_.set(p)) return;
    if (banner_ && bannerShowing_) sdk_.setPosition(banner_, anchorOf(p));
}

void SdkAdUnits::requestBanner() {
    if (banner_) sdk_.destroy(banner_);
    bannerShowing_ = false;
    AdId id = sdk_.createBanner(unitId(config_.banner.hf, adsdk::kTestBannerUnit), adsdk::kStandardBanner,
                                flags_.anchor());
    banner_ = id;
    adsdk::AdListener l;
    l.onLoaded = [this, id] {
        if (banner_ != id) return;
        bannerShowing_ = true;
        sdk_.show(id);
    };
    l.onFailedToLoad = [this, id](const adsdk::LoadError&) {
        // The failed object is still in banner_, so requestBanner destroys it before making the
        // next one.
        if (banner_ == id) requestBanner();
    };
    sdk_.setListener(id, std::move(l));
    sdk_.load(id);
}

void SdkAdUnits::destroyBanner() {
    if (!banner_) return;
    sdk_.destroy(banner_);
    banner_ = 0;
    bannerShowing_ = false;
}

// ---------------------------------------------------------------------------
// Custom banner

void SdkAdUnits::requestCustomBanner() {
    AdId id = sdk_.createBanner(unitId(config_.customBanner.hf, adsdk::kTestBannerUnit), adsdk::kMediumRectangle,
                                adsdk::AdPosition::TopLeft);
    customBanners_.push_back(id);
    adsdk::AdListener l;
    l.onLoaded = [this, id] { sdk_.show(id); };
    l.onFailedToLoad = [this, id](const adsdk::LoadError&) {
        sdk_.destroy(id);
        // The id must leave the list with its object, or destroyCustomBanner would destroy it a
        // second time.
        forget(customBanners_, id);
        requestCustomBanner();
    };
    sdk_.setListener(id, std::move(l));
    sdk_.load(id);
}

void SdkAdUnits::destroyCustomBanner() {
    // Walks a local list, so customBanners_ is already empty while the SDK destroys the objects.
    auto ids = std::move(customBanners_);
    customBanners_.clear();
    for (AdId id : ids) sdk_.destroy(id);
}

// ---------------------------------------------------------------------------
// Interstitial and rewarded

void SdkAdUnits::showInterstitial() {
    // With nothing held, this call only starts a load; the ad appears on a later call, once
    // onLoaded has set the flag.
    if (interstitialLoaded_) sdk_.show(interstitial_);
    else if (!interstitial_) requestInterstitial();
    // else: a load is already on its way.
}

void SdkAdUnits::requestInterstitial() {
    if (interstitial_) sdk_.destroy(interstitial_);
    interstitialLoaded_ = false;
    AdId id = sdk_.createInterstitial(unitId(config_.interstitial.hf, adsdk::kTestInterstitialUnit));
    interstitial_ = id;
    adsdk::AdListener l;
    l.onLoaded = [this, id] {
        if (interstitial_ == id) interstitialLoaded_ = true;
    };
    l.onFailedToLoad = [this, id](const adsdk::LoadError&) {
        if (interstitial_ == id) requestInterstitial();
    };
    l.onClosed = [this, id] {
        if (interstitial_ != id) return;
        sdk_.destroy(id);
        // Zeroed before the new request, which would otherwise destroy the same object again. If
        // ad 7 closes, 7 is destroyed here, the id becomes 0, and the request stores the next ad's
        // id.
        interstitial_ = 0;
        interstitialLoaded_ = false;
        requestInterstitial();  // ready for the next request
    };
    sdk_.setListener(id, std::move(l));
    sdk_.load(id);
}

void SdkAdUnits::showRewarded() {
    // Same three cases as the interstitial: show a loaded ad, start a load when nothing is held,
    // or do nothing while one is loading.
    if (rewardedLoaded_) sdk_.show(rewarded_);
    else if (!rewarded_) requestRewarded();
}

void SdkAdUnits::requestRewarded() {
    if (rewarded_) sdk_.destroy(rewarded_);
    rewardedLoaded_ = false;
    AdId id = sdk_.createRewarded(unitId(config_.rewarded.hf, adsdk::kTestRewardedUnit));
    rewarded_ = id;
    adsdk::AdListener l;
    l.onLoaded = [this, id] {
        if (rewarded_ == id) rewardedLoaded_ = true;
    };
    l.onFailedToLoad = [this, id](const adsdk::LoadError&) {
        if (rewarded_ == id) requestRewarded();
    };
    l.onEarnedReward = [this](const adsdk::Reward& r) {
        // Nothing is granted: the screens that offer rewards pay them themselves.
        engine_.log().info(fmt::format("HandleRewardedAdRewarded event received for {} {}", r.amount, r.type));
    };
    l.onClosed = [this, id] {
        if (rewarded_ != id) return;
        sdk_.destroy(id);
        rewarded_ = 0;
        rewardedLoaded_ = false;
        requestRewarded();
    };
    sdk_.setListener(id, std::move(l));
    sdk_.load(id);
}

void SdkAdUnits::showVideo() {
    engine_.log().info("Showing Ad: " + config_.videoPlacement);
    std::weak_ptr<bool> alive = alive_;
    adsdk::VideoListener l;
    l.onShowFailed = [this, alive](const std::string& id, const std::string& error, const std::string& message) {
        if (!alive.expired()) engine_.log().info("Error showing Ad Unit " + id + ": " + error + " - " + message);
    };
    video_.show(config_.videoPlacement, std::move(l));
}

}  // namespace carsim
