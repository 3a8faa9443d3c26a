/*
 * Passes the chain on when a collider tagged Player enters: the next object is shown, then this
 * one is hidden. A null reference is skipped.
 */
#include "missions/checkpoints.h"

#include "platform/engine/physics/physics_system.h"

namespace carsim {

CARSIM_REGISTER(checkpoints)

void checkpoints::declare(engine::Class<checkpoints>& c) {
    c.field("nextCheckPoint", &checkpoints::nextCheckPoint).field("mine_Checkpoint", &checkpoints::mine_Checkpoint);
}

void checkpoints::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* next = nextCheckPoint.get()) next->SetActive(true);
    if (auto* mine = mine_Checkpoint.get()) mine->SetActive(false);
}

}  // namespace carsim
