/*
 * Keeps one video placement loaded by asking for it again after each showing and each failure.
 * LoadAd and ShowAd both hand the service a listener that leads back to the On... methods. A
 * failed load waits for the next backoff pause before LoadLater calls LoadAd, while a failed or
 * completed showing reloads at once. Awake must run before either call, as it chooses the
 * placement id they use.
 */
#include "ads/VideoInterstitial.h"

#include <fmt/format.h>

#include "ads/AdEvents.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(VideoInterstitial)

void VideoInterstitial::declare(engine::Class<VideoInterstitial>& c) {
    c.field("_androidAdUnitId", &VideoInterstitial::_androidAdUnitId)
        .field("_iOsAdUnitId", &VideoInterstitial::_iOsAdUnitId)
        .field("_adUnitId", &VideoInterstitial::_adUnitId)
        .op("LoadAd", &VideoInterstitial::LoadAd)
        .op("ShowAd", &VideoInterstitial::ShowAd);
}

void VideoInterstitial::Awake() {
    // Any platform other than iPhone, an editor or desktop included, gets the Android id.
    bool iphone = engine().application().platform == engine::Application::Platform::IPhone;
    _adUnitId = iphone ? _iOsAdUnitId : _androidAdUnitId;
}

namespace {

// Builds a full listener for each call, so loading and showing share the same handlers; deliverTo
// ties each one to the component.
adsdk::VideoListener listenerFor(VideoInterstitial& v) {
    using V = VideoInterstitial;
    using S = const std::string&;
    adsdk::VideoListener l;
    l.onLoaded = deliverTo(v, "OnPlacementLoaded", [](V& u, S id) { u.OnPlacementLoaded(id); });
    l.onLoadFailed = deliverTo(v, "OnLoadFailed", [](V& u, S id, S e, S m) { u.OnLoadFailed(id, e, m); });
    l.onShowFailed = deliverTo(v, "OnShowFailed", [](V& u, S id, S e, S m) { u.OnShowFailed(id, e, m); });
    l.onShowCompleted = deliverTo(v, "OnShowCompleted", [](V& u, S id) { u.OnShowCompleted(id); });
    return l;
}

}  // namespace

void VideoInterstitial::LoadAd() {
    StopAllCoroutines();  // a reload waiting for its pause is this one
    run_.reloadPending = false;
    engine().log().info("Loading Ad: " + _adUnitId);
    adsdk::videoAds(engine()).load(_adUnitId, listenerFor(*this));
}

void VideoInterstitial::ShowAd() {
    engine().log().info("Showing Ad: " + _adUnitId);
    adsdk::videoAds(engine()).show(_adUnitId, listenerFor(*this));
}

// After a successful load, the next failure starts again from the first pause instead of the grown
// one.
void VideoInterstitial::OnPlacementLoaded(const std::string&) { run_.backoff.reset(); }

void VideoInterstitial::OnLoadFailed(const std::string& placementId, const std::string& error,
                                     const std::string& message) {
    double pause = run_.backoff.next();
    engine().log().info(fmt::format("Error loading Ad Unit: {} - {} - {} (loading again in {} s)", placementId, error,
                                    message, pause));
    // Stays set until LoadAd runs, whether the pause ends or someone calls LoadAd sooner.
    run_.reloadPending = true;
    StartCoroutine(LoadLater(pause));
}

engine::Routine VideoInterstitial::LoadLater(double seconds) {
    // Counts real time, so a paused game does not hold up the reload.
    co_await engine::WaitForSecondsRealtime{static_cast<float>(seconds)};
    LoadAd();
}

void VideoInterstitial::OnShowFailed(const std::string& placementId, const std::string& error,
                                     const std::string& message) {
    engine().log().info("Error showing Ad Unit " + placementId + ": " + error + " - " + message);
    LoadAd();
}

// A shown placement is spent: the next video request needs a new one.
void VideoInterstitial::OnShowCompleted(const std::string&) { LoadAd(); }

}  // namespace carsim
