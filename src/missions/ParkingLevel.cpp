#include "missions/ParkingLevel.h"

#include <string>

#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_package.h"

namespace carsim {

CARSIM_REGISTER(ParkingLevel)

void ParkingLevel::declare(engine::Class<ParkingLevel>& c) {
    c.field("MissionStartPosition", &ParkingLevel::MissionStartPosition).required();
}

void ParkingLevel::OnEnable() {
    engine::Engine& e = engine();
    engine::GameObject* start = MissionStartPosition.get();
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!start || !gh) {
        e.log().error("ParkingLevel on '" + gameObject()->path() + "': " +
                      (start ? "no Gameplay_Handler in this scene" : "no MissionStartPosition") +
                      "; the vehicle is not placed");
        return;
    }
    const engine::Transform& to = start->transform();
    if (engine::GameObject* vehicle = gh->CurrentVehicle.get()) {
        vehicle->transform().setPositionAndRotation(to.position(), to.rotation());
        return;
    }
    if (gh->Vehicles.empty()) {
        e.log().error("ParkingLevel: Gameplay_Handler.Vehicles is empty; no vehicle created");
        return;
    }
    const int stored = e.prefs().GetInt(keys::SelectedCar);
    int index = stored;
    if (index < 0 || index >= static_cast<int>(gh->Vehicles.size())) {
        e.log().warning("ParkingLevel: stored SelectedCar " + std::to_string(stored) + " is not one of the " +
                        std::to_string(gh->Vehicles.size()) + " vehicles; using vehicle 0");
        index = 0;
    }
    engine::GameObject* tmpl = gh->Vehicles[static_cast<size_t>(index)].get();
    if (!tmpl) {
        e.log().error("ParkingLevel: vehicle template " + std::to_string(index) + " is missing; no vehicle created");
        return;
    }
    engine::GameObject* copy = e.Instantiate(*tmpl, to.position(), to.rotation());
    // The driving camera follows what it is given, as for a spawned vehicle.
    if (auto* cam = e.service<vehicle::VehiclePackage>().camera()) cam->SetTarget(copy);
}

}  // namespace carsim
