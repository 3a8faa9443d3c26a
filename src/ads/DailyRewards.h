// The daily reward calendar of the main menu: seven days, one claim at a
// time, the next claimable 23 hours after the last. Missed days cost
// nothing: the calendar waits on the next unclaimed day and starts again at
// day 1 after day 7.
//
// The claim time is kept in the store as text in the current culture's
// date-and-time pattern ("Reward_Claim_Datetime"), with the countdown's
// target one day later ("NextReward_Datetime") and the next day's index
// ("Next_Reward_Index"). Stored values that no longer make sense are mended,
// each with a log line: a date that does not parse counts as never claimed;
// a claim date in the future (the clock was set back) is taken as now, so
// the next reward comes at most 23 hours later; an index outside the days
// claims day 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/culture/culture.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class CustomRewardMethods;
class DailyRewardButton;

class DailyRewards : public engine::Behaviour {
    CARSIM_COMPONENT(DailyRewards, engine::Behaviour)

public:
    static void declare(engine::Class<DailyRewards>& c);
    DailyRewards() = default;
    DailyRewards(const DailyRewards&) = default;

    // Set when the calendar becomes active; reads null once its scene is gone.
    static engine::Ref<DailyRewards> instance;

    engine::Ref<engine::GameObject> rewardsCanvas;        // the calendar panel
    engine::Ref<engine::GameObject> remainingTimeObject;  // the countdown group, shown while waiting
    engine::Ref<engine::GameObject> claimButton;          // shown while a reward is claimable
    engine::Sprite* iconCashSprite = nullptr;
    engine::Sprite* iconDiamondSprite = nullptr;
    engine::Sprite* iconSpecialSprite = nullptr;
    engine::Ref<CustomRewardMethods> rewardMethods;
    std::vector<engine::Ref<engine::Button>> rewardsButton;  // day order; each carries a DailyRewardButton
    engine::Ref<engine::Text> Timer;                         // "Next Reward: 23:59:59"
    std::string timecounter;                                 // the last countdown, "23:59:59"
    float nextRewardDelay = 23;      // hours from a claim until the next reward is claimable
    float checkForRewardDelay = 2;   // seconds of game time between availability checks
    int nextRewardIndex = 0;         // index in rewardsButton of the next day to claim
    bool isRewardReady = false;
    float elapsedHours = 0;          // since the last claim, as last computed
    // The countdown's target: the last claim plus one day. Runtime only.
    engine::Fresh<std::optional<culture::LocalTime>> NextRewardTime;

    void OpenDailyRewards();
    void CloseDailyRewards();
    // Claims the day at nextRewardIndex when a reward is claimable; pays
    // nothing otherwise (a second press, or one while the countdown runs).
    void ClaimReward();

    // The DailyRewardButton of day `index`, or null.
    DailyRewardButton* dayButton(int index) const;

    void OnEnable() override;
    void Start() override;
    void Update() override;  // the countdown
    void validate(std::vector<std::string>& problems) const override;

    static constexpr const char* kTimerPrefix = "Next Reward: ";

    // "hh:mm:ss" of a countdown: hours of the day, minutes and seconds,
    // truncated; below zero "00:00:00".
    static std::string countdownText(std::chrono::milliseconds left);

private:
    void Initialize();
    engine::Routine CheckForRewards();
    void CheckOnce();
    void ScheduleTime();
    void UpdateRewardUI();
    void ActivateReward();
    void DeactivateReward();
    void tint(int index, bool ready);

    // The stored claim time, parsed; nullopt when absent or not parsing
    // (logged once per stored text).
    std::optional<culture::LocalTime> claimTime();
    void storeClaim(culture::LocalTime at);
    void checkIndex();

    // What the stored claim text was read as, so a bad one is logged once.
    struct Parsed {
        std::string text;
        std::optional<culture::LocalTime> time;
        bool read = false;
    };
    engine::Fresh<Parsed> claim_;
};

}  // namespace carsim
