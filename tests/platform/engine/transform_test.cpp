/*
 * Checks how local positions, rotations and scales combine through parents into world poses, how
 * world values are turned back into local ones, and what changing parent does to both. The fixture
 * holds a parent that is moved, turned and scaled and a child one unit in front of it, so the
 * expected numbers can be worked out by hand. Separate tests cover quaternions built from Euler
 * angles or from a forward and an up direction.
 */
#include "platform/engine/transform.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace transformtest {

using enginetest::SceneBuilder;

// Compares each axis with a tolerance of 1e-4, since composed float rotations seldom land exactly
// on whole numbers. The text tells which check failed.
void expectNear(engine::Vec3 a, engine::Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class TransformTest : public ::testing::Test {
protected:
    // The child's local (0, 0, 1) is doubled by the scale, turned to +x by the yaw and added to
    // 10, so its world position is (12, 0, 0). Many of the tests below start from that number.
    void SetUp() override {
        SceneBuilder b(e);
        parent = b.root(std::make_unique<engine::GameObject>("Parent"));
        child = SceneBuilder::child(parent, std::make_unique<engine::GameObject>("Child"));
        b.adopt();
        parent->transform().setPosition({10, 0, 0});
        parent->transform().setEulerAngles({0, 90, 0});  // +z turns to +x
        parent->transform().setLocalScale({2, 2, 2});
        child->transform().setLocalPosition({0, 0, 1});
    }
    engine::Engine e;
    engine::GameObject* parent = nullptr;
    engine::GameObject* child = nullptr;
};

TEST_F(TransformTest, WorldPoseGoesThroughTheParentChain) {
    expectNear(child->transform().position(), {12, 0, 0}, "position");
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
    expectNear(child->transform().lossyScale(), {2, 2, 2}, "scale");
    expectNear(child->transform().forward(), {1, 0, 0}, "forward");
    expectNear(parent->transform().TransformPoint({0, 0, 1}), {12, 0, 0}, "TransformPoint");
    // The inverse undoes the same steps in reverse order: subtract 10, turn back by 90 degrees,
    // halve.
    expectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "InverseTransformPoint");
}

// A group at the origin, unturned and unscaled, is skipped when poses are
// composed; it must still pass its parent's pose through, and count again as
// soon as it moves.
TEST_F(TransformTest, AGroupAtTheOriginPassesItsParentsPoseThrough) {
    engine::Transform& group = e.CreateGameObject("Group", &parent->transform())->transform();
    engine::Transform& leaf = e.CreateGameObject("Leaf", &group)->transform();
    leaf.setLocalPosition({0, 0, 1});
    expectNear(leaf.position(), {12, 0, 0}, "position through the group");
    EXPECT_NEAR(leaf.eulerAngles().y, 90, 1e-3);
    expectNear(leaf.lossyScale(), {2, 2, 2}, "scale through the group");

    // World values set from here on have to be solved against the grandparent's pose, since the
    // group between adds nothing of its own.
    leaf.setPosition({5, 1, 2});
    expectNear(leaf.position(), {5, 1, 2}, "setPosition under the group");
    leaf.LookAt({5, 1, 10}, engine::Vec3::up());
    expectNear(leaf.forward(), {0, 0, 1}, "LookAt under the group");
    // The leaf is 2 units along +z from the pivot (5, 1, 0). A quarter turn about up takes that
    // offset to +x, giving (7, 1, 0).
    leaf.RotateAround({5, 1, 0}, engine::Vec3::up(), 90);
    expectNear(leaf.position(), {7, 1, 0}, "RotateAround under the group");

    // The calls above changed the leaf's local position and rotation. Both are put back so that
    // the next numbers depend on the group alone.
    leaf.setLocalPosition({0, 0, 1});
    leaf.setLocalRotation({});
    // The group's 1 and the leaf's 1 make 2 units, doubled by the parent's scale to 4, so x
    // becomes 10 + 4 = 14.
    group.setLocalPosition({0, 0, 1});
    expectNear(leaf.position(), {14, 0, 0}, "the group moved");
    // The group's 90 degrees add to the parent's 90. Half a turn points forward along -z.
    group.setLocalEulerAngles({0, 90, 0});
    expectNear(leaf.forward(), {0, 0, -1}, "the group turned");
    group.setLocalScale({0.5f, 0.5f, 0.5f});
    expectNear(leaf.lossyScale(), {1, 1, 1}, "the group scaled");
}

