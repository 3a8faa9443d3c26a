// Pays the daily reward being claimed into the store: cash and diamonds are
// added to the totals named by the scene data.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"

namespace carsim {

class CustomRewardMethods : public engine::Behaviour {
    CARSIM_COMPONENT(CustomRewardMethods, engine::Behaviour)

public:
    static void declare(engine::Class<CustomRewardMethods>& c);
    CustomRewardMethods() = default;
    CustomRewardMethods(const CustomRewardMethods&) = default;

    std::string cashRewardID;     // store key that cash rewards are added to ("TotalCash")
    std::string diamondRewardID;  // store key for diamond rewards ("TotalDiamond")

    // Each pays the rewardValue of the day DailyRewards::instance is claiming.
    void GiveCashReward();
    void GiveDiamondReward();
    void GiveSpecialReward() {}  // a special reward pays nothing

    void validate(std::vector<std::string>& problems) const override;

private:
    void pay(const std::string& key, const char* idField);
};

}  // namespace carsim
