/*
 * Picks the application id for the platform, starts the video-ad service with it and records the
 * answer. Start looks up the placement component before it calls InitializeAds, because the
 * success handler uses that reference to load the first video. Both answers come back through
 * deliverTo, so they are dropped if this component has gone by then.
 */
#include "ads/AdsInitializer.h"

#include "ads/AdEvents.h"
#include "ads/VideoInterstitial.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace carsim {

CARSIM_REGISTER(AdsInitializer)

void AdsInitializer::declare(engine::Class<AdsInitializer>& c) {
    c.field("_androidGameId", &AdsInitializer::_androidGameId)
        .field("_iOSGameId", &AdsInitializer::_iOSGameId)
        .field("_testMode", &AdsInitializer::_testMode)
        .field("canShowVideoAds", &AdsInitializer::canShowVideoAds)
        .field("_gameId", &AdsInitializer::_gameId)
        .field("videoInterstitial", &AdsInitializer::videoInterstitial)
        .op("InitializeAds", &AdsInitializer::InitializeAds);
}

void AdsInitializer::Start() {
    videoInterstitial = GetComponent<VideoInterstitial>();
    InitializeAds();
}

void AdsInitializer::InitializeAds() {
    bool iphone = engine().application().platform == engine::Application::Platform::IPhone;
    // Any platform other than iPhone takes the Android id.
    _gameId = iphone ? _iOSGameId : _androidGameId;
    adsdk::VideoListener l;
    l.onInitialized = deliverTo(*this, "OnInitializationComplete", [](AdsInitializer& a) { a.OnInitializationComplete(); });
    l.onInitializationFailed =
        deliverTo(*this, "OnInitializationFailed", [](AdsInitializer& a, const std::string& error,
                                                       const std::string& message) { a.OnInitializationFailed(error, message); });
    adsdk::videoAds(engine()).initialize(_gameId, _testMode, std::move(l));
}

void AdsInitializer::OnInitializationComplete() {
    engine().log().info("Video ads initialization complete.");
    canShowVideoAds = true;
    // The reference is null when the object carries no VideoInterstitial; canShowVideoAds is still
    // set then, but no video is loaded from here.
    if (VideoInterstitial* v = videoInterstitial.get()) v->LoadAd();
}

void AdsInitializer::OnInitializationFailed(const std::string& error, const std::string& message) {
    // Not retried: video requests stay dropped for the rest of the scene.
    engine().log().info("Video ads initialization failed: " + error + " - " + message);
    canShowVideoAds = false;
}

}  // namespace carsim
