// Triggers and contacts as per-step events.
//
// Requirements
// - A trigger collider reports Enter, Stay (every step) and Exit for each
//   other collider, trigger or solid, that it overlaps, as long as at least
//   one of the two belongs to a body. Two static colliders never pair: they
//   cannot start or stop overlapping on their own.
// - A pair crossed within one step (a fast car through a thin checkpoint)
//   still gets Enter in that step, and Exit in the next.
// - Events come out after the step, in an order fixed by the collider ids
//   alone, so the game may add, remove, enable and disable colliders while
//   handling them, and two identical runs give identical logs.
// - Removing or disabling a collider (or its body) ends its pairs without
//   an Exit; nothing stays "inside" a removed volume, and a collider that
//   appears inside a volume gets a fresh Enter on the next step.
// - Solid contacts use the same bookkeeping: a collision begins when a pair
//   starts touching, and is not reported again while it keeps touching.
// - A step costs about log(static colliders) per body collider, not a walk
//   over every volume of the city.
//
// Assumptions
// - Bodies are few (the player, some traffic, props); static colliders and
//   volumes are many and rarely move.
// - Colliders are boxes and spheres; exact tests for those are cheap.
// - Bodies do not spin; a rotation changes only by teleport, so a sweep is
//   a pure translation.
// - A teleport (setBodyPose, setColliderPose) is not a move: nothing is
//   swept, the collider is simply found where it was put.
//
// Algorithm (World::step)
// 1. Each dynamic body gathers the static and kinematic colliders near its
//    whole move with one swept-box query of the broad phase, then moves in
//    substeps (one unless something solid is near). Along every substep each
//    of its colliders is swept against the gathered ones; a trigger pair
//    whose shapes meet anywhere along the segment, end included, overlaps
//    this step. A push-out in the last substep is checked at the final pose.
// 2. Body against body: every body collider queries the body tree; pairs are
//    tested at the final poses (a dynamic body's sweep past a kinematic one
//    already counted in 1).
// 3. Bodies not swept in 1 (kinematic ones, and any pushed in 2) query the
//    static tree at their final pose.
// 4. The pairs found are sorted and merged against last step's sorted set:
//    in last only -> Exit, in this only -> Enter, in both -> Stay. This
//    step's set becomes the last.
// A collider added inside a volume, or a volume added around a body, is
// found by 1 or 3 like any other. Removal edits the last set directly
// (PairSet::forget), which is why it is silent, and why the pair, if it
// comes back, is new again.
//
// Data structures
// - Two dynamic AABB trees (broad_phase.h): static colliders, rebuilt once
//   after a burst of new ones (a scene load); and body colliders, whose
//   leaves move with their body.
// - PairSet: two vectors of 64-bit keys (first id << 32 | second id), the
//   last step's sorted and unique, the current one filled in any order and
//   sorted once at the end. Sorting k pairs costs k log k; there is no hash
//   set and nothing whose iteration order depends on addresses.
// - The key's first id is the trigger (the lower id when both are), so one
//   event serves both objects: the trigger's and the other's.

#include "platform/engine/physics/triggers.h"

namespace engine::physics {

void PairSet::forget(uint32_t id) {
    auto holds = [id](Key k) { return first(k) == id || second(k) == id; };
    std::erase_if(previous_, holds);
    std::erase_if(current_, holds);
}

}  // namespace engine::physics
