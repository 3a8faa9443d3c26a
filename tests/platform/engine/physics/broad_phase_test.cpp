/*
 * Checks the DynamicTree broad phase against brute force. Beside the tree the fixture keeps a map
 * of the live proxies with their tight boxes, and each insert, removal or move updates both, so a
 * linear scan of the map gives the expected answer to a box query or ray cast. Those scans test
 * the tree's fat boxes, not the tight ones, because the fat boxes decide which leaves are
 * reported. The generator has a fixed seed, so a failing round can be repeated.
 */
#include "platform/engine/physics/broad_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace engine::physics {
namespace {

// Reference slab test, written independently of the tree's.
bool segmentCrosses(Vec3 p, Vec3 q, const Aabb& b) {
    // The segment is p + t(q - p) with t from 0 to 1, and each axis narrows that interval to the
    // part inside its slab. Going from x = 0 to x = 10 past a box from 2 to 4 gives a = 0.2 and c
    // = 0.4, so [0.2, 0.4] is left. If t0 ends above t1, no point lies in all three slabs.
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        float d = q[i] - p[i];
        // Without motion on this axis the division below would be by zero. The segment either lies
        // in the slab, edges included, and sets no limit, or it misses the box.
        if (d == 0) {
            if (p[i] < b.min[i] || p[i] > b.max[i]) return false;
            continue;
        }
        float a = (b.min[i] - p[i]) / d, c = (b.max[i] - p[i]) / d;
        // min and max put the two crossings in order, as a negative d meets the max face first.
        t0 = std::max(t0, std::min(a, c));
        t1 = std::min(t1, std::max(a, c));
    }
    return t0 <= t1;
}

class TreeFixture : public ::testing::Test {
protected:
    std::mt19937 rng{12345};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Aabb randomBox(float world = 500) {
        // Braced initialisers are evaluated left to right, so the draws are taken from rng in a
        // fixed order.
        Vec3 c{uniform(-world, world), uniform(-20, 20), uniform(-world, world)};
        Vec3 h{uniform(0.1f, 15), uniform(0.1f, 5), uniform(0.1f, 15)};
        return {c - h, c + h};
    }

    DynamicTree tree{0.2f};
    std::map<uint32_t, std::pair<int32_t, Aabb>> live;  // user -> proxy, tight box
    uint32_t nextUser = 0;

    void insert() {
        Aabb b = randomBox();
        // Numbers count up and are not reused, so a removed object that still turns up in a result
        // cannot pass for a newer one.
        uint32_t user = nextUser++;
        live[user] = {tree.createProxy(b, user), b};
    }

    // Needs no sort: the map iterates in ascending user order, the order treeQuery sorts into, so
    // the two vectors compare directly.
    std::vector<uint32_t> bruteQuery(const Aabb& q) const {
        std::vector<uint32_t> out;
        for (const auto& [user, entry] : live)
            if (tree.fatAabb(entry.first).overlaps(q)) out.push_back(user);
        return out;
    }

    std::vector<uint32_t> treeQuery(const Aabb& q) const {
        std::vector<uint32_t> out;
        tree.query(q, [&](uint32_t user, int32_t proxy) {
            EXPECT_EQ(tree.user(proxy), user);
            out.push_back(user);
            // Returning true lets the query go on, so that all overlapping leaves are collected.
            return true;
        });
        std::sort(out.begin(), out.end());
        return out;
    }

    void checkInvariants() {
        ASSERT_TRUE(tree.validate());
        ASSERT_EQ(tree.proxyCount(), static_cast<int>(live.size()));
        for (const auto& [user, entry] : live) {
            ASSERT_TRUE(tree.fatAabb(entry.first).contains(entry.second)) << "fat box lost its object " << user;
            ASSERT_EQ(tree.user(entry.first), user);
        }
        // The limit is 2.5 * log2(n), cut to an integer, plus 2. With 1500 proxies log2 is about
        // 10.55, which gives 26 + 2 = 28.
        if (live.size() > 1) {
            // Balanced: far below the n of a degenerate list.
            ASSERT_LE(tree.height(), static_cast<int>(2.5 * std::log2(static_cast<double>(live.size()))) + 2);
        }
    }
};

TEST_F(TreeFixture, RandomInsertRemoveMoveMatchesBruteForce) {
    for (int i = 0; i < 1500; ++i) insert();
    checkInvariants();

    for (int round = 0; round < 40; ++round) {
        // Remove some.
        for (int i = 0; i < 40 && !live.empty(); ++i) {
            auto it = live.begin();
            // The loop condition keeps live non-empty here; with no entries size() - 1 would wrap
            // around.
            std::advance(it, std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng));
            tree.destroyProxy(it->second.first);
            live.erase(it);
        }
        // Add some.
        for (int i = 0; i < 40; ++i) insert();
        // Move some: small drifts (mostly no reinsert) and jumps.
        for (auto& [user, entry] : live) {
            // About one proxy in four moves, and about one in five of those jumps.
            if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) continue;
            bool jump = std::uniform_int_distribution<int>(0, 4)(rng) == 0;
            Vec3 d = jump ? Vec3{uniform(-300, 300), 0, uniform(-300, 300)}
                          : Vec3{uniform(-0.3f, 0.3f), uniform(-0.1f, 0.1f), uniform(-0.3f, 0.3f)};
            // The map entry takes the new tight box first, so the containment check later compares
            // the fat box with the moved position.
            entry.second = {entry.second.min + d, entry.second.max + d};
            tree.moveProxy(entry.first, entry.second, d);
        }
        // Rebuilding keeps every proxy id, box and user.
        if (round % 10 == 9) tree.rebuild();
        else tree.rebuildIfWorn();
        checkInvariants();

        for (int q = 0; q < 50; ++q) {
            Aabb box = randomBox();
            ASSERT_EQ(treeQuery(box), bruteQuery(box)) << "round " << round << " query " << q;
        }
    }
}

