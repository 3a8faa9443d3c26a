/*
 * Measures the player's vehicle as it enters and sorts the speed into three outcomes: reward,
 * warning or nothing. The controller supplies the flash, the labels and the result displays, so
 * without one the speed is recorded and nothing else happens.
 */
#include "missions/SpeedCameraTrigger.h"

#include <string>

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(SpeedCameraTrigger)

using namespace steps;

void SpeedCameraTrigger::declare(engine::Class<SpeedCameraTrigger>& c) {
    c.field("Parent", &SpeedCameraTrigger::Parent)
        .required()
        .field("RewardText", &SpeedCameraTrigger::RewardText)
        .field("RequiredSpeedText", &SpeedCameraTrigger::RequiredSpeedText)
        .field("reward", &SpeedCameraTrigger::reward)
        .field("MaxSpeed", &SpeedCameraTrigger::MaxSpeed)
        .field("speed", &SpeedCameraTrigger::speed);
}

// The labels are written once, so later changes to reward or MaxSpeed do not reach them.
void SpeedCameraTrigger::Start() {
    if (auto* t = RewardText.get()) t->text = "Reward: " + std::to_string(reward) + "$";
    if (auto* t = RequiredSpeedText.get()) t->text = std::to_string(MaxSpeed) + " KMPH";
}

namespace {

void flash(Gameplay_Handler& gh) {
    setActive(gh.FlashScreen, true);
    play(gh.FlashAudio);
}

void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.get()) t->text = std::move(text);
}

}  // namespace

void SpeedCameraTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::Engine& e = engine();
    speed = dashboardSpeed(e);
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    // With MaxSpeed 120, a speed of 120 pays and 119 is too slow. The warning needs MaxSpeed above
    // kWarningSpeed; otherwise every speed that reaches kWarningSpeed has already succeeded.
    if (speed >= MaxSpeed) {
        flash(*gh);
        setText(gh->SpeedCamRewardText, "+" + std::to_string(reward));
        gh->SpeedCamSuccess();
        addToTotal(e, keys::TotalCash, reward);
        // Comes after the total is raised, so that a display drawn from it includes the reward.
        gh->UpdateGameplayUI();
        // Only success switches Parent off; after a warning it stays for another try.
        setActive(Parent, false);
    } else if (speed >= kWarningSpeed) {
        flash(*gh);
        setText(gh->SpeedCamCurrentSpeedText, std::to_string(speed) + " KM/h");
        setText(gh->SpeedCamRequiredSpeedText, std::to_string(MaxSpeed) + " KM/h");
        setActive(gh->SpeedCamFailedAnim, true);
    }
}

}  // namespace carsim
