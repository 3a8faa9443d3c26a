#include "missions/PickCoins.h"

#include "core/PrefKeys.h"
#include "core/Totals.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(PickCoins)

void PickCoins::declare(engine::Class<PickCoins>& c) {
    c.field("coin", &PickCoins::coin)
        .field("reward", &PickCoins::reward)
        .field("mainObject", &PickCoins::mainObject)
        .field("coinaudio", &PickCoins::coinaudio);
}

void PickCoins::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    addToTotal(engine(), keys::TotalCash, 10);
    if (auto* r = reward.get()) r->SetActive(true);
    if (auto* c = coin.get()) c->SetActive(true);
    if (auto* a = coinaudio.get()) a->Play();
    // Every entry until the removal pays; each schedules its own removal,
    // and the later ones find the coin already gone.
    StartCoroutine(removeAfterPickUp());
}

engine::Routine PickCoins::removeAfterPickUp() {
    co_await engine::WaitForSecondsRealtime{1};
    if (auto* m = mainObject.get()) engine().Destroy(m);
}

}  // namespace carsim
