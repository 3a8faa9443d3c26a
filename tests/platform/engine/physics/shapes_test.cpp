/*
 * Checks the overlap, separation, sweep, ray and bounds queries on box and sphere shapes against
 * results worked out by hand. For the first four, a case struct holds one row and a parameterised
 * test reads it through GetParam, runs the query and compares. The helpers at the top build the
 * shapes; boxes take half extents, so the default box reaches 1 from its centre. Many rows come in
 * pairs just inside and just outside a limit, and touching counts as overlap.
 */
#include "platform/engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace engine::physics {
namespace {

const Vec3 kUnit{1, 1, 1};
// Half the diagonal of the default box's 2 by 2 face, about 1.414: how far such a box reaches
// along an axis after a 45 degree turn.
const float kSqrt2 = std::sqrt(2.0f);

Shape box(Vec3 c, Vec3 h = kUnit, Quat q = {}) { return Shape::box(c, h, q); }
Shape sphere(Vec3 c, float r) { return Shape::sphere(c, r); }
Quat yaw(float deg) { return Quat::angleAxis(deg, Vec3::up()); }
Quat roll(float deg) { return Quat::angleAxis(deg, Vec3::forward()); }

struct OverlapCase {
    const char* name;
    Shape a, b;
    bool overlap;
};

class OverlapTable : public ::testing::TestWithParam<OverlapCase> {};

// Both argument orders must agree, box against sphere as well as sphere against box. The
// separation check uses <= 0 and not < 0, since shapes that only touch have distance 0 and count
// as overlapping.
TEST_P(OverlapTable, IsSymmetricAndExact) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
    // The sweep test with no motion is the overlap test.
    EXPECT_EQ(sweepOverlaps(c.a, Vec3{}, c.b), c.overlap) << c.name << " (still sweep)";
    EXPECT_EQ(separation(c.a, c.b).distance <= 0, c.overlap) << c.name << " (separation sign)";
}

