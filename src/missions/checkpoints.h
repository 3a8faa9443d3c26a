// One link of a checkpoint chain: driving through it shows the next link and
// hides this one, so the chain shows one checkpoint at a time.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace carsim {

class checkpoints : public engine::Behaviour {
    CARSIM_COMPONENT(checkpoints, engine::Behaviour)

public:
    static void declare(engine::Class<checkpoints>& c);
    checkpoints() = default;
    checkpoints(const checkpoints&) = default;

    engine::Ref<engine::GameObject> nextCheckPoint;   // null ends the chain
    engine::Ref<engine::GameObject> mine_Checkpoint;  // this link's own object

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
