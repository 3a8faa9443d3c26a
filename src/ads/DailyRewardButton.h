// One day button of the daily reward calendar: the day's reward kind and
// amount, and the labels and icon that show them.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class DailyRewardButton : public engine::Behaviour {
    CARSIM_COMPONENT(DailyRewardButton, engine::Behaviour)

public:
    enum class _Reward { Cash = 0, Diamond = 1, Special = 2 };
    enum class RewardDay { Day1 = 0, Day2, Day3, Day4, Day5, Day6, Day7 };

    static void declare(engine::Class<DailyRewardButton>& c);
    DailyRewardButton() = default;
    DailyRewardButton(const DailyRewardButton&) = default;

    _Reward _reward = _Reward::Cash;
    RewardDay rewardDay = RewardDay::Day1;
    int rewardValue = 0;  // cash or diamonds paid; a special reward pays nothing
    engine::Ref<engine::Image> rewardIcon;
    engine::Ref<engine::Text> rewardText;  // "Cash: 100"
    engine::Ref<engine::Text> dayText;     // "Day 1"

    // Labels the button and shows the kind's icon of the calendar.
    void UpdateButtonUI();
    // The day buttons are labels: claiming goes through the claim button.
    void CollectReward() {}

    void Start() override { UpdateButtonUI(); }
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace carsim

CARSIM_ENUM(carsim::DailyRewardButton::_Reward, "Cash", "Diamond", "Special")
CARSIM_ENUM(carsim::DailyRewardButton::RewardDay, "Day1", "Day2", "Day3", "Day4", "Day5", "Day6", "Day7")