// The offset from the parent is (0, 4, 0). The yaw leaves it alone and the scale of 2 halves it,
// so the local position is (0, 2, 0).
TEST_F(TransformTest, SettingAWorldPositionUnderAParentSolvesTheLocalOne) {
    child->transform().setPosition({10, 4, 0});
    expectNear(child->transform().localPosition(), {0, 2, 0}, "local");
    expectNear(child->transform().position(), {10, 4, 0}, "world");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    auto* other = e.CreateGameObject("Other");
    other->transform().setPosition({0, 5, 0});
    child->transform().SetParent(&other->transform());
    expectNear(child->transform().position(), {12, 0, 0}, "kept");
    EXPECT_EQ(child->path(), "Other/Child");
    // Under Other, which stands at (0, 5, 0), the kept world position had become the local (12,
    // -5, 0). Passing false carries those local numbers over unchanged, so this time it is the
    // world position that moves.
    child->transform().SetParent(&parent->transform(), false);
    expectNear(child->transform().localPosition(), {12, -5, 0}, "local kept instead");
}

// The transform keeps its own link to the parent's transform: it must follow
// every way an object changes parent, and a copy must not keep the original's.
TEST_F(TransformTest, TheTransformsParentFollowsTheObjectsParent) {
    // True when the transform's link agrees with the object's own parent, including the case where
    // both are null.
    auto linked = [](const engine::GameObject& go) {
        const engine::GameObject* p = go.parent();
        return go.transform().parent() == (p ? &p->transform() : nullptr);
    };
    auto* other = e.CreateGameObject("Other");
    EXPECT_EQ(child->transform().parent(), &parent->transform());
    child->transform().SetParent(&other->transform());
    EXPECT_EQ(child->transform().parent(), &other->transform());
    child->transform().SetParent(nullptr);
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_TRUE(linked(*child));
    child->transform().SetParent(&parent->transform());
    // The copy goes under another parent and brings a child along. The child must link to the
    // copy's transform and not to that of the object it was copied from.
    engine::GameObject* copy = e.Instantiate(*parent, {0, 0, 0}, engine::Quat::identity(), &other->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), &other->transform());
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(copy->children()[0]->transform().parent(), &copy->transform());
    EXPECT_EQ(parent->copyHeader()->transform().parent(), nullptr);
    for (const engine::GameObject* go : {child, parent, other, copy}) EXPECT_TRUE(linked(*go)) << go->path();
}

// The request would close a loop, and walking up the parents would then not end. It is refused and
// both links stay as they were.
TEST_F(TransformTest, AnObjectCannotBecomeItsOwnAncestor) {
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
}

TEST_F(TransformTest, LookAtTurnsForwardTowardTheTarget) {
    auto* eye = e.CreateGameObject("Eye");
    // The new object stands at the origin, so the target itself is the direction to look in.
    eye->transform().LookAt({0, 0, -5});
    expectNear(eye->transform().forward(), {0, 0, -1}, "back");
    eye->transform().LookAt({3, 3, 0});
    expectNear(eye->transform().forward(), engine::normalize(engine::Vec3{3, 3, 0}), "up and right");
    eye->transform().LookAt(eye->transform().position());  // no direction: unchanged
    expectNear(eye->transform().forward(), engine::normalize(engine::Vec3{3, 3, 0}), "unchanged");
}

struct EulerCase {
    engine::Vec3 degrees;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

// Different angle triples can describe one rotation, so the angles read back are not compared with
// those put in. Both are made into quaternions, whose dot product has size 1 when they mean the
// same turn.
TEST_P(EulerRoundTrip, ReadsBackWhatWasSet) {
    engine::Quat q = engine::Quat::euler(GetParam().degrees);
    engine::Vec3 back = q.eulerAngles();
    engine::Quat again = engine::Quat::euler(back);
    // Same rotation (q and -q are the same turn).
    float d = std::fabs(q.x * again.x + q.y * again.y + q.z * again.z + q.w * again.w);
    EXPECT_NEAR(d, 1.0f, 1e-4);
}

// Includes a negative angle, one above 180, two half turns at once, and a pitch of 89 degrees,
// close to the pole where yaw and roll run together.
INSTANTIATE_TEST_SUITE_P(Transform, EulerRoundTrip,
                         ::testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{0, 90, 0}}, EulerCase{{30, 45, 60}},
                                           EulerCase{{-20, 270, 10}}, EulerCase{{89, 0, 0}},
                                           EulerCase{{0, 180, 180}}));

TEST(TransformNoScene, ZeroScaleDoesNotProduceNaN) {
    engine::GameObject go("Flat");
    // The inverse has to divide by the scale, and x is zero here. The result may be any number as
    // long as it is finite.
    go.transform().setLocalScale({0, 1, 1});
    engine::Vec3 l = go.transform().InverseTransformPoint({1, 1, 1});
    EXPECT_TRUE(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.z));
}

}  // namespace transformtest

