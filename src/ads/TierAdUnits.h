// The ad units the ads manager works through: the four three-tier units,
// the video-ad initializer and the video placement on the manager's own
// object, through the manager's references to them. A component that is gone
// (destroyed on its own) serves nothing.
#pragma once

#include <functional>

#include "ads/AdUnits.h"

namespace carsim {

class AdsManager;

class TierAdUnits final : public AdUnits {
public:
    // Serves through the manager's references to its components.
    explicit TierAdUnits(const AdsManager& manager) : m_(manager) {}

    void configure(const AdUnitConfig& config) override;
    bool startSdk() override;
    bool videoReady() const override;

    void setBannerPosition(BannerPosition p) override;
    void resetBannerPosition(BannerPosition p) override;
    void requestBanner() override;
    void destroyBanner() override;
    void requestCustomBanner() override;
    void destroyCustomBanner() override;

    bool interstitialLoaded() const override;
    void showInterstitial() override;
    void showRewarded() override;
    void showVideo() override;

private:
    const AdsManager& m_;
    std::function<void()> sdkStarted_;  // made on first use, then handed to every start-up
};

}  // namespace carsim
