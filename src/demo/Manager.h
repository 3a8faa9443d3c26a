// The demo scene's manager object. It has no behaviour of its own: it marks
// the object that holds the game's scene-wide pieces.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Manager : public engine::Behaviour {
    CARSIM_COMPONENT(Manager, engine::Behaviour)

public:
    static void declare(engine::Class<Manager>& c);
    Manager() = default;
    Manager(const Manager&) = default;
};

}  // namespace carsim
