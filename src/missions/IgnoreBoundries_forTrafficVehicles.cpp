/*
 * Start switches off the collision between two whole layers, so one instance serves the vehicles
 * on that layer and nothing is done per vehicle or per frame.
 */
#include "missions/IgnoreBoundries_forTrafficVehicles.h"

#include "missions/ambience.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(IgnoreBoundries_forTrafficVehicles)

void IgnoreBoundries_forTrafficVehicles::declare(engine::Class<IgnoreBoundries_forTrafficVehicles>& c) {
    c.field("rigid", &IgnoreBoundries_forTrafficVehicles::rigid);
}

void IgnoreBoundries_forTrafficVehicles::Start() {
    engine().physics().IgnoreLayerCollision(ambience::kTrafficVehiclesLayer, ambience::kBoundariesLayer);
}

}  // namespace carsim
