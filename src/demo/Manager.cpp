/*
 * Registers a component that declares no fields and no operations.
 */
#include "demo/Manager.h"

namespace carsim {

CARSIM_REGISTER(Manager)

void Manager::declare(engine::Class<Manager>&) {}

}  // namespace carsim
