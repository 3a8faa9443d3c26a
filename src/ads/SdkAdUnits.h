// One unit of each kind over the advertising SDK (the high tier's id, or the
// SDK's test unit in test mode) and the video-ad service. A failed load is
// requested again at once; interstitials and rewarded ads are loaded again
// after each close. All handlers run on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "ads/AdUnits.h"
#include "platform/adsdk/ad_sdk.h"

namespace engine {
class Engine;
}

namespace carsim {

class SdkAdUnits final : public AdUnits {
public:
    SdkAdUnits(engine::Engine& e, adsdk::AdSdk& sdk, adsdk::VideoAdService& video, AdUnitConfig config);
    // Takes every banner of these units off the screen and drops their
    // events; a full-screen ad already up stays until the user closes it.
    ~SdkAdUnits() override;
    SdkAdUnits(const SdkAdUnits&) = delete;
    SdkAdUnits& operator=(const SdkAdUnits&) = delete;

    bool startSdk() override;
    void startVideoService() override;
    bool videoReady() const override { return videoReady_; }

    void setBannerPosition(BannerPosition p) override;
    void resetBannerPosition(BannerPosition p) override;
    void requestBanner() override;
    void destroyBanner() override;
    void requestCustomBanner() override;
    void destroyCustomBanner() override;

    bool interstitialLoaded() const override { return interstitialLoaded_; }
    void showInterstitial() override;
    void showRewarded() override;
    void showVideo() override;

    const BannerPositionFlags& positionFlags() const { return flags_; }

private:
    const std::string& unitId(const std::string& id, const std::string& testUnit) const;
    void requestInterstitial();
    void requestRewarded();
    void forget(std::vector<adsdk::AdId>& ids, adsdk::AdId id);

    engine::Engine& engine_;
    adsdk::AdSdk& sdk_;
    adsdk::VideoAdService& video_;
    AdUnitConfig config_;
    BannerPositionFlags flags_;

    adsdk::AdId banner_ = 0;
    bool bannerShowing_ = false;
    std::vector<adsdk::AdId> customBanners_;
    adsdk::AdId interstitial_ = 0;
    bool interstitialLoaded_ = false;
    adsdk::AdId rewarded_ = 0;
    bool rewardedLoaded_ = false;
    bool videoReady_ = false;
    // The video service has no way to drop a listener; its callbacks check
    // that these units still exist.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace carsim
