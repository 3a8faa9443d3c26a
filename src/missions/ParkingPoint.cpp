/*
 * Drives the pick-up from trigger events: entering resets the controller's bar and starts the
 * sound, each stay step adds to the bar, and leaving or being disabled empties it through
 * emptyBar. The progress lives in the bar itself, so without a bar the pick-up never completes. A
 * full bar switches this bay off and ends in the passenger's GetInCar. occupied_ tells OnDisable
 * whether there is still a bar and a sound to clear.
 */
#include "missions/ParkingPoint.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/TaxiMission_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(ParkingPoint)

void ParkingPoint::declare(engine::Class<ParkingPoint>&) {}

namespace {

// The bar, when the scene has a controller with one.
engine::Image* pickUpBar(Gameplay_Handler*& gh) {
    // gh is filled in even when there is no bar, so callers can still reach the sound; a non-null
    // bar means gh is non-null too.
    gh = Gameplay_Handler::instance.get();
    return gh ? gh->ParkingImage.get() : nullptr;
}

}  // namespace

void ParkingPoint::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    occupied_ = true;
    Gameplay_Handler* gh = nullptr;
    if (engine::Image* bar = pickUpBar(gh)) {
        bar->setEnabled(true);
        bar->setFillAmount(0);
    }
    if (gh) steps::play(gh->ParkingAudio);
}

void ParkingPoint::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = nullptr;
    engine::Image* bar = pickUpBar(gh);
    if (!bar) return;
    bar->setEnabled(true);
    bar->setFillAmount(bar->fillAmount() + kFillPerStep);  // the image keeps it within 0..1
    // Starting from 0, step 142 leaves about 0.994 and returns here; step 143 would give 1.001, is
    // held at 1 and goes on.
    if (bar->fillAmount() < 1.0f) return;

    bar->setEnabled(false);
    steps::stop(gh->ParkingAudio);
    // Cleared before the bay switches itself off, so that OnDisable finds nothing left to empty.
    occupied_ = false;
    if (auto* box = GetComponent<engine::BoxCollider>()) box->setEnabled(false);
    gameObject()->SetActive(false);
    steps::setKinematic(gh->CurrentVehicle, true);
    steps::setActive(gh->MobileControls, false);
    TaxiMission_Handler* mission = TaxiMission_Handler::instance.get();
    if (Taxi_Girl* girl = mission ? mission->taxi_girl.get() : nullptr) {
        girl->GetInCar();
    } else {
        engine().log().error("ParkingPoint on '" + gameObject()->path() + "': no taxi mission passenger to call");
    }
}

void ParkingPoint::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    occupied_ = false;
    emptyBar();
}

// Switched off with the car inside, the bay would leave its bar on the HUD
// and its loop playing through the rest of the ride.
void ParkingPoint::OnDisable() {
    if (!occupied_) return;
    occupied_ = false;
    emptyBar();
}

void ParkingPoint::emptyBar() {
    Gameplay_Handler* gh = nullptr;
    if (engine::Image* bar = pickUpBar(gh)) {
        bar->setFillAmount(0);
        bar->setEnabled(false);
    }
    if (gh) steps::stop(gh->ParkingAudio);
}

}  // namespace carsim