namespace transformtest {

struct LookCase {
    const char* what;
    engine::Vec3 forward, up;
    engine::Vec3 wantUp;  // the up axis the rotation ends with
};

class LookRotation : public ::testing::TestWithParam<LookCase> {};

// The forward axis has to match exactly while up is merely a hint, so up has its own expected
// value. The length of the right axis shows that no axis collapsed.
TEST_P(LookRotation, ForwardAlongTheDirectionUpTowardTheHint) {
    const LookCase& c = GetParam();
    engine::Quat q = engine::Quat::lookRotation(c.forward, c.up);
    expectNear(q * engine::Vec3::forward(), engine::normalize(c.forward), c.what);
    expectNear(q * engine::Vec3::up(), c.wantUp, c.what);
    EXPECT_NEAR(engine::length(q * engine::Vec3::right()), 1.0f, 1e-4) << c.what;
}

// In the oblique case the expected up is the hint with its part along forward removed, scaled to
// length 1: (0.2, 1, 0) becomes about (0.329, 0.743, 0.386) and then (0.365, 0.826, 0.429).
// Looking straight down with world up as the hint, no such part is left, and +z is used as up.
INSTANTIATE_TEST_SUITE_P(
    Transform, LookRotation,
    ::testing::Values(LookCase{"ahead", {0, 0, 1}, {0, 1, 0}, {0, 1, 0}},
                      LookCase{"east, world up", {5, 0, 0}, {0, 1, 0}, {0, 1, 0}},
                      LookCase{"east, forward as up", {1, 0, 0}, {0, 0, 1}, {0, 0, 1}},
                      LookCase{"west, forward as up", {-3, 0, 0}, {0, 0, 1}, {0, 0, 1}},
                      // Parallel to the hint: world up stands in.
                      LookCase{"north, forward as up", {0, 0, 2}, {0, 0, 1}, {0, 1, 0}},
                      LookCase{"straight down", {0, -1, 0}, {0, 1, 0}, {0, 0, 1}},
                      // Each way a basis turns into a quaternion, by its largest diagonal.
                      LookCase{"back", {0, 0, -1}, {0, 1, 0}, {0, 1, 0}},
                      LookCase{"back, upside down", {0, 0, -1}, {0, -1, 0}, {0, -1, 0}},
                      LookCase{"oblique", {1, -2, 3}, {0.2f, 1, 0}, {0.3654017f, 0.8261257f, 0.4289499f}}));

// A zero vector cannot be normalized, so the identity is returned instead of NaN. The comparison
// is exact because nothing is computed.
TEST(LookRotationZero, NoDirectionIsNoTurn) {
    engine::Quat q = engine::Quat::lookRotation({0, 0, 0});
    EXPECT_EQ(q, engine::Quat::identity());
}

// LookAt has a form without an up direction. Given world up explicitly, the other form must end in
// the same pose, so both the forward and the up axis are compared.
TEST(LookRotationMatchesLookAt, WithWorldUpBothAgree) {
    engine::GameObject a("A"), b("B");
    for (engine::Vec3 target : {engine::Vec3{3, 3, 0}, engine::Vec3{-2, -1, -7}, engine::Vec3{0.5f, 0, -4}}) {
        a.transform().LookAt(target);
        b.transform().LookAt(target, engine::Vec3::up());
        expectNear(a.transform().forward(), b.transform().forward(), "forward");
        expectNear(a.transform().up(), b.transform().up(), "up");
    }
}

TEST_F(TransformTest, RotateLocalTurnsAboutTheObjectsOwnAxis) {
    // The parent's yaw of 90 makes the child's own x axis point along world -z.
    child->transform().RotateLocal(engine::Vec3::right(), 90);
    // The child faced +x before the turn. A quarter turn about its own x axis takes forward to
    // straight down and leaves that x axis where it was.
    expectNear(child->transform().forward(), {0, -1, 0}, "own x: nose down");
    expectNear(child->transform().right(), {0, 0, -1}, "own x stays");
}

// The orbit changes position and rotation together. The pivot is at height 0 and the object at
// height 2, and turning about the up axis keeps that height.
TEST_F(TransformTest, RotateAroundOrbitsThePointAndTurnsWithIt) {
    auto* moon = e.CreateGameObject("Moon");
    moon->transform().setPosition({10, 2, 0});
    moon->transform().LookAt({0, 2, 0});
    moon->transform().RotateAround({0, 0, 0}, engine::Vec3::up(), 90);
    // A turn of 90 degrees takes +x to -z, so (10, 2, 0) becomes (0, 2, -10). The object had
    // looked along -x, which the same turn makes +z, again toward the axis.
    expectNear(moon->transform().position(), {0, 2, -10}, "a quarter turn");
    expectNear(moon->transform().forward(), {0, 0, 1}, "still facing the centre");
}

}  // namespace transformtest
