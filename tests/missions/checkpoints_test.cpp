/*
 * Drives a body through a row of trigger volumes and checks after each move which links are
 * showing, then checks how long the Missions_Manager instance pointer lasts. Each test builds its
 * objects with a SceneBuilder, adopts the scene and runs one frame before it reads state or moves
 * a body. The trigger handling under test runs inside the frames that moveTo() steps.
 */
#include "missions/checkpoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "missions/Missions_Manager.h"
#include "missions/missions_test_world.h"

namespace carsim {
namespace {

// Three links in a row along z; only the first shows at the start.
struct Chain {
    std::vector<engine::GameObject*> links;
};

Chain chain(enginetest::SceneBuilder& b) {
    Chain c;
    for (int i = 0; i < 3; ++i)
        c.links.push_back(missionstest::volume<checkpoints>(b, "CheckPoint_" + std::to_string(i),
                                                             {0, 0, 20.0f * static_cast<float>(i)})
                              ->gameObject());
    // Linking takes a second pass because each link points at the one after it, which must already
    // exist. Link 2 keeps a null nextCheckPoint, and links 1 and 2 start hidden.
    for (int i = 0; i < 3; ++i) {
        auto* link = c.links[i]->GetComponent<checkpoints>();
        link->mine_Checkpoint = c.links[i];
        if (i + 1 < 3) link->nextCheckPoint = c.links[i + 1];
        if (i > 0) c.links[i]->SetActive(false);
    }
    return c;
}

std::vector<bool> shown(const Chain& c) {
    std::vector<bool> out;
    for (auto* l : c.links) out.push_back(l->activeSelf());
    return out;
}

TEST(checkpoints, EachLinkLeadsToTheNextOneAtATime) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    Chain c = chain(b);
    auto* player = missionstest::body(b, "Car", "Player");
    b.adopt();
    e.runFrames(1);
    EXPECT_EQ(shown(c), (std::vector<bool>{true, false, false}));
    // The volumes are 4 deep and 20 apart, so link 0 ends at z = 2 and link 1 begins at z = 18:
    // one move enters one volume.
    missionstest::moveTo(e, player, {0, 0, 0});
    EXPECT_EQ(shown(c), (std::vector<bool>{false, true, false}));
    missionstest::moveTo(e, player, {0, 0, 20});
    EXPECT_EQ(shown(c), (std::vector<bool>{false, false, true}));
    // The last link has no next one: it just goes.
    missionstest::moveTo(e, player, {0, 0, 40});
    EXPECT_EQ(shown(c), (std::vector<bool>{false, false, false}));
}

TEST(checkpoints, OtherBodiesAreIgnored) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    Chain c = chain(b);
    // Built by the same helper as the player body but with another tag, and moved to the same spot
    // that sets off link 0 in the test above.
    auto* traffic = missionstest::body(b, "TrafficCar", "Untagged");
    b.adopt();
    e.runFrames(1);
    missionstest::moveTo(e, traffic, {0, 0, 0});
    EXPECT_EQ(shown(c), (std::vector<bool>{true, false, false}));
}

TEST(Missions_Manager, IsTheInstanceFromItsSceneStartUntilTheSceneGoes) {
    engine::Engine e;
    {
        enginetest::SceneBuilder b(e);
        auto go = enginetest::object<Missions_Manager>("MissionsManager");
        auto* m = go->GetComponent<Missions_Manager>();
        b.root(std::move(go));
        b.adopt();
        e.runFrames(1);
        EXPECT_EQ(Missions_Manager::instance.get(), m);
    }
    // Adopting another scene unloads the first one and its manager with it, so the pointer has to
    // read null instead of dangling.
    enginetest::SceneBuilder other(e, "MainMenu");
    other.adopt();
    e.runFrames(1);
    EXPECT_EQ(Missions_Manager::instance.get(), nullptr);
}

}  // namespace
}  // namespace carsim
