// The ad units the ads manager works through: the four three-tier units,
// the video-ad initializer and the video placement on the manager's own
// object. A unit that is gone (destroyed on its own) serves nothing.
#pragma once

#include <functional>

#include "ads/AdUnits.h"
#include "ads/AdsInitializer.h"
#include "ads/BannerAdUnit.h"
#include "ads/CustomBannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/RewardedAdUnit.h"
#include "ads/VideoInterstitial.h"

namespace engine {
class Engine;
}

namespace carsim {

struct AdComponents {
    engine::Ref<InterstitialAdUnit> interstitial;
    engine::Ref<BannerAdUnit> banner;
    engine::Ref<CustomBannerAdUnit> customBanner;
    engine::Ref<RewardedAdUnit> rewarded;
    engine::Ref<AdsInitializer> initializer;
    engine::Ref<VideoInterstitial> video;
};

class TierAdUnits final : public AdUnits {
public:
    TierAdUnits(engine::Engine& e, AdComponents units) : engine_(e), u_(units) {}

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
    engine::Engine& engine_;
    AdComponents u_;
    std::function<void()> sdkStarted_;  // made on first use, then handed to every start-up
};

}  // namespace carsim
