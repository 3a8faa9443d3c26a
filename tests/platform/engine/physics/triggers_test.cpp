/*
 * Checks how PairSet turns the pairs found in each step into enter, stay and exit events, and
 * which collider of a pair counts as the trigger. The run helper plays one step: it adds the
 * pairs, then diff compares them with the previous step's, and the reports are joined into one
 * string. Exits are expected first, then enters, then stays, each group in ascending order.
 */
#include "platform/engine/physics/triggers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine::physics {
namespace {

using Phase = TriggerEvent::Phase;

std::string run(PairSet& set, const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    for (auto [a, b] : pairs) set.add(a, b);
    std::string out;
    set.diff([&](Phase phase, uint32_t a, uint32_t b) {
        if (!out.empty()) out += ' ';
        out += phase == Phase::Enter ? "enter" : phase == Phase::Stay ? "stay" : "exit";
        out += ':';
        out += std::to_string(a);
        out += '-';
        out += std::to_string(b);
    });
    return out;
}

TEST(PairSet, DiffsStepsIntoExitsEntersAndStays) {
    struct StepCase {
        std::vector<std::pair<uint32_t, uint32_t>> overlapping;
        std::string events;
    };
    const std::vector<StepCase> steps = {
        {{{1, 2}}, "enter:1-2"},
        {{{1, 3}, {1, 2}}, "enter:1-3 stay:1-2"},
        // Repeats and any order: found twice by two sweeps, still one pair.
        {{{1, 3}, {4, 1}, {1, 3}}, "exit:1-2 enter:4-1 stay:1-3"},
        {{}, "exit:1-3 exit:4-1"},
        {{}, ""},
        // Ordered pairs: (2, 1) is not (1, 2).
        {{{2, 1}, {1, 2}}, "enter:1-2 enter:2-1"},
    };
    // One set lives through the whole table, so a row's events depend on the row before it.
    PairSet set;
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(run(set, steps[i].overlapping), steps[i].events) << "step " << i;
}

TEST(PairSet, ForgetDropsPairsSilentlySoTheyEnterAgain) {
    PairSet set;
    EXPECT_EQ(run(set, {{1, 2}, {3, 1}, {3, 4}}), "enter:1-2 enter:3-1 enter:3-4");
    // Forgetting 1 drops the pairs with it on either side, 1-2 and 3-1, but not 3-4.
    set.forget(1);
    EXPECT_FALSE(set.hadLastStep(1, 2));
    EXPECT_TRUE(set.hadLastStep(3, 4));
    // No exit for the forgotten pairs; the one that still overlaps is new.
    EXPECT_EQ(run(set, {{1, 2}, {3, 4}}), "enter:1-2 stay:3-4");
}

TEST(PairSet, TriggerSideOfAPair) {
    EXPECT_EQ(orderTriggerPair(5, false, 9, true), (std::pair<ColliderId, ColliderId>{9, 5}));
    EXPECT_EQ(orderTriggerPair(5, true, 9, false), (std::pair<ColliderId, ColliderId>{5, 9}));
    // With two triggers the lower id goes first, so the pair does not depend on the argument
    // order.
    EXPECT_EQ(orderTriggerPair(9, true, 5, true), (std::pair<ColliderId, ColliderId>{5, 9}));
}

}  // namespace
}  // namespace engine::physics
