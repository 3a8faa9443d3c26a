// A volume that shows a block of scenery only while the player's vehicle is
// inside it.
#pragma once

#include "missions/ProximitySwitch.h"

namespace carsim {

class Blocks_Trigger : public ProximitySwitch {
    CARSIM_COMPONENT(Blocks_Trigger, ProximitySwitch)

public:
    static void declare(engine::Class<Blocks_Trigger>& c);
    Blocks_Trigger() = default;
    Blocks_Trigger(const Blocks_Trigger&) = default;

    engine::Ref<engine::GameObject> Block;

protected:
    const engine::Ref<engine::GameObject>& switched() const override { return Block; }
};

}  // namespace carsim