TEST_F(TreeFixture, RayCastVisitsExactlyTheCrossedLeaves) {
    for (int i = 0; i < 2000; ++i) insert();
    for (int r = 0; r < 200; ++r) {
        Vec3 from{uniform(-600, 600), uniform(-30, 30), uniform(-600, 600)};
        Vec3 to{uniform(-600, 600), uniform(-30, 30), uniform(-600, 600)};
        if (r % 10 == 0) to = from + Vec3{0, -50, 0};  // straight down: two axes without motion
        std::vector<uint32_t> seen;
        tree.rayCast(from, to, [&](uint32_t user, int32_t, float maxFraction) {
            seen.push_back(user);
            // Handing maxFraction back leaves the ray at full length, so no crossed leaf is cut
            // off.
            return maxFraction;
        });
        std::sort(seen.begin(), seen.end());
        std::vector<uint32_t> expected;
        for (const auto& [user, entry] : live)
            if (segmentCrosses(from, to, tree.fatAabb(entry.first))) expected.push_back(user);
        ASSERT_EQ(seen, expected) << "ray " << r;
    }
}

TEST_F(TreeFixture, RayCastClippingFindsTheNearestWithFewerVisits) {
    // Each leaf's "hit" is where the segment enters its fat box; returning it
    // clips the search, which must still find the nearest entry.
    for (int i = 0; i < 2000; ++i) insert();
    // Gives the fraction at which the segment enters the box: the latest of the per-axis entries,
    // or 0 if it starts inside. It does not test for a miss, so it is meant for leaves the tree
    // has already reported as crossed.
    auto entry = [](Vec3 p, Vec3 q, const Aabb& b) {
        float t0 = 0;
        for (int i = 0; i < 3; ++i) {
            float d = q[i] - p[i];
            if (d != 0) t0 = std::max(t0, std::min((b.min[i] - p[i]) / d, (b.max[i] - p[i]) / d));
        }
        return t0;
    };
    int clippedVisits = 0, fullVisits = 0;
    for (int r = 0; r < 100; ++r) {
        Vec3 from{uniform(-600, -500), uniform(-5, 5), uniform(-600, 600)};
        Vec3 to{uniform(500, 600), uniform(-5, 5), uniform(-600, 600)};
        // Starts at 2, above the largest possible fraction of 1, so a ray that meets nothing
        // leaves both values equal.
        float nearest = 2, bruteNearest = 2;
        tree.rayCast(from, to, [&](uint32_t, int32_t proxy, float) {
            ++clippedVisits;
            float f = entry(from, to, tree.fatAabb(proxy));
            nearest = std::min(nearest, f);
            // An entry of 0, from a segment that starts inside the box, becomes 1e-6, so the clip
            // handed back stays positive.
            return f > 0 ? f : 1e-6f;
        });
        tree.rayCast(from, to, [&](uint32_t, int32_t proxy, float maxFraction) {
            ++fullVisits;
            bruteNearest = std::min(bruteNearest, entry(from, to, tree.fatAabb(proxy)));
            return maxFraction;
        });
        // Exact float equality is fair here, as both passes compute the entry with the same
        // function on the same fat boxes.
        ASSERT_EQ(nearest, bruteNearest) << "ray " << r;
    }
    // Summed over all 100 rays, clipping has to save more than a quarter of the visits.
    EXPECT_LT(clippedVisits, fullVisits * 3 / 4);
}

TEST(DynamicTree, SmallMovesKeepTheLeafAndBigOnesReinsert) {
    DynamicTree tree(0.5f);
    Aabb b{{0, 0, 0}, {1, 1, 1}};
    int32_t p = tree.createProxy(b, 7);
    // The margin of 0.5 puts the fat box at -0.5 to 1.5 on x, so a box reaching 1.2 still fits and
    // the leaf stays. The next move, to 5 and beyond, leaves it and forces a reinsert.
    EXPECT_FALSE(tree.moveProxy(p, {{0.2f, 0, 0}, {1.2f, 1, 1}}, {0.2f, 0, 0}));
    EXPECT_TRUE(tree.moveProxy(p, {{5, 0, 0}, {6, 1, 1}}, {3.8f, 0, 0}));
    // Stretched ahead along the motion.
    EXPECT_GT(tree.fatAabb(p).max.x, 6 + 0.5f + 3.8f);
    EXPECT_TRUE(tree.validate());
    tree.destroyProxy(p);
    EXPECT_EQ(tree.proxyCount(), 0);
    EXPECT_TRUE(tree.validate());
    int hits = 0;
    // The comma expression counts the hit and then yields true to go on; on the emptied tree the
    // callback must not run at all.
    tree.query(b, [&](uint32_t, int32_t) { return ++hits, true; });
    EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace engine::physics
