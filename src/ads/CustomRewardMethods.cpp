/*
 * Pays a claimed day into the store: the cash and diamond operations differ only in the key they
 * hand to pay(), which reads the amount from the calendar's current day button and adds it to that
 * key's total. DailyRewards::ClaimReward picks the operation by the day's reward kind. A payment
 * that cannot be made is logged and changes no total.
 */
#include "ads/CustomRewardMethods.h"

#include "ads/DailyRewardButton.h"
#include "ads/DailyRewards.h"
#include "core/Totals.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(CustomRewardMethods)

void CustomRewardMethods::declare(engine::Class<CustomRewardMethods>& c) {
    c.field("cashRewardID", &CustomRewardMethods::cashRewardID)
        .field("diamondRewardID", &CustomRewardMethods::diamondRewardID)
        .op("GiveCashReward", &CustomRewardMethods::GiveCashReward)
        .op("GiveDiamondReward", &CustomRewardMethods::GiveDiamondReward)
        .op("GiveSpecialReward", &CustomRewardMethods::GiveSpecialReward);
}

void CustomRewardMethods::GiveCashReward() { pay(cashRewardID, "cashRewardID"); }

void CustomRewardMethods::GiveDiamondReward() { pay(diamondRewardID, "diamondRewardID"); }

void CustomRewardMethods::pay(const std::string& key, const char* idField) {
    // The day being claimed: the index moves on only after the payment.
    DailyRewardButton* day = nullptr;
    // No calendar, an index outside the days and a button without the component all leave day
    // null, so the one check below covers them.
    if (DailyRewards* calendar = DailyRewards::instance.get()) day = calendar->dayButton(calendar->nextRewardIndex);
    if (!day) {
        engine().log().error("CustomRewardMethods: no daily reward is being claimed; nothing paid");
        return;
    }
    if (key.empty()) {
        engine().log().error(std::string("CustomRewardMethods: ") + idField + " is empty; the reward is not paid");
        return;
    }
    // The amount goes through as it stands; a negative rewardValue is reported by
    // DailyRewardButton::validate, not here.
    addToTotal(engine(), key, day->rewardValue);
}

void CustomRewardMethods::validate(std::vector<std::string>& problems) const {
    if (cashRewardID.empty()) problems.emplace_back("cashRewardID is empty: cash rewards would not be paid");
    if (diamondRewardID.empty()) problems.emplace_back("diamondRewardID is empty: diamond rewards would not be paid");
}

}  // namespace carsim
