#include "missions/CashCollect_Trigger.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(CashCollect_Trigger)

void CashCollect_Trigger::declare(engine::Class<CashCollect_Trigger>&) {}

void CashCollect_Trigger::Start() {
    if (engine().prefs().GetInt(keys::objectKey(gameObject()->name)) == 1) gameObject()->SetActive(false);
}

void CashCollect_Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    auto& prefs = engine().prefs();
    // Without a gameplay controller (a scene that has none) the pick-up still
    // pays and is remembered; only the sound, effect and display are skipped.
    auto* gh = Gameplay_Handler::instance.get();
    if (gh) {
        if (auto* sfx = gh->itemSoundEffect.get()) sfx->PlayOneShot(gh->CashCollected);
        if (auto* anim = gh->CashCollected_Anim.get()) anim->SetActive(true);
    }
    addToTotal(engine(), keys::TotalCash, 100);
    if (gh) gh->UpdateGameplayUI();
    prefs.SetInt(keys::objectKey(gameObject()->name), 1);
    gameObject()->SetActive(false);
}

}  // namespace carsim