// Edge against edge: a cube turned 45 degrees about z shows an edge along z
// toward +x; one turned about y shows an edge along y toward -x. Every face
// axis overlaps; only the cross of the two edges (x) can separate them.
Shape edgeA() { return box({0, 0, 0}, kUnit, roll(45)); }
// Each edge reaches 1.414 from its cube's centre, so they meet when the centres are 2.828 apart: x
// = 2.9 leaves a gap and x = 2.8 crosses.
Shape edgeB(float x) { return box({x, 0, 0}, kUnit, yaw(45)); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapTable,
    ::testing::Values(
        OverlapCase{"boxes apart", box({0, 0, 0}), box({2.01f, 0, 0}), false},
        OverlapCase{"boxes touching faces", box({0, 0, 0}), box({2, 0, 0}), true},
        OverlapCase{"boxes touching corners", box({0, 0, 0}), box({2, 2, 2}), true},
        OverlapCase{"boxes overlapping", box({0, 0, 0}), box({1.5f, 0.5f, -0.5f}), true},
        OverlapCase{"box inside box", box({0, 0, 0}, {3, 3, 3}), box({0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}), true},
        OverlapCase{"rotated box reaches with its corner", box({0, 0, 0}), box({2.3f, 0, 0}, kUnit, yaw(45)), true},
        OverlapCase{"rotated box just short", box({0, 0, 0}), box({2.45f, 0, 0}, kUnit, yaw(45)), false},
        OverlapCase{"thin rotated plank misses diagonal gap", box({0, 0, 0}, {2, 0.05f, 2}, roll(45)),
                    box({1.2f, -1.2f, 0}, {0.5f, 0.5f, 0.5f}), false},
        OverlapCase{"edge against edge apart", edgeA(), edgeB(2.9f), false},
        OverlapCase{"edge against edge crossing", edgeA(), edgeB(2.8f), true},
        OverlapCase{"sphere touching face", box({0, 0, 0}), sphere({1.5f, 0, 0}, 0.5f), true},
        OverlapCase{"sphere off face", box({0, 0, 0}), sphere({1.51f, 0, 0}, 0.5f), false},
        OverlapCase{"sphere at corner inside reach", box({0, 0, 0}), sphere({1.3f, 1.3f, 0}, 0.5f), true},
        OverlapCase{"sphere at corner, boxes of bounds overlap", box({0, 0, 0}), sphere({1.4f, 1.4f, 0}, 0.5f),
                    false},
        OverlapCase{"sphere centre inside box", box({0, 0, 0}), sphere({0.2f, 0.1f, 0}, 0.1f), true},
        OverlapCase{"sphere at rotated box's edge", box({0, 0, 0}, kUnit, roll(45)), sphere({1.6f, 0, 0}, 0.2f),
                    true},
        OverlapCase{"sphere past rotated box's edge", box({0, 0, 0}, kUnit, roll(45)),
                    sphere({1.65f, 0, 0}, 0.2f), false},
        OverlapCase{"spheres touching", sphere({0, 0, 0}, 1), sphere({0, 3, 0}, 2), true},
        OverlapCase{"spheres apart", sphere({0, 0, 0}, 1), sphere({0, 3.01f, 0}, 2), false},
        OverlapCase{"flat box (zero height) on a box top", box({0, 1, 0}, {1, 0, 1}), box({0, 0, 0}), true}),
    [](const auto& info) {
        std::string s = info.param.name;
        // GoogleTest wants only letters, digits and underscores in a test name, so other
        // characters become '_', and the names must stay distinct after that. The cast is needed
        // because isalnum is undefined for a negative char.
        for (char& ch : s) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

struct SeparationCase {
    const char* name;
    Shape a, b;
    // Unit direction from a toward b, the way b has to move to get clear.
    Vec3 normal;
    float distance;
};

class SeparationTable : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(SeparationTable, GivesMinimumTranslation) {
    const SeparationCase& c = GetParam();
    Separation s = separation(c.a, c.b);
    EXPECT_NEAR(s.distance, c.distance, 1e-5f) << c.name;
    EXPECT_NEAR(s.normal.x, c.normal.x, 1e-5f) << c.name;
    EXPECT_NEAR(s.normal.y, c.normal.y, 1e-5f) << c.name;
    EXPECT_NEAR(s.normal.z, c.normal.z, 1e-5f) << c.name;
    if (s.distance < 0) {
        // Moving b out along the normal by the depth leaves them touching, not overlapping deeper.
        Shape moved = c.b;
        // The extra 1e-4 is needed because shapes left exactly touching would still count as
        // overlapping. For a depth of 0.5, b moves 0.5001.
        moved.center += s.normal * (-s.distance + 1e-4f);
        EXPECT_FALSE(overlaps(c.a, moved)) << c.name;
    }
}

// The shallowest axis gives the answer: at (-1.9, 0.3, 0) x overlaps by 0.1 and y by 1.7, so the
// normal is -x. A sphere centre inside a box adds its radius to the way out: from y = 0.9 the top
// face is 0.1 off, and 0.1 + 0.5 gives -0.6.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SeparationTable,
    ::testing::Values(
        SeparationCase{"boxes along +x", box({0, 0, 0}), box({1.5f, 0, 0}), {1, 0, 0}, -0.5f},
        SeparationCase{"boxes along -x", box({0, 0, 0}), box({-1.9f, 0.3f, 0}), {-1, 0, 0}, -0.1f},
        SeparationCase{"box resting into ground", box({0, -1, 0}, {10, 1, 10}), box({3, 0.45f, 2}, {0.5f, 0.5f, 0.5f}),
                       {0, 1, 0}, -0.05f},
        SeparationCase{"boxes apart", box({0, 0, 0}), box({0, 0, 2.5f}), {0, 0, 1}, 0.5f},
        SeparationCase{"rotated box corner into face", box({0, 0, 0}), box({0, 1 + kSqrt2 - 0.1f, 0}, kUnit, roll(45)),
                       {0, 1, 0}, -0.1f},
        SeparationCase{"sphere onto box top", sphere({0, 1.4f, 0}, 0.5f), box({0, 0, 0}), {0, -1, 0}, -0.1f},
        SeparationCase{"box to sphere apart", box({0, 0, 0}), sphere({0, 0, -3}, 1), {0, 0, -1}, 1},
        SeparationCase{"sphere centre inside box", box({0, 0, 0}), sphere({0, 0.9f, 0}, 0.5f), {0, 1, 0}, -0.6f},
        SeparationCase{"spheres", sphere({0, 0, 0}, 1), sphere({1.5f, 0, 0}, 1), {1, 0, 0}, -0.5f}));

struct SweepCase {
    const char* name;
    Shape moving;
    Vec3 delta;
    Shape fixed;
    bool hit;
};

class SweepTable : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTable, FindsOverlapAnywhereAlongTheMove) {
    const SweepCase& c = GetParam();
    EXPECT_EQ(sweepOverlaps(c.moving, c.delta, c.fixed), c.hit) << c.name;
}

