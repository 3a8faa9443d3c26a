/*
 * Enabling a course makes it the current one, gives the stunts scene a vehicle if it has none, and
 * puts the checkpoints back to their starting state. The restore is also registered as an
 * operation, so a run can be reset without switching the course off and on.
 */
#include "missions/ParkourMission.h"

#include <string>

#include "core/steps.h"
#include "missions/StuntsManager_New.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(ParkourMission)

engine::Ref<ParkourMission> ParkourMission::instance;

void ParkourMission::declare(engine::Class<ParkourMission>& c) {
    c.field("MissionStartPosition", &ParkourMission::MissionStartPosition)
        .required()
        .field("CheckPoints", &ParkourMission::CheckPoints)
        .field("CurrentCheckpoint", &ParkourMission::CurrentCheckpoint)
        .op("RestoreCheckPoints", &ParkourMission::RestoreCheckPoints);
}

void ParkourMission::OnEnable() {
    instance = this;
    CurrentCheckpoint = 0;
    // One vehicle per stunts scene, however often the course comes on.
    if (auto* stunts = StuntsManager_New::instance.get(); stunts && !stunts->CurrentVehicle.get()) createVehicle();
    RestoreCheckPoints();
}

void ParkourMission::RestoreCheckPoints() {
    for (const auto& ref : CheckPoints) {
        engine::GameObject* cp = ref.get();
        // An entry whose object is gone is skipped, and the rest are still restored.
        if (!cp) continue;
        cp->SetActive(true);
        // Object and collider are switched separately, so a hidden checkpoint and one that only
        // lost its collider both come back.
        if (auto* box = cp->GetComponent<engine::BoxCollider>()) box->setEnabled(true);
    }
    CurrentCheckpoint = 0;
}

// Needs a live stunts controller: the instance is dereferenced unchecked here, and OnEnable has
// tested it before calling.
void ParkourMission::createVehicle() {
    engine::Engine& e = engine();
    StuntsManager_New& stunts = *StuntsManager_New::instance;
    engine::GameObject* start = MissionStartPosition.get();
    // CurrentVehicle stays unset on this path, so the next enabling tries again.
    if (!start) {
        e.log().error("ParkourMission on '" + gameObject()->path() + "': no MissionStartPosition; no vehicle created");
        return;
    }
    engine::GameObject* copy = steps::createSelectedVehicle(e, stunts.PlayerCars, start->transform(), "ParkourMission",
                                                            "StuntsManager_New.PlayerCars");
    stunts.CurrentVehicle = copy;
}

}  // namespace carsim
