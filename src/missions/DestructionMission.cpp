/*
 * Makes the mission that was enabled last the current one, which the boxes reach through the
 * static instance. RestoreBoxes leaves totalBoxesDestroyed alone; that count is reset separately.
 */
#include "missions/DestructionMission.h"

#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(DestructionMission)

engine::Ref<DestructionMission> DestructionMission::instance;

void DestructionMission::declare(engine::Class<DestructionMission>& c) {
    c.field("MissionStartPosition", &DestructionMission::MissionStartPosition)
        .required()
        .field("DestructionParticles", &DestructionMission::DestructionParticles)
        .field("totalBoxesDestroyed", &DestructionMission::totalBoxesDestroyed)
        .field("DestructionBoxes", &DestructionMission::DestructionBoxes)
        .required();
}

void DestructionMission::OnEnable() {
    instance = this;
    RestoreBoxes();
}

void DestructionMission::RestoreBoxes() {
    for (const auto& ref : DestructionBoxes) {
        engine::GameObject* box = ref.get();
        // An empty entry is skipped, so the remaining boxes still come back.
        if (!box) continue;
        box->SetActive(true);
        // A hit switches off the collider as well as the object, so both must be undone.
        if (auto* c = box->GetComponent<engine::BoxCollider>()) c->setEnabled(true);
    }
}

}  // namespace carsim
