#include "missions/RagdollConverter.h"

#include "garage/PlayerVehicle_Settings.h"

namespace carsim {

CARSIM_REGISTER(RagdollConverter)

void RagdollConverter::declare(engine::Class<RagdollConverter>& c) {
    c.field("Pedestrian", &RagdollConverter::Pedestrian)
        .required()
        .field("Ragdoll", &RagdollConverter::Ragdoll)
        .required()
        .field("col", &RagdollConverter::col);
}

void RagdollConverter::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    PlayerVehicle_Settings* vehicle = PlayerVehicle_Settings::instance.get();
    if (!vehicle) return;
    vehicle->ragDollPrefab = Ragdoll;
    vehicle->Pedestrian = Pedestrian;
    // This volume, however the scene data filled the field: the rag doll lands here.
    vehicle->col = GetComponent<engine::Collider>();
    vehicle->PlayDeath();
}

}  // namespace carsim
