/*
 * Turns the time the player's vehicle spends inside a station trigger into ring progress, and
 * opens the refill offer once the ring is full. Enter and exit count the player's colliders to
 * start and reset the ring, stay grows it, and offerStation swaps the driving controls for the
 * station panel. The ring, sound, panels and vehicle belong to Gameplay_Handler, which is looked
 * up through its instance on each call.
 */
#include "gameplay/Filling_Point.h"

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "core/steps.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

using steps::setActive;
using steps::setKinematic;

CARSIM_REGISTER(Filling_Point)

engine::Ref<Filling_Point> Filling_Point::instance;

void Filling_Point::declare(engine::Class<Filling_Point>& c) { (void)c; }

namespace {

bool isPlayer(const engine::Collider& other) { return other.CompareTag("Player"); }

void showRing(Gameplay_Handler& gameplay, bool on) {
    if (auto* ring = gameplay.FillingImage.get()) ring->setEnabled(on);
}

}  // namespace

void Filling_Point::OnTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other)) return;
    // The count rises even when this returns: with three colliders the test sees 0, 1 and 2, and
    // just the first restarts the ring.
    if (inside_.playerColliders++ > 0) return;
    instance = this;
    Gameplay_Handler* gameplay = Gameplay_Handler::instance.get();
    if (!gameplay) return;
    if (auto* ring = gameplay->FillingImage.get()) {
        ring->setEnabled(true);
        ring->setFillAmount(0);
    }
    if (auto* sound = gameplay->ParkingAudio.get()) sound->Play();
}

void Filling_Point::OnTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    // The first test keeps the count from going below zero; an exit at zero still falls through
    // and resets the ring.
    if (inside_.playerColliders > 0 && --inside_.playerColliders > 0) return;
    Gameplay_Handler* gameplay = Gameplay_Handler::instance.get();
    if (!gameplay) return;
    // Leaving before the ring is full loses the progress.
    if (auto* ring = gameplay->FillingImage.get()) {
        ring->setFillAmount(0);
        ring->setEnabled(false);
    }
    if (auto* sound = gameplay->ParkingAudio.get()) sound->Stop();
}

void Filling_Point::OnTriggerStay(engine::Collider& other) {
    if (!isPlayer(other)) return;
    const double step = engine().time().fixedTime();
    // Several colliders bring several calls per physics step, but fixedTime is the same in each,
    // so the later ones stop here.
    if (step == inside_.lastStepFilled) return;
    inside_.lastStepFilled = step;
    Gameplay_Handler* gameplay = Gameplay_Handler::instance.get();
    if (!gameplay) return;
    engine::Image* ring = gameplay->FillingImage.get();
    if (!ring) return;
    ring->setEnabled(true);
    ring->setFillAmount(ring->fillAmount() + kRingStep);  // the image keeps it within 0..1
    if (ring->fillAmount() >= 1.0f) offerStation();
}

void Filling_Point::offerStation() {
    // Needs a live Gameplay_Handler: OnTriggerStay has checked it just before calling.
    Gameplay_Handler& gameplay = *Gameplay_Handler::instance.get();
    showRing(gameplay, false);
    if (auto* sound = gameplay.ParkingAudio.get()) sound->Stop();

    // Each station serves once per scene load, whether used or declined.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->setEnabled(false);
    // Deactivating its own object does not end this call; the steps below still run.
    gameObject()->SetActive(false);

    // The vehicle stops where it stands while the offer is open.
    setKinematic(gameplay.CurrentVehicle, true);
    setActive(gameplay.MobileControls, false);
    setActive(gameplay.FillingStationPanel, true);

    if (const auto* fuel = gameplay.FuelSlider_MainPanel.get()) {
        for (const auto* mirror : {&gameplay.FillingSlider_StationPanel, &gameplay.FillingSlider_ProcessPanel})
            if (auto* s = mirror->get()) s->setValue(fuel->value());
    }

    // Exactly 300 is enough to pay; 299 brings the advertisement button instead.
    const bool canPay = engine().prefs().GetInt(keys::TotalCash) >= kRefillPrice;
    setActive(gameplay.FillWithCash_Btn, canPay);
    setActive(gameplay.FillWithAd_Btn, !canPay);
    if (auto* info = gameplay.Refilling_Info.get()) info->text = canPay ? "Price: 300$" : "Watch Ad to Refill";
}

}  // namespace carsim
