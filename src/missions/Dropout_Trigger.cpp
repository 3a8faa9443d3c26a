/*
 * Runs the end of a taxi ride. Enabling the object arms the payout and shows the HUD distance, the
 * player's entry pays and opens the completion panel, and disabling hides the distance again. The
 * gameplay controller is looked up afresh in each method, and without it no ride is paid.
 */
#include "missions/Dropout_Trigger.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/TaxiMissions_Parent.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"

namespace carsim {

CARSIM_REGISTER(Dropout_Trigger)

using namespace steps;

void Dropout_Trigger::declare(engine::Class<Dropout_Trigger>&) {}

void Dropout_Trigger::OnEnable() {
    // Cleared before the controller check, so the same object can pay again on its next showing.
    paid_ = false;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    if (auto* label = gh->TaxiCheckPointDestination.get()) label->setEnabled(true);
    setActive(gh->TaxiDestination_BG, true);
}

void Dropout_Trigger::OnDisable() {
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    setActive(gh->TaxiDestination_BG, false);
    if (auto* label = gh->TaxiCheckPointDestination.get()) label->setEnabled(false);
}

void Dropout_Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    // One payout per ride, however often the vehicle touches the volume.
    if (!gh || paid_) return;
    // Set before the payout, because the vehicle's second collider reports its own enter.
    paid_ = true;
    engine::Engine& e = engine();
    setCameraMode(e, vehicle::CameraMode::Intro);
    play(gh->FinishPoint);
    setKinematic(gh->CurrentVehicle, true);
    setActive(gh->MobileControls, false);
    setActive(gh->TaxiMissionCompletePanel, true);
    setActive(gh->VictoryEffects, true);
    stop(gh->GameplayMusic);
    // Only the record of the finished mission needs the taxi parent; the cash below is paid
    // without it.
    if (TaxiMissions_Parent* taxis = TaxiMissions_Parent::instance.get())
        e.prefs().SetInt(keys::objectKey(taxis->CurrentActiveMissionName), 1);
    addToTotal(e, keys::TotalCash, kReward);
    gh->UpdateGameplayUI();
    // The speed cameras are back at once; the mission volumes come back with the panel's continue.
    gh->EnableSpeedCameras();
    // Cash and completion are already written by now, so the outcome does not depend on an ad
    // being available.
    if (AdsManager* ads = adsOrLog(e)) ads->_ShowVideoAd();
    StartCoroutine(DelayMusic());
}

engine::Routine Dropout_Trigger::DelayMusic() {
    co_await engine::WaitForSeconds{2};
    // Looked up again because the controller may have gone during the wait.
    if (Gameplay_Handler* gh = Gameplay_Handler::instance.get()) play(gh->MissionComplete);
}

}  // namespace carsim
