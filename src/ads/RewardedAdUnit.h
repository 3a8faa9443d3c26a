// Rewarded videos in three tiers. Loaded ads wait to be shown; after one is
// closed the unit loads again from the high tier. The reward the SDK reports
// is logged and grants nothing: the screens that offer rewards pay them.
#pragma once

#include <string>

#include "ads/TieredAdUnit.h"

namespace carsim {

class RewardedAdUnit : public TieredAdUnit {
    CARSIM_COMPONENT(RewardedAdUnit, TieredAdUnit)

public:
    static void declare(engine::Class<RewardedAdUnit>& c);
    RewardedAdUnit() : TieredAdUnit(adsdk::AdFormat::Rewarded, adsdk::kTestRewardedUnit) {}
    RewardedAdUnit(const RewardedAdUnit&) = default;

    // The tier holds a loaded rewarded ad that has not been closed.
    bool adisLoaded_hf = false, adisLoaded_mf = false, adisLoaded_lf = false;
    std::string rewardedId_lf, rewardedId_mf, rewardedId_hf;

    // Shows the first loaded tier, high first. With none loaded, starts
    // loading from the high tier (unless a load is on its way) and shows nothing.
    void ShowRewardedVideo() { showFirstLoaded(); }
    void RequestRewardedVideoAd_hf() { request(Tier::hf); }
    void RequestRewardedVideoAd_mf() { request(Tier::mf); }
    void RequestRewardedVideoAd_lf() { request(Tier::lf); }

    // Event handlers, one per tier; `sender` is the ad object that raised the event.
    void HandleRewardedAdLoaded_hf(adsdk::AdId sender) { loaded(Tier::hf, sender); }
    void HandleRewardedAdLoaded_mf(adsdk::AdId sender) { loaded(Tier::mf, sender); }
    void HandleRewardedAdLoaded_lf(adsdk::AdId sender) { loaded(Tier::lf, sender); }
    void HandleRewardedAdFailedToLoad_hf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::hf, sender, e); }
    void HandleRewardedAdFailedToLoad_mf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::mf, sender, e); }
    void HandleRewardedAdFailedToLoad_lf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::lf, sender, e); }
    void HandleRewardedAdClosed_hf(adsdk::AdId sender) { closed(Tier::hf, sender); }
    void HandleRewardedAdClosed_mf(adsdk::AdId sender) { closed(Tier::mf, sender); }
    void HandleRewardedAdClosed_lf(adsdk::AdId sender) { closed(Tier::lf, sender); }
    void HandleUserEarnedReward_hf(adsdk::AdId, const adsdk::Reward& r) { logReward(r); }
    void HandleUserEarnedReward_mf(adsdk::AdId, const adsdk::Reward& r) { logReward(r); }
    void HandleUserEarnedReward_lf(adsdk::AdId, const adsdk::Reward& r) { logReward(r); }

protected:
    std::string& tierId(Tier t) override;
    bool& tierFlag(Tier t) override;
    adsdk::AdId createAd(adsdk::AdSdk& sdk, const std::string& unitId) override;
    adsdk::AdListener handlersOf(Tier t, adsdk::AdId ad) override;

private:
    void logReward(const adsdk::Reward& r);
};

}  // namespace carsim
