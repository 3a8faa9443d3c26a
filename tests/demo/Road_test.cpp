// The endless road of the shipped "Game" scene: each segment sets out its
// figure group and, from the third on, its barrier rows; it builds the next
// segment ahead of the car and goes, with what nobody hit, once the car has
// left it behind.
#include "demo/Road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "demo/demo_test_scene.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/physics/world.h"

namespace {

using carsim::Road;
using engine::Vec3;

// Moves the car along the road and checks which segments, figures and barriers exist around it.
// Segment k starts at x = 80 * k, and objects are assigned to a segment by their x. driveTo plays
// real frames, so the car can hit things on the way, while teleport jumps and runs a single frame.
// A new segment sets out its pieces in its own start, which comes after the frame that builds it,
// so tests run one more frame before counting.
class RoadSegments : public demotest::DemoScene {
protected:
    void SetUp() override { open(); }
    Road& first() { return *e.Find("Road")->GetComponent<Road>(); }
    // Spots of figure layout `i` of the first segment, in the layout's own space.
    size_t layoutSize(size_t i) { return first().ZombieSpawnMap[i]->children().size(); }
    // Figures standing within the segment that starts at x.
    size_t figuresOn(float x) {
        size_t n = 0;
        for (auto* go : roots("TedyBear"))
            if (go->name == "TedyBear") n += go->transform().position().x >= x && go->transform().position().x < x + 80;
        return n;
    }
    std::vector<engine::GameObject*> barriersOn(float x) {
        std::vector<engine::GameObject*> out;
        for (auto* go : roots("obstacle"))
            if (go->transform().position().x >= x && go->transform().position().x < x + 80) out.push_back(go);
        return out;
    }
    // Drives straight on until the car's x passes `x`, keeping it healthy.
    void driveTo(float x) {
        while (carTransform().position().x < x) {
            // Health is refilled before each frame because a game over would stop the car, and
            // this loop would then never reach x.
            car().hp = 100;
            e.frame();
        }
    }
    void teleport(float x) {
        carTransform().setPosition({x, 0, 0});
        e.frame();
    }
};

TEST_F(RoadSegments, TheFirstSegmentSetsOutTheOpeningGroupFacingTheCarAtRandom) {
    EXPECT_EQ(Road::prefCount, 0);
    ASSERT_EQ(roots("TedyBear").size(), layoutSize(0));
    const engine::GameObject& layout = *first().asd;
    std::set<int> turns;
    for (auto* bear : roots("TedyBear")) {
        bool onSpot = false;
        // The positions are compared exactly, which works because a figure is placed at its spot's
        // own position in the segment's layout copy.
        for (const auto& spot : layout.children()) onSpot |= bear->transform().position() == spot->transform().position();
        EXPECT_TRUE(onSpot) << bear->transform().position().x;
        const float yaw = bear->transform().eulerAngles().y;
        EXPECT_GE(yaw, 220 - 0.01f);
        EXPECT_LE(yaw, 309 + 0.01f);
        // Yaws are rounded to whole degrees, so tiny differences from the conversion to Euler
        // angles do not pass for different turns.
        turns.insert(static_cast<int>(std::lround(yaw)));
    }
    EXPECT_GT(turns.size(), 3u) << "each figure turned its own way";
    EXPECT_TRUE(barriersOn(0).empty());
}

TEST_F(RoadSegments, TenUnitsInTheNextSegmentIsBuiltAtTheFarEndWithTheNextGroup) {
    teleport(9.9f);
    EXPECT_FALSE(first().created);
    EXPECT_EQ(segments().size(), 1u);
    teleport(10.1f);
    ASSERT_EQ(segments().size(), 2u);
    EXPECT_TRUE(first().created);
    EXPECT_EQ(Road::prefCount, 1);
    Road& next = *segments()[1];
    EXPECT_EQ(next.transform().position(), (Vec3{80, 0, 0}));
    EXPECT_EQ(next.car.get(), &carTransform());
    EXPECT_EQ(first().tmp.get(), next.gameObject());
    EXPECT_FALSE(next.created);
    e.frame();  // its start
    EXPECT_EQ(figuresOn(80), layoutSize(1));
    EXPECT_NE(next.asd.get(), first().asd.get()) << "its own layout copy";
    EXPECT_TRUE(barriersOn(80).empty()) << "the second segment has no barriers either";
    // At 30 the car is still more than 10 units into the first segment, so the condition for
    // building holds again; created keeps it from adding a second successor.
    teleport(30);
    EXPECT_EQ(segments().size(), 2u) << "one successor only";
}

TEST_F(RoadSegments, FromTheThirdSegmentOnEverySegmentCarriesTheBarrierRowsMirroredAtRandom) {
    std::set<float> mirror;
    for (int k = 2; k < 12; ++k) {
        // Eleven units into segment k: it was built while the car was on the one before, and it
        // stays until the car reaches 80 * k + 90.
        driveTo(80.0f * static_cast<float>(k) + 11);
        e.frame();
        const auto barriers = barriersOn(80.0f * static_cast<float>(k));
        ASSERT_EQ(barriers.size(), 3u) << "segment " << k;
        const Road* seg = nullptr;
        for (auto* r : segments())
            if (std::fabs(r->transform().position().x - 80.0f * static_cast<float>(k)) < 0.01f) seg = r;
        ASSERT_NE(seg, nullptr);
        ASSERT_NE(seg->aaa.get(), nullptr);
        // A z scale of -1 mirrors the rows across the road. The sign is drawn for each segment,
        // and ten segments give both a chance to turn up.
        mirror.insert(seg->aaa->transform().localScale().z);
        EXPECT_EQ(seg->bbb.get(), barriers.back());
        for (auto* b : barriers) {
            // Stood up across the road: 0.8 deep, 1.1 high, 3.2 wide, on the asphalt.
            const auto* box = b->GetComponent<engine::BoxCollider>();
            const auto shape = e.physics().world().colliderShape(box->physicsId());
            // Rotating the half extents gives the size along the world axes only for quarter
            // turns, as here; vabs removes the signs the rotation leaves.
            const Vec3 lo = shape.center - engine::vabs(shape.rotation * shape.halfExtents);
            EXPECT_NEAR(shape.center.y, 0.55f, 1e-3f);
            EXPECT_NEAR(lo.y, 0, 1e-3f) << "stands on the road";
            // The box's long side is its local y, which has to end up along the world's z, in
            // either direction.
            const Vec3 across = shape.rotation * Vec3{0, 1, 0};
            EXPECT_NEAR(std::fabs(across.z), 1, 1e-4f) << "its width lies across the road";
            // 1.6 is half the width of 3.2, so the centre may lie at most 4.4 from the middle of
            // the road.
            EXPECT_LE(std::fabs(shape.center.z) + 1.6f, 6.0f) << "between the walls";
        }
    }
    EXPECT_EQ(mirror, (std::set<float>{-1, 1})) << "both ways round";
}

TEST_F(RoadSegments, TheGroupFollowsTheSegmentNumberAndStaysOnTheLastOne) {
    const size_t layouts = first().ZombieSpawnMap.size();
    // Runs three segments past the last layout: with 4 layouts, k goes up to 6, and segments 4, 5
    // and 6 repeat layout 3.
    for (size_t k = 1; k < layouts + 3; ++k) {
        const float x = 80.0f * static_cast<float>(k);
        // 80 * k - 69 is 11 units into segment k - 1, just past the 10 at which it builds the next
        // one.
        teleport(x - 69);  // builds segment k
        e.frame();
        EXPECT_EQ(figuresOn(x), layoutSize(std::min(k, layouts - 1))) << "segment " << k;
    }
}

TEST_F(RoadSegments, ASegmentGoesWithItsUnhitFiguresAndBarriersOnceTheCarIsTenPastItsEnd) {
    // Segment 2 ends at 240 and goes at 250, so 248 is close to the limit but still short of it.
    driveTo(248);  // into segment 3; segment 2 (160..240) has barriers, and some of its figures were missed
    Road* passed = nullptr;
    for (auto* r : segments())
        if (r->transform().position().x == 160) passed = r;
    ASSERT_NE(passed, nullptr) << "not yet 10 past its end";
    // Refs read null once their objects are destroyed, so they can still be asked after the
    // segment has gone.
    std::vector<engine::Ref<engine::GameObject>> left{passed->gameObject(), passed->asd, passed->aaa};
    for (auto* go : roots("TedyBear"))
        if (go->name == "TedyBear" && go->transform().position().x < 240) left.emplace_back(go);
    for (auto* go : barriersOn(160)) left.emplace_back(go);
    // The first three entries are the segment, its figure layout and its barrier layout, so more
    // than 3 proves that figures or barriers are among them.
    ASSERT_GT(left.size(), 3u) << "figures or barriers were passed by";
    driveTo(250.5f);
    // One more frame lets destruction that was queued on crossing 250 take effect.
    e.frame();
    for (const auto& ref : left) EXPECT_EQ(ref.get(), nullptr);
    for (auto* r : segments()) EXPECT_GE(r->transform().position().x, 240) << "nothing behind is kept";
}

TEST(RoadData, ASegmentWithoutItsPiecesIsReported) {
    // A bare Road outside any scene has none of its references set, so validate should name each
    // of the pieces looked for below.
    Road r;
    std::vector<std::string> problems;
    r.validate(problems);
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_NE(all.find("bornPoint"), std::string::npos) << all;
    EXPECT_NE(all.find("ZombieSpawnMap"), std::string::npos) << all;
    EXPECT_NE(all.find("ObstaclesSpawnMap[1]"), std::string::npos) << all;
}

}  // namespace
