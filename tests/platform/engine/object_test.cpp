/*
 * Checks that an engine::Ref reads null once its object is gone, whatever removed it: a freed
 * unique_ptr, Destroy, a scene change or the end of the engine. The first tests build objects
 * directly, without an engine; the later ones fill a scene through SceneBuilder, adopt it and
 * compare references before and after the removal. Two small registered behaviours serve as
 * targets, one of them holding a static reference that outlives scenes.
 */
#include "platform/engine/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace objecttest {

using enginetest::object;
using enginetest::SceneBuilder;

// A controller with the game's single-instance pattern.
class ObSingleton : public engine::Behaviour {
    CARSIM_COMPONENT(ObSingleton, engine::Behaviour)

public:
    // Static, so it outlives the scene its target lives in; being a Ref is what lets it read null
    // after the unload.
    static engine::Ref<ObSingleton> instance;
    // Has run by the time adopt() returns, so the tests can use instance without running a frame.
    void Awake() override { instance = this; }
};
CARSIM_REGISTER(ObSingleton)
engine::Ref<ObSingleton> ObSingleton::instance;

class ObPlain : public engine::Behaviour {
    CARSIM_COMPONENT(ObPlain, engine::Behaviour)
};
CARSIM_REGISTER(ObPlain)

TEST(Ref, NullByDefaultAndFromNull) {
    engine::Ref<engine::GameObject> a;
    engine::Ref<engine::GameObject> b = nullptr;
    EXPECT_FALSE(a);
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.get(), nullptr);
}

TEST(Ref, ReadsNullOnceItsObjectIsFreedEvenWhenTheSlotIsReused) {
    engine::Ref<engine::GameObject> stale;
    {
        auto go = std::make_unique<engine::GameObject>("Old");
        stale = go.get();
        EXPECT_EQ(stale->name, "Old");
    }
    EXPECT_FALSE(stale);
    // New objects take the freed slots; the old reference must not see them.
    std::vector<std::unique_ptr<engine::GameObject>> fresh;
    // All 16 stay alive together in the vector, so they occupy different slots and one of them can
    // land on the freed one.
    for (int i = 0; i < 16; ++i) fresh.push_back(std::make_unique<engine::GameObject>("New"));
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.get(), nullptr);
}

TEST(Ref, ComparesByTargetAndConvertsToABase) {
    auto go = std::make_unique<engine::GameObject>("A");
    auto* p = go->AddComponent<ObPlain>();
    engine::Ref<ObPlain> r1 = p, r2 = p;
    EXPECT_TRUE(r1 == r2);
    EXPECT_TRUE(r1 == p);
    engine::Ref<engine::Behaviour> base = r1;
    EXPECT_EQ(base.get(), p);
    engine::Ref<engine::Component> comp = r1;
    EXPECT_EQ(comp.get(), p);
}

TEST(Ref, CopyOfAnObjectIsANewIdentity) {
    auto go = std::make_unique<engine::GameObject>("A");
    auto* p = go->AddComponent<ObPlain>();
    engine::Ref<ObPlain> r = p;
    {
        // Lives only inside this block. If it shared the original's identity, its destruction at
        // the closing brace could clear r as well.
        ObPlain copy(*p);
        EXPECT_NE(copy.id(), p->id());
    }
    EXPECT_TRUE(r) << "destroying a copy leaves the original alive";
}

TEST(Ref, DestroyedObjectAndItsComponentsReadNullAfterTheFrame) {
    engine::Engine e;
    SceneBuilder b(e);
    auto* go = b.root(object<ObPlain>("A"));
    auto* kid = b.child(go, object<ObPlain>("Kid"));
    b.adopt();
    engine::Ref<engine::GameObject> rg = go;
    engine::Ref<ObPlain> rc = go->GetComponent<ObPlain>();
    engine::Ref<engine::Transform> rt = &go->transform();
    engine::Ref<ObPlain> rk = kid->GetComponent<ObPlain>();
    // The four references cover the object, its component, its transform and a child's component;
    // all of them hold until the frame ends and then go together.
    e.Destroy(go);
    EXPECT_TRUE(rg && rc && rt && rk) << "alive until the end of the frame";
    e.frame();
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(rk);
}

TEST(Ref, StaticInstanceOfAnUnloadedSceneIsAbsent) {
    engine::Engine e;
    SceneBuilder first(e, "MainMenu");
    first.root(object<ObSingleton>("Controller"));
    first.adopt();
    ASSERT_TRUE(ObSingleton::instance);
    EXPECT_EQ(ObSingleton::instance->gameObject()->name, "Controller");

    SceneBuilder second(e, "Garage");
    second.root(object<ObPlain>("Other"));
    // Adopting the second scene unloads the first at once, so instance is null with no frame run
    // in between.
    second.adopt();
    EXPECT_FALSE(ObSingleton::instance);
    EXPECT_EQ(ObSingleton::instance.get(), nullptr);
}

TEST(Ref, InstanceKeptAcrossLoadsStaysPresent) {
    engine::Engine e;
    SceneBuilder first(e, "MainMenu");
    auto* c = first.root(object<ObSingleton>("Controller"));
    first.adopt();
    // Has to come before the second adopt, which would otherwise take Controller away with its
    // scene, as in the test above.
    e.scenes().DontDestroyOnLoad(*c);
    SceneBuilder second(e, "Garage");
    second.adopt();
    ASSERT_TRUE(ObSingleton::instance);
    EXPECT_EQ(ObSingleton::instance->gameObject(), c);
}

TEST(Ref, EverythingReadsNullAfterTheEngineIsGone) {
    // Declared outside the block so that it outlives the engine. The frame run inside shows that
    // ordinary frames leave it set.
    engine::Ref<engine::GameObject> r;
    {
        engine::Engine e;
        SceneBuilder b(e);
        r = b.root(object<ObPlain>("A"));
        b.adopt();
        e.frame();
        EXPECT_TRUE(r);
    }
    EXPECT_FALSE(r);
}

}  // namespace objecttest
