/*
 * Places the player's vehicle whenever the object is enabled, by moving the controller's
 * CurrentVehicle or, failing that, by having the controller create one.
 */
#include "missions/ParkingLevel.h"

#include <string>

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(ParkingLevel)

void ParkingLevel::declare(engine::Class<ParkingLevel>& c) {
    c.field("MissionStartPosition", &ParkingLevel::MissionStartPosition).required();
}

void ParkingLevel::OnEnable() {
    engine::Engine& e = engine();
    engine::GameObject* start = MissionStartPosition.get();
    // The controller must have set its instance before this object is enabled; otherwise placement
    // is skipped until the next enabling.
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!start || !gh) {
        // With both missing, the message names the start position.
        e.log().error("ParkingLevel on '" + gameObject()->path() + "': " +
                      (start ? "no Gameplay_Handler in this scene" : "no MissionStartPosition") +
                      "; the vehicle is not placed");
        return;
    }
    const engine::Transform& to = start->transform();
    if (engine::GameObject* vehicle = gh->CurrentVehicle.get()) {
        vehicle->transform().setPositionAndRotation(to.position(), to.rotation());
        // Returning here keeps a second vehicle from being created beside the moved one.
        return;
    }
    // A parking level spawns no vehicle of its own: the level creates it here.
    gh->createSelectedVehicle(to);
}

}  // namespace carsim
