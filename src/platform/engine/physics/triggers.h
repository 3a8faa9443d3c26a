// Overlap-pair bookkeeping: which pairs overlap this step, which did last
// step, and the enter/stay/exit events that follow from the difference.
// The design note at the top of triggers.cpp describes the whole trigger
// pipeline; World (world.h) feeds this and publishes the events.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::physics {

using ColliderId = uint32_t;
using BodyId = uint32_t;
inline constexpr uint32_t kNone = 0xffffffff;

// One trigger pair's state change over the last step. The event data is
// transient: it lives until the next World::step.
struct TriggerEvent {
    enum class Phase : uint8_t { Enter, Stay, Exit };

    ColliderId trigger = kNone;  // the trigger collider (the lower id when both are triggers)
    ColliderId other = kNone;    // the collider inside it, trigger or solid
    uint64_t triggerUser = 0;    // ColliderDesc::user of each, so a handler can
    uint64_t otherUser = 0;      // still identify colliders removed since
    Phase phase = Phase::Enter;
};

// Which side of an overlapping pair is reported as the trigger.
inline std::pair<ColliderId, ColliderId> orderTriggerPair(ColliderId a, bool aIsTrigger, ColliderId b,
                                                          bool bIsTrigger) {
    if (aIsTrigger && bIsTrigger) return {std::min(a, b), std::max(a, b)};
    return aIsTrigger ? std::pair{a, b} : std::pair{b, a};
}

// The set of ordered pairs (first, second) overlapping in the current step
// against the set of the previous step. Pairs are collected in any order and
// with repeats; diff() sorts them, so the result never depends on the order
// in which the broad phase found them.
class PairSet {
public:
    using Key = uint64_t;
    static constexpr Key key(uint32_t first, uint32_t second) { return (Key{first} << 32) | second; }
    static constexpr uint32_t first(Key k) { return static_cast<uint32_t>(k >> 32); }
    static constexpr uint32_t second(Key k) { return static_cast<uint32_t>(k); }

    // Records that the pair overlaps in the step being computed.
    void add(uint32_t first, uint32_t second) { current_.push_back(key(first, second)); }

    // Whether the pair overlapped in the last finished step.
    bool hadLastStep(uint32_t first, uint32_t second) const {
        return std::binary_search(previous_.begin(), previous_.end(), key(first, second));
    }

    // Ends the step: calls report(phase, first, second) for every pair that
    // left (Exit), then every pair that is new (Enter), then every pair that
    // is still there (Stay), each group in ascending (first, second) order.
    // The current set then becomes the last step's.
    template <class Report>
    void diff(Report&& report);

    // Drops every pair that holds `id` from both sets, with no event: a
    // removed collider leaves nothing behind, and if it comes back its pairs
    // start afresh with Enter.
    void forget(uint32_t id);

    // Pairs that overlapped in the last finished step, sorted.
    const std::vector<Key>& lastStep() const { return previous_; }

private:
    std::vector<Key> previous_;  // sorted, unique
    std::vector<Key> current_;   // unsorted, repeats allowed, until diff()
};

template <class Report>
void PairSet::diff(Report&& report) {
    using Phase = TriggerEvent::Phase;
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());

    // Three merge walks over the two sorted sets, one per phase, so that the
    // groups come out in a fixed order without a scratch buffer.
    auto walk = [&](Phase phase) {
        auto p = previous_.begin(), c = current_.begin();
        while (p != previous_.end() || c != current_.end()) {
            if (c == current_.end() || (p != previous_.end() && *p < *c)) {
                if (phase == Phase::Exit) report(phase, first(*p), second(*p));
                ++p;
            } else if (p == previous_.end() || *c < *p) {
                if (phase == Phase::Enter) report(phase, first(*c), second(*c));
                ++c;
            } else {
                if (phase == Phase::Stay) report(phase, first(*c), second(*c));
                ++p;
                ++c;
            }
        }
    };
    walk(Phase::Exit);
    walk(Phase::Enter);
    walk(Phase::Stay);

    previous_.swap(current_);
    current_.clear();
}

}  // namespace engine::physics
