/*
 * Fills a day button's labels and icon from its own reward data and the sprites held by the shared
 * DailyRewards calendar. Start runs this once; DailyRewards later recolours the same widgets and
 * reads the reward kind and amount from here when the day is claimed.
 */
#include "ads/DailyRewardButton.h"

#include <string>

#include "ads/DailyRewards.h"

namespace carsim {

CARSIM_REGISTER(DailyRewardButton)

void DailyRewardButton::declare(engine::Class<DailyRewardButton>& c) {
    c.field("_reward", &DailyRewardButton::_reward)
        .field("rewardDay", &DailyRewardButton::rewardDay)
        .field("rewardValue", &DailyRewardButton::rewardValue)
        .field("rewardIcon", &DailyRewardButton::rewardIcon)
        .field("rewardText", &DailyRewardButton::rewardText)
        .field("dayText", &DailyRewardButton::dayText)
        .op("UpdateButtonUI", &DailyRewardButton::UpdateButtonUI)
        .op("CollectReward", &DailyRewardButton::CollectReward);
}

void DailyRewardButton::UpdateButtonUI() {
    // rewardDay counts from 0, so Day1 (0) reads "Day 1" and Day7 (6) reads "Day 7".
    if (auto* t = dayText.get()) t->text = "Day " + std::to_string(static_cast<int>(rewardDay) + 1);
    DailyRewards* calendar = DailyRewards::instance.get();
    engine::Sprite* icon = nullptr;
    const char* kind = "Cash: ";
    switch (_reward) {
    case _Reward::Cash: icon = calendar ? calendar->iconCashSprite : nullptr; break;
    case _Reward::Diamond:
        kind = "Diamond: ";
        icon = calendar ? calendar->iconDiamondSprite : nullptr;
        break;
    case _Reward::Special:
        kind = "Special: ";
        icon = calendar ? calendar->iconSpecialSprite : nullptr;
        break;
    }
    if (auto* t = rewardText.get()) t->text = kind + std::to_string(rewardValue);
    // Without a calendar the icon keeps the sprite it has, while the labels are still written.
    // With one, a kind whose sprite is not set clears the icon.
    if (auto* i = rewardIcon.get(); i && calendar) i->sprite = icon;
}

void DailyRewardButton::validate(std::vector<std::string>& problems) const {
    if (rewardValue < 0) problems.emplace_back("rewardValue " + std::to_string(rewardValue) + " is negative: a reward pays, never charges");
}

}  // namespace carsim
