/*
 * Pays one diamond on the player's touch and stores the pick-up as taken under a key built from
 * the object's name. Start reads the same key, so renaming the object in the scene makes it
 * collectable again.
 */
#include "missions/DiamondCollect_Trigger.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(DiamondCollect_Trigger)

void DiamondCollect_Trigger::declare(engine::Class<DiamondCollect_Trigger>&) {}

void DiamondCollect_Trigger::Start() {
    if (engine().prefs().GetInt(keys::objectKey(gameObject()->name)) == 1) gameObject()->SetActive(false);
}

void DiamondCollect_Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    auto& prefs = engine().prefs();
    // As the cash pick-up, except that it is remembered before it pays.
    auto* gh = Gameplay_Handler::instance.get();
    if (gh) {
        if (auto* sfx = gh->itemSoundEffect.get()) sfx->PlayOneShot(gh->DiamondCollected);
        if (auto* anim = gh->DiamondCollected_Anim.get()) anim->SetActive(true);
    }
    prefs.SetInt(keys::objectKey(gameObject()->name), 1);
    addToTotal(engine(), keys::TotalDiamond, 1);
    if (gh) gh->UpdateGameplayUI();
    // An object switched off hears no more reports of this step, so the vehicle's second collider
    // does not pay again.
    gameObject()->SetActive(false);
}

}  // namespace carsim
