// A volume around a part of the world that keeps its scenery group (its
// rotators, signs and water with it) switched on only while the player's
// vehicle is inside: everywhere else the group costs nothing.
#pragma once

#include <string>

#include "missions/ProximitySwitch.h"

namespace carsim {

class Optimization_Trigger : public ProximitySwitch {
    CARSIM_COMPONENT(Optimization_Trigger, ProximitySwitch)

public:
    static void declare(engine::Class<Optimization_Trigger>& c);
    Optimization_Trigger() = default;
    Optimization_Trigger(const Optimization_Trigger&) = default;

    std::string Name;  // a label for the level designer; not read
    engine::Ref<engine::GameObject> Parent;

protected:
    const engine::Ref<engine::GameObject>& switched() const override { return Parent; }
};

}  // namespace carsim
