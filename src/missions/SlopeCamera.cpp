/*
 * Swaps two cameras as the vehicle crosses tagged volumes. Entering looks up the pair from the
 * current driving camera and stores it; leaving works from the stored pair, so it restores the
 * same cameras that were switched even if the driving camera has changed since.
 */
#include "missions/SlopeCamera.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

CARSIM_REGISTER(SlopeCamera)

void SlopeCamera::declare(engine::Class<SlopeCamera>& c) {
    c.field("slope", &SlopeCamera::slope)
        .field("previousCamera", &SlopeCamera::previousCamera)
        .field("newCamera", &SlopeCamera::newCamera);
}

void SlopeCamera::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("SlopeEnter")) return;
    engine::Engine& e = engine();
    vehicle::DrivingCamera* driving = e.service<vehicle::VehiclePackage>().camera();
    engine::GameObject* rig = driving ? driving->gameObject() : nullptr;
    // The camera on the rig itself comes first, switched off or not, so a
    // second collider of the vehicle entering finds the same pair again.
    engine::Camera* previous = rig ? rig->GetComponentInChildren<engine::Camera>(true) : nullptr;
    engine::GameObject* owner = previous ? previous->gameObject() : nullptr;
    engine::Camera* next =
        owner && !owner->children().empty() ? owner->children().front()->GetComponent<engine::Camera>() : nullptr;
    // Both cameras must be found before anything changes, so a failed lookup leaves the view and
    // the stored pair as they were.
    if (!previous || !next) {
        e.log().warning("SlopeCamera: the driving camera has no slope camera on its first child; the view stays");
        return;
    }
    previousCamera = previous;
    newCamera = next;
    // The new camera goes on before the old one goes off, so there is no point between the two
    // calls with both disabled.
    next->setEnabled(true);
    previous->setEnabled(false);
    slope = true;
}

void SlopeCamera::OnTriggerExit(engine::Collider& other) {
    // The flag holds off exits that come before the first hand-over; later exits pass it and set
    // the same states again.
    if (!other.CompareTag("SlopeExit") || !slope) return;
    if (auto* p = previousCamera.get()) p->setEnabled(true);
    if (auto* n = newCamera.get()) n->setEnabled(false);
}

}  // namespace carsim
