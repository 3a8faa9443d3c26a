/*
 * Registers the component and its fields; the switching is inherited from ProximitySwitch, which
 * gets Parent through switched().
 */
#include "missions/Optimization_Trigger.h"

namespace carsim {

CARSIM_REGISTER(Optimization_Trigger)

void Optimization_Trigger::declare(engine::Class<Optimization_Trigger>& c) {
    c.field("Name", &Optimization_Trigger::Name).field("Parent", &Optimization_Trigger::Parent);
}

}  // namespace carsim
