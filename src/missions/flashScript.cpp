/*
 * Exposes DisableFlash by name as an operation that deactivates the object this component sits on.
 */
#include "missions/flashScript.h"

#include "platform/engine/game_object.h"

namespace carsim {

CARSIM_REGISTER(flashScript)

void flashScript::declare(engine::Class<flashScript>& c) { c.op("DisableFlash", &flashScript::DisableFlash); }

void flashScript::DisableFlash() { gameObject()->SetActive(false); }

}  // namespace carsim
