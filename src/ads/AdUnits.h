// What the ads manager asks of the ad units behind it.
//
// The manager's operations are what the game calls; this is the seam under
// them. TierAdUnits serves them with the three-tier units, the video-ad
// initializer and placement on the manager's own object.
#pragma once

#include <string>

#include "ads/BannerPosition.h"

namespace carsim {

// Unit ids of one kind of ad, by tier of falling value.
struct TierIds {
    std::string hf, mf, lf;
};

struct AdUnitConfig {
    TierIds banner, customBanner, interstitial, rewarded;
    bool testAds = false;          // request the SDK's published test units instead of the ids
    std::string videoGameIdAndroid, videoGameIdIPhone;  // application ids of the video-ad service
    bool videoTestMode = false;    // start the video service in test mode
};

class AdUnits {
public:
    virtual ~AdUnits() = default;

    // Takes the ids and the mode, and the full-screen ads an earlier scene kept.
    virtual void configure(const AdUnitConfig& config) = 0;
    // Starts the advertising SDK; false when it could not start.
    virtual bool startSdk() = 0;
    // The video-ad service has reported that it started.
    virtual bool videoReady() const = 0;

    // Standard banner (320 × 50 at the anchor of the position flags).
    virtual void setBannerPosition(BannerPosition p) = 0;    // the flag only
    virtual void resetBannerPosition(BannerPosition p) = 0;  // the flag, and moves the banner on screen
    virtual void requestBanner() = 0;                        // shown once loaded
    virtual void destroyBanner() = 0;
    // Custom banner (300 × 250, top-left); a request replaces the one up.
    virtual void requestCustomBanner() = 0;
    virtual void destroyCustomBanner() = 0;

    virtual bool interstitialLoaded() const = 0;
    // Shows the loaded interstitial; with none loaded, starts a load and shows nothing.
    virtual void showInterstitial() = 0;
    // Same for rewarded ads.
    virtual void showRewarded() = 0;
    // Shows the video service's interstitial placement.
    virtual void showVideo() = 0;
};

}  // namespace carsim
