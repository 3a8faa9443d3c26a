// The one object every screen asks for advertisements, through
// AdsManager::instance. Requests are fire-and-forget: no operation returns
// anything, waits for an ad or reports whether one was shown, so every caller
// goes on in the same step and is correct whether or not an ad ever shows.
//
// One manager per scene that requests ads; it must come before the scene's
// loading screen in the scene data, whose wake-up already calls it. Its
// object carries the four ad units, the video-ad initializer and the video
// placement; any the scene data leaves out is added when the manager wakes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/ANRHandler.h"
#include "ads/AdUnits.h"
#include "ads/AdsInitializer.h"
#include "ads/BannerAdUnit.h"
#include "ads/BannerPosition.h"
#include "ads/CustomBannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/RewardedAdUnit.h"
#include "ads/VideoInterstitial.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace carsim {

enum class AdsType { TestAds = 0, LiveAds = 1 };

class AdsManager : public engine::Behaviour {
    CARSIM_COMPONENT(AdsManager, engine::Behaviour)

public:
    static void declare(engine::Class<AdsManager>& c);
    AdsManager() = default;
    AdsManager(const AdsManager&) = default;

    // Set when a manager wakes, never cleared: the manager woken last. Reads
    // null once that manager's scene is gone.
    static engine::Ref<AdsManager> instance;

    // False only when the advertising SDK failed to start (decided when the
    // manager starts, never back to true). While false every request except
    // _ShowVideoAd and _ResetBannerPosition is dropped.
    bool adsLoaded = true;
    AdsType adsType = AdsType::TestAds;            // test mode: every unit requests the SDK's test units
    BannerPosition bannerPosition = BannerPosition::TopCenter;  // where the standard banner starts
    // The components on the own object, found (or added) at wake.
    engine::Ref<InterstitialAdUnit> interstitialUnit;
    engine::Ref<BannerAdUnit> bannerUnit;
    engine::Ref<CustomBannerAdUnit> customBannerUnit;
    engine::Ref<RewardedAdUnit> rewardedUnit;
    engine::Ref<AdsInitializer> adsInitializer;
    engine::Ref<VideoInterstitial> videoInterstitial;
    std::string VideoAdsID;                        // live application id of the video-ad service
    // The video service's test application ids, used instead in test mode.
    std::string TestVideoAdsID_Android = "5012345";
    std::string TestVideoAdsID_iOS = "5012344";
    std::string InterstitialID_LF, InterstitialID_MF, InterstitialID_HF;
    std::string BannerID_LF, BannerID_MF, BannerID_HF;
    std::string CustomBannerID_LF, CustomBannerID_MF, CustomBannerID_HF;
    std::string RewardedID_LF, RewardedID_MF, RewardedID_HF;
    // The ad-loading panel; the first text label on it or below it carries the message.
    engine::Ref<engine::GameObject> adLoadingBG;

    // The requests.
    void _ShowBannerAd();           // replaces the standard banner by a new one
    void _DestroyBannerAd();        // the custom banner stays
    void _ShowCustomBanner();       // replaces the custom banner by a new one
    void _DestroyCustomBannerAd();  // the standard banner stays
    // With an interstitial loaded: the ad-loading panel for 2 s of real time,
    // then the ad. With none: starts loading one and shows nothing now.
    void _ShowInterstitialAd();
    // Once the video service has started: the panel for 2 s of real time, then its placement.
    void _ShowVideoAd();
    void _ShowRewardedAd();
    // Moves the standard banner on screen at once and sets the position flag
    // for later banners. A value outside the six does nothing.
    void _ResetBannerPosition(BannerPosition bannerPosition);
    // Sets the position flag of `bannerPosition`.
    void SetBannerPosition();

    bool canShowVideoAds() const { return units_.p && units_.p->videoReady(); }
    // The units behind the requests. Replace them before the object first
    // wakes; otherwise the components on the own object serve them.
    void useUnits(std::unique_ptr<AdUnits> units) { units_.p = std::move(units); }
    AdUnits* units() const { return units_.p.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static constexpr const char* kLoadingText = "Ad is loading. Please Wait...";
    static constexpr const char* kWaitText = "Please Wait...";
    static constexpr float kPanelLeadSeconds = 2.0f;  // real time between the panel and the ad

private:
    bool admit(const char* op, bool open);
    void showLoadingPanel();
    engine::Routine InterstitialAd();
    engine::Routine VideoAd();

    // Units are the manager's own: a copy of the manager starts without any.
    struct Units {
        std::unique_ptr<AdUnits> p;
        Units() = default;
        Units(const Units&) {}
    };
    Units units_;
    // Made when the manager wakes and asked once it has started, whatever the
    // SDK did: it starts the watchdog for the build's store account.
    engine::Fresh<std::optional<ANRHandler>> anrHandler_;
};

}  // namespace carsim

CARSIM_ENUM(carsim::AdsType, "TestAds", "LiveAds")
