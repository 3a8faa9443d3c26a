// A pedestrian's body volume: the player's vehicle running into it knocks
// the pedestrian over; the vehicle removes the walking figure and drops a
// limp rag doll where this volume is.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

class RagdollConverter : public engine::Behaviour {
    CARSIM_COMPONENT(RagdollConverter, engine::Behaviour)

public:
    static void declare(engine::Class<RagdollConverter>& c);
    RagdollConverter() = default;
    RagdollConverter(const RagdollConverter&) = default;

    engine::Ref<engine::GameObject> Pedestrian;  // the walking figure, removed when hit
    engine::Ref<engine::GameObject> Ragdoll;     // template of the limp body
    engine::Ref<engine::Collider> col;           // this converter's volume

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace carsim
