// Starts the video-ad service when its scene starts; `canShowVideoAds`
// gates the ads manager's video requests.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"

namespace carsim {

class VideoInterstitial;

class AdsInitializer : public engine::Behaviour {
    CARSIM_COMPONENT(AdsInitializer, engine::Behaviour)

public:
    static void declare(engine::Class<AdsInitializer>& c);
    AdsInitializer() = default;
    AdsInitializer(const AdsInitializer&) = default;

    std::string _androidGameId;     // application id of the video-ad service on Android
    std::string _iOSGameId;         // on iPhone
    bool _testMode = false;         // start the service in test mode
    bool canShowVideoAds = false;   // the service has reported that it started
    std::string _gameId;            // the id actually used
    engine::Ref<VideoInterstitial> videoInterstitial;  // found on the own object at start

    void InitializeAds();
    // The service's answers.
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& error, const std::string& message);

    void Start() override;
};

}  // namespace carsim
