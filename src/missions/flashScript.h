// Animation-event receiver at the end of the speed-camera flash: the flash
// overlay hides itself.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class flashScript : public engine::Behaviour {
    CARSIM_COMPONENT(flashScript, engine::Behaviour)

public:
    static void declare(engine::Class<flashScript>& c);
    flashScript() = default;
    flashScript(const flashScript&) = default;

    void DisableFlash();
};

}  // namespace carsim
