/*
 * The collision pair is switched off by layer, not by object, so rigid plays no part and one
 * instance in the scene is enough.
 */
#include "missions/IgnoreBoundries_forPedestrians.h"

#include "missions/ambience.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(IgnoreBoundries_forPedestrians)

void IgnoreBoundries_forPedestrians::declare(engine::Class<IgnoreBoundries_forPedestrians>& c) {
    c.field("rigid", &IgnoreBoundries_forPedestrians::rigid);
}

void IgnoreBoundries_forPedestrians::Start() {
    engine().physics().IgnoreLayerCollision(ambience::kPedestriansLayer, ambience::kBoundariesLayer);
}

}  // namespace carsim
