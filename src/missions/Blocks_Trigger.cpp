/*
 * Exposes Block to scene data; the switching itself comes from ProximitySwitch.
 */
#include "missions/Blocks_Trigger.h"

namespace carsim {

CARSIM_REGISTER(Blocks_Trigger)

void Blocks_Trigger::declare(engine::Class<Blocks_Trigger>& c) { c.field("Block", &Blocks_Trigger::Block); }

}  // namespace carsim
