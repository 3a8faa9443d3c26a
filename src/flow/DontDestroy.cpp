/*
 * Hands its own object to the scene service at start and keeps no state.
 */
#include "flow/DontDestroy.h"

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(DontDestroy)

void DontDestroy::declare(engine::Class<DontDestroy>&) {}

void DontDestroy::Start() { engine().scenes().DontDestroyOnLoad(*gameObject()); }

}  // namespace carsim
