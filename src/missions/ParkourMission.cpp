#include "missions/ParkourMission.h"

#include <string>

#include "core/PrefKeys.h"
#include "missions/StuntsManager_New.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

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
        if (!cp) continue;
        cp->SetActive(true);
        if (auto* box = cp->GetComponent<engine::BoxCollider>()) box->setEnabled(true);
    }
    CurrentCheckpoint = 0;
}

void ParkourMission::createVehicle() {
    engine::Engine& e = engine();
    StuntsManager_New& stunts = *StuntsManager_New::instance;
    engine::GameObject* start = MissionStartPosition.get();
    if (!start) {
        e.log().error("ParkourMission on '" + gameObject()->path() + "': no MissionStartPosition; no vehicle created");
        return;
    }
    if (stunts.PlayerCars.empty()) {
        e.log().error("ParkourMission: StuntsManager_New.PlayerCars is empty; no vehicle created");
        return;
    }
    const int count = static_cast<int>(stunts.PlayerCars.size());
    const int stored = e.prefs().GetInt(keys::SelectedCar);
    int index = stored;
    if (index < 0 || index >= count) {
        // The stored choice stays: the garage may offer more vehicles than this scene.
        e.log().warning("ParkourMission: stored SelectedCar " + std::to_string(stored) + " is not one of the " +
                        std::to_string(count) + " vehicles; using vehicle 0");
        index = 0;
    }
    engine::GameObject* tmpl = stunts.PlayerCars[static_cast<size_t>(index)].get();
    if (!tmpl) {
        e.log().error("ParkourMission: vehicle template " + std::to_string(index) + " is missing; no vehicle created");
        return;
    }
    const engine::Transform& at = start->transform();
    engine::GameObject* copy = e.Instantiate(*tmpl, at.position(), at.rotation());
    stunts.CurrentVehicle = copy;
    // The driving camera follows what it is given.
    if (auto* cam = e.service<vehicle::VehiclePackage>().camera()) cam->SetTarget(copy);
}

}  // namespace carsim
