/*
 * Takes the passenger from waiting through walking to boarding. Awake stores her local pose,
 * GetInCar sends her to the controller's current vehicle, and OnTriggerEnter hands the mission
 * over to its drop-off point. ResetToWaiting undoes the walk so that the same object can serve
 * another ride.
 */
#include "missions/Taxi_Girl.h"

#include "core/steps.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/TaxiMission_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(Taxi_Girl)

namespace {
constexpr const char* kCanWalk = "CanWalk";
}  // namespace

void Taxi_Girl::declare(engine::Class<Taxi_Girl>& c) {
    c.field("animator", &Taxi_Girl::animator)
        .field("Destination", &Taxi_Girl::Destination)
        .field("agent", &Taxi_Girl::agent)
        .op("GetInCar", &Taxi_Girl::GetInCar);
}

void Taxi_Girl::Awake() { keepWaitingPose(); }

void Taxi_Girl::keepWaitingPose() {
    // Only the first call records; a later one would take the place she had walked to as her
    // waiting place.
    if (haveWaitPose_) return;
    waitPosition_ = transform().localPosition();
    waitRotation_ = transform().localRotation();
    haveWaitPose_ = true;
}

void Taxi_Girl::ResetToWaiting() {
    // If she has not woken yet, no pose is stored and she still stands where the scene data put
    // her, so there is nothing to restore.
    if (haveWaitPose_) {
        transform().setLocalPosition(waitPosition_);
        transform().setLocalRotation(waitRotation_);
    }
    // Without this she would set off again from the restored place along her old path.
    if (auto* walker = agent.get()) walker->ResetPath();
    if (auto* anim = animator.get()) anim->SetBool(kCanWalk, false);
    Destination = nullptr;
}

void Taxi_Girl::GetInCar() {
    // Her own walker, whatever the scene data named.
    if (auto* own = GetComponent<navigation::NavMeshAgent>()) agent = own;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    engine::GameObject* vehicle = gh ? gh->CurrentVehicle.get() : nullptr;
    Destination = vehicle;
    if (auto* anim = animator.get()) anim->SetBool(kCanWalk, true);
    if (!vehicle) {
        engine().log().error("Taxi_Girl on '" + gameObject()->path() + "': no player vehicle to walk to");
        return;
    }
    // The target is a position read once, not the vehicle itself, so she would not follow if it
    // moved.
    if (auto* walker = agent.get()) walker->SetDestination(vehicle->transform().position());
}

void Taxi_Girl::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    steps::setActive(gh->MobileControls, true);
    // No longer kinematic, the vehicle answers to physics again and can be driven to the drop-off.
    steps::setKinematic(gh->CurrentVehicle, false);
    if (TaxiMission_Handler* mission = TaxiMission_Handler::instance.get()) {
        steps::setActive(mission->DropoutPoint, true);
        // PickupPoint holds the passenger too, so this switches her own object off and comes last.
        steps::setActive(mission->PickupPoint, false);
    }
}

}  // namespace carsim
