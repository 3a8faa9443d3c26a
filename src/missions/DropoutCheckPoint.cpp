/*
 * Measures the distance between two objects each frame and writes it to two labels. Either label
 * may be absent, but without a gameplay controller neither is updated.
 */
#include "missions/DropoutCheckPoint.h"

#include <cmath>
#include <string>

#include "gameplay/Gameplay_Handler.h"

namespace carsim {

CARSIM_REGISTER(DropoutCheckPoint)

void DropoutCheckPoint::declare(engine::Class<DropoutCheckPoint>& c) {
    c.field("distance", &DropoutCheckPoint::distance)
        .field("DestinationTrigger", &DropoutCheckPoint::DestinationTrigger)
        .field("player", &DropoutCheckPoint::player)
        .field("distanceValue", &DropoutCheckPoint::distanceValue);
}

void DropoutCheckPoint::Update() {
    Gameplay_Handler* gh = Gameplay_Handler::instance.get();
    if (!gh) return;
    // Filled only while empty: a vehicle set by scene data or found earlier stays the one
    // measured, even if CurrentVehicle changes.
    if (!player.get()) player = gh->CurrentVehicle;
    const engine::GameObject* from = player.get();
    const engine::GameObject* to = DestinationTrigger.get();
    if (!from || !to) return;
    // Measured between the two origins, height included, so it need not reach 0 when the vehicle
    // touches the volume.
    distanceValue = engine::distance(to->transform().position(), from->transform().position());
    // Whole metres, truncated toward zero: 12.9 m shows 12.
    const std::string n = std::to_string(static_cast<long long>(std::trunc(distanceValue)));
    if (auto* own = distance.get()) own->text = "Distance = " + n + "M";
    if (auto* hud = gh->TaxiCheckPointDestination.get()) hud->text = "Distance: " + n + "M";
}

}  // namespace carsim
