/*
 * Fits rewarded videos into the tiered ad logic of TieredAdUnit by supplying the id and flag of
 * each tier, the SDK call that creates the ad, and a full set of event handlers. The loaded,
 * failed and closed handlers pass the tier and the sending ad back to the base class, which runs
 * the loading sequence. The earned-reward handler only logs.
 */
#include "ads/RewardedAdUnit.h"

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(RewardedAdUnit)

void RewardedAdUnit::declare(engine::Class<RewardedAdUnit>& c) {
    c.field("adisLoaded_hf", &RewardedAdUnit::adisLoaded_hf)
        .field("adisLoaded_mf", &RewardedAdUnit::adisLoaded_mf)
        .field("adisLoaded_lf", &RewardedAdUnit::adisLoaded_lf)
        .field("rewardedId_lf", &RewardedAdUnit::rewardedId_lf)
        .field("rewardedId_mf", &RewardedAdUnit::rewardedId_mf)
        .field("rewardedId_hf", &RewardedAdUnit::rewardedId_hf)
        .field("TestAds", &RewardedAdUnit::TestAds)
        .op("ShowRewardedVideo", &RewardedAdUnit::ShowRewardedVideo)
        .op("RequestRewardedVideoAd_hf", &RewardedAdUnit::RequestRewardedVideoAd_hf)
        .op("RequestRewardedVideoAd_mf", &RewardedAdUnit::RequestRewardedVideoAd_mf)
        .op("RequestRewardedVideoAd_lf", &RewardedAdUnit::RequestRewardedVideoAd_lf);
}

std::string& RewardedAdUnit::tierId(Tier t) {
    return t == Tier::hf ? rewardedId_hf : t == Tier::mf ? rewardedId_mf : rewardedId_lf;
}

// Gives the base class direct access to the tier's flag; writing through the reference changes the
// field that declare() registers.
bool& RewardedAdUnit::tierFlag(Tier t) {
    return t == Tier::hf ? adisLoaded_hf : t == Tier::mf ? adisLoaded_mf : adisLoaded_lf;
}

adsdk::AdId RewardedAdUnit::createAd(adsdk::AdSdk& sdk, const std::string& unitId) { return sdk.createRewarded(unitId); }

adsdk::AdListener RewardedAdUnit::handlersOf(Tier t, adsdk::AdId ad) {
    using U = RewardedAdUnit;
    // Each handler table is paired with a table of names, and the tier's number indexes them all.
    // A new or moved tier must change the same position in all eight, or an event would reach
    // another tier's handler or carry the wrong name. The entries of one table must also share a
    // signature, since std::array deduces a single element type from them.
    static constexpr std::array loadedBy{&U::HandleRewardedAdLoaded_hf, &U::HandleRewardedAdLoaded_mf,
                                         &U::HandleRewardedAdLoaded_lf};
    static constexpr std::array failedBy{&U::HandleRewardedAdFailedToLoad_hf, &U::HandleRewardedAdFailedToLoad_mf,
                                         &U::HandleRewardedAdFailedToLoad_lf};
    static constexpr std::array closedBy{&U::HandleRewardedAdClosed_hf, &U::HandleRewardedAdClosed_mf,
                                         &U::HandleRewardedAdClosed_lf};
    static constexpr std::array earnedBy{&U::HandleUserEarnedReward_hf, &U::HandleUserEarnedReward_mf,
                                         &U::HandleUserEarnedReward_lf};
    static constexpr std::array loadedNames{"HandleRewardedAdLoaded_hf", "HandleRewardedAdLoaded_mf",
                                            "HandleRewardedAdLoaded_lf"};
    static constexpr std::array failedNames{"HandleRewardedAdFailedToLoad_hf", "HandleRewardedAdFailedToLoad_mf",
                                            "HandleRewardedAdFailedToLoad_lf"};
    static constexpr std::array closedNames{"HandleRewardedAdClosed_hf", "HandleRewardedAdClosed_mf",
                                            "HandleRewardedAdClosed_lf"};
    static constexpr std::array earnedNames{"HandleUserEarnedReward_hf", "HandleUserEarnedReward_mf",
                                            "HandleUserEarnedReward_lf"};
    size_t i = static_cast<size_t>(t);
    // Starts from an empty listener instead of the base class's, unlike InterstitialAdUnit, so
    // just the four events assigned here are handled. A handler added to the base listener would
    // not reach rewarded ads unless it is assigned here too.
    adsdk::AdListener l;
    l.onLoaded = handler(loadedBy[i], loadedNames[i], ad);
    l.onFailedToLoad = handler(failedBy[i], failedNames[i], ad);
    l.onClosed = handler(closedBy[i], closedNames[i], ad);
    l.onEarnedReward = handler(earnedBy[i], earnedNames[i], ad);
    return l;
}

// Shared by the three tiers, so the line does not tell which one paid out. An amount of 10 and
// type "coins" ends the message with "for 10 coins".
void RewardedAdUnit::logReward(const adsdk::Reward& r) {
    engine().log().info(fmt::format("HandleRewardedAdRewarded event received for {} {}", r.amount, r.type));
}

}  // namespace carsim