// Only 0.1 thick in x. A mover going from x = -5 to 5 is clear of it at both ends, so testing the
// end poses alone would miss the crossing.
const Shape kThinWall = box({0, 0, 0}, {0.05f, 5, 5});

// The turned box's lowest corner is 1.414 below its centre: 2.3 puts it at 0.886, under the top at
// 1, and 2.5 puts it at 1.086. The box that stops short ends with its front at -0.15, 0.1 before
// the wall's face.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SweepTable,
    ::testing::Values(
        SweepCase{"box through thin wall", box({-5, 0, 0}, {0.25f, 0.25f, 0.25f}), {10, 0, 0}, kThinWall, true},
        SweepCase{"box beside thin wall", box({-5, 6, 0}, {0.25f, 0.25f, 0.25f}), {10, 0, 0}, kThinWall, false},
        SweepCase{"box stops short", box({-5, 0, 0}, {0.25f, 0.25f, 0.25f}), {4.6f, 0, 0}, kThinWall, false},
        SweepCase{"rotated box grazes by its corner", box({-2, 2.3f, 0}, kUnit, yaw(0) * roll(45)), {4, 0, 0},
                  box({0, 0, 0}), true},
        SweepCase{"rotated box passes above", box({-2, 2.5f, 0}, kUnit, roll(45)), {4, 0, 0}, box({0, 0, 0}),
                  false},
        SweepCase{"sphere through thin wall", sphere({-5, 0, 0}, 0.25f), {10, 0, 0}, kThinWall, true},
        SweepCase{"sphere skims box top", sphere({-3, 1.45f, 0}, 0.5f), {6, 0, 0}, box({0, 0, 0}), true},
        SweepCase{"sphere clears box top", sphere({-3, 1.55f, 0}, 0.5f), {6, 0, 0}, box({0, 0, 0}), false},
        // Diagonal path x + y = 2.2 passes 0.1414 from the corner (1, 1).
        SweepCase{"sphere cuts the corner", sphere({0, 2.2f, 0}, 0.15f), {2.2f, -2.2f, 0}, box({0, 0, 0}), true},
        SweepCase{"sphere misses the corner", sphere({0, 2.2f, 0}, 0.13f), {2.2f, -2.2f, 0}, box({0, 0, 0}), false},
        SweepCase{"box past sphere, hit", box({-3, 0, 0}, {0.5f, 0.5f, 0.5f}), {6, 0, 0}, sphere({0, 0.9f, 0}, 0.5f),
                  true},
        SweepCase{"box past sphere, corner miss", box({-3, 0, 0}, {0.5f, 0.5f, 0.5f}), {6, 0, 0},
                  sphere({0, 0.9f, 0.9f}, 0.5f), false},
        SweepCase{"sphere past sphere", sphere({-3, 0, 0}, 0.5f), {6, 0, 0}, sphere({0, 0.99f, 0}, 0.5f), true},
        SweepCase{"sphere short of sphere", sphere({-3, 0, 0}, 0.5f), {1.9f, 0, 0}, sphere({0, 0, 0}, 0.5f),
                  false}));

