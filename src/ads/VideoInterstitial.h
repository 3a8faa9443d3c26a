// The video-ad service's interstitial placement: loaded once the service has
// started, shown by the ads manager's video requests, and loaded again after
// every showing. A placement that fails to load is asked for again after a
// pause that grows while it keeps failing (see RetryBackoff).
#pragma once

#include <string>

#include "ads/RetryBackoff.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

class VideoInterstitial : public engine::Behaviour {
    CARSIM_COMPONENT(VideoInterstitial, engine::Behaviour)

public:
    static void declare(engine::Class<VideoInterstitial>& c);
    VideoInterstitial() = default;
    VideoInterstitial(const VideoInterstitial&) = default;

    std::string _androidAdUnitId = "Interstitial_Android";  // placement id on Android
    std::string _iOsAdUnitId = "Interstitial_iOS";          // on iPhone
    std::string _adUnitId;                                  // the one in use, chosen at wake

    void LoadAd();
    void ShowAd();
    // The service's answers.
    void OnPlacementLoaded(const std::string& placementId);
    void OnLoadFailed(const std::string& placementId, const std::string& error, const std::string& message);
    void OnShowFailed(const std::string& placementId, const std::string& error, const std::string& message);
    void OnShowCompleted(const std::string& placementId);

    bool reloadPending() const { return run_.reloadPending; }

    void Awake() override;

private:
    engine::Routine LoadLater(double seconds);

    // Runtime only: a copy starts without a reload on its way.
    struct Run {
        RetryBackoff backoff;
        bool reloadPending = false;
    };
    engine::Fresh<Run> run_;
};

}  // namespace carsim
