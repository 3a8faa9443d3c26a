// Keeps its scene object (with the whole tree it belongs to) alive across
// every later change of scene, from the moment its scene starts.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class DontDestroy : public engine::Behaviour {
    CARSIM_COMPONENT(DontDestroy, engine::Behaviour)

public:
    static void declare(engine::Class<DontDestroy>& c);
    DontDestroy() = default;
    DontDestroy(const DontDestroy&) = default;

    void Start() override;
};

}  // namespace carsim