struct RayCase {
    const char* name;
    Shape shape;
    Vec3 from, to;
    bool hit;
    // Share of the path at which the hit lies, 0 at the start and 1 at the end, not a length. It
    // is compared only when hit is true, and so is normal.
    float fraction;
    Vec3 normal;
};

class RayTable : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTable, HitsTheSurfaceOnTheWayIn) {
    const RayCase& c = GetParam();
    // Starts outside 0 to 1, so a hit that left it unset would fail the comparison.
    float f = -1;
    Vec3 n;
    ASSERT_EQ(raycast(c.shape, c.from, c.to - c.from, f, n), c.hit) << c.name;
    if (!c.hit) return;
    EXPECT_NEAR(f, c.fraction, 1e-5f) << c.name;
    EXPECT_NEAR(n.x, c.normal.x, 1e-5f) << c.name;
    EXPECT_NEAR(n.y, c.normal.y, 1e-5f) << c.name;
    EXPECT_NEAR(n.z, c.normal.z, 1e-5f) << c.name;
}

// From x = -5 to 5 the face at -1 is 4 of 10 units along, hence 0.4. The long box turned 90
// degrees lies along y; unturned, its end at -2 would give 0.3. A ray that starts inside a shape
// counts as a miss.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayTable,
    ::testing::Values(
        RayCase{"box front face", box({0, 0, 0}), {-5, 0, 0}, {5, 0, 0}, true, 0.4f, {-1, 0, 0}},
        RayCase{"box top from above", box({0, 0, 0}), {0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, true, 0.4f, {0, 1, 0}},
        RayCase{"turned long box shows its short side", box({0, 0, 0}, {2, 1, 1}, roll(90)), {-5, 0, 0},
                {5, 0, 0}, true, 0.4f, {-1, 0, 0}},
        RayCase{"box too short", box({0, 0, 0}), {-5, 0, 0}, {-1.5f, 0, 0}, false, 0, {}},
        RayCase{"box missed", box({0, 0, 0}), {-5, 1.5f, 0}, {5, 1.5f, 0}, false, 0, {}},
        RayCase{"box starting inside", box({0, 0, 0}), {0, 0, 0}, {5, 0, 0}, false, 0, {}},
        RayCase{"sphere from above", sphere({0, 0, 0}, 1), {0, 5, 0}, {0, -5, 0}, true, 0.4f, {0, 1, 0}},
        RayCase{"sphere missed", sphere({0, 0, 0}, 1), {-5, 1.1f, 0}, {5, 1.1f, 0}, false, 0, {}},
        RayCase{"sphere starting inside", sphere({0, 0, 0}, 1), {0, 0.5f, 0}, {0, 5, 0}, false, 0, {}},
        RayCase{"sphere behind", sphere({0, 0, 0}, 1), {0, 5, 0}, {0, 10, 0}, false, 0, {}}));

TEST(ShapeBounds, CoverTurnedBoxesTightly) {
    // The quarter turn about y swaps the x and z half extents, so the box reaches 2 in x and 1 in
    // z: 1 - 2 = -1, 1 + 2 = 3 and 3 + 1 = 4.
    Aabb b = shapeAabb(box({1, 2, 3}, {1, 0.5f, 2}, yaw(90)));
    EXPECT_NEAR(b.min.x, -1, 1e-5f);
    EXPECT_NEAR(b.max.x, 3, 1e-5f);
    EXPECT_NEAR(b.min.y, 1.5f, 1e-5f);
    EXPECT_NEAR(b.max.z, 4, 1e-5f);
    Aabb s = shapeAabb(sphere({0, 0, 0}, 2));
    EXPECT_EQ(s.max, (Vec3{2, 2, 2}));
    EXPECT_FLOAT_EQ(halfThickness(box({}, {1, 0.2f, 3})), 0.2f);
}

}  // namespace
}  // namespace engine::physics
