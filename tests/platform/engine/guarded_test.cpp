// Whatever game code throws, from any hook the engine calls, is logged and
// the frame loop goes on: here a bare `throw 42`, which is no std::exception.
#include "platform/engine/guarded.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/widgets.h"

namespace guardedtest {

using enginetest::SceneBuilder;

// Throws 42 from the one hook named in `hook`; counts its Updates.
class GdThrower : public engine::Behaviour {
    CARSIM_COMPONENT(GdThrower, engine::Behaviour)

public:
    // Boom is declared as an operation so that Invoke and the button binding can reach it by name.
    static void declare(engine::Class<GdThrower>& c) { c.op("Boom", &GdThrower::Boom); }
    // Left empty, it matches no hook and nothing throws.
    std::string hook;
    int updates = 0;

    void Awake() override { maybeThrow("Awake"); }
    void OnEnable() override { maybeThrow("OnEnable"); }
    void Start() override {
        // The coroutine throws only after its co_await, so the exception comes up when the engine
        // resumes it and not inside Start.
        if (hook == "routine") StartCoroutine(LaterThrow());
        // The delay of 0.1 s is five frames at the 0.02 s step of the parameterised test, so the
        // call falls due within its first 20 frames.
        if (hook == "Invoke") Invoke("Boom", 0.1f);
        maybeThrow("Start");
    }
    void Update() override {
        // Counted before the possible throw, so an Update that throws still adds one.
        ++updates;
        maybeThrow("Update");
    }
    void FixedUpdate() override { maybeThrow("FixedUpdate"); }
    void LateUpdate() override { maybeThrow("LateUpdate"); }
    void OnDisable() override { maybeThrow("OnDisable"); }
    void OnDestroy() override { maybeThrow("OnDestroy"); }
    void OnTriggerEnter(engine::Collider&) override { maybeThrow("OnTriggerEnter"); }
    void OnTriggerStay(engine::Collider&) override { maybeThrow("OnTriggerStay"); }
    void OnTriggerExit(engine::Collider&) override { maybeThrow("OnTriggerExit"); }
    void OnCollisionEnter(const engine::Collision&) override { maybeThrow("OnCollisionEnter"); }
    void Boom() {
        // The button is clicked in every case, so Boom must stay quiet unless the case is about
        // Boom itself.
        if (hook == "Invoke" || hook == "Click") throw 42;
    }

private:
    engine::Routine LaterThrow() {
        co_await engine::NextFrame{};
        throw 42;
    }
    void maybeThrow(const char* here) {
        if (hook == here) throw 42;
    }
};
CARSIM_REGISTER(GdThrower)

// Counts frames on an object of its own: proof that the loop went on.
class GdCounter : public engine::Behaviour {
    CARSIM_COMPONENT(GdCounter, engine::Behaviour)

public:
    static void declare(engine::Class<GdCounter>&) {}
    int updates = 0;
    void Update() override { ++updates; }
};
CARSIM_REGISTER(GdCounter)

struct HookCase {
    // The value given to GdThrower::hook, also used as the test's name. It differs from logged for
    // Invoke and Click, which both end up in Boom.
    const char* hook;
    const char* logged;  // the hook as the log line names it
};

class GuardedHooks : public ::testing::TestWithParam<HookCase> {};

TEST_P(GuardedHooks, AThrowOf42IsLoggedAndTheFrameLoopGoesOn) {
    engine::EngineOptions o;
    o.frameStep = 0.02;  // one fixed step per frame
    engine::Engine e(o);
    SceneBuilder b(e);
    // The car starts inside a trigger zone, drives out of it and into a wall.
    auto zone = std::make_unique<engine::GameObject>("Zone");
    auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {4, 4, 4};
    b.root(std::move(zone));
    auto wall = std::make_unique<engine::GameObject>("Wall");
    // With a width of 1 the wall's near face is at x = 5.5, well clear of the zone, which reaches
    // x = 2.
    wall->transform().setLocalPosition({6, 0, 0});
    wall->AddComponent<engine::BoxCollider>()->size = {1, 10, 10};
    b.root(std::move(wall));
    auto carObject = std::make_unique<engine::GameObject>("Car");
    auto* body = carObject->AddComponent<engine::Rigidbody>();
    // Without gravity the car keeps to the x axis and meets both the zone and the wall.
    body->setUseGravity(false);
    carObject->AddComponent<engine::BoxCollider>();
    auto* thrower = carObject->AddComponent<GdThrower>();
    // Set before the scene is adopted, so that the earliest hooks, Awake and OnEnable, already see
    // it.
    thrower->hook = GetParam().hook;
    engine::GameObject* car = b.root(std::move(carObject));
    auto* button = b.root(std::make_unique<engine::GameObject>("Play"))->AddComponent<engine::Button>();
    engine::ButtonBinding bind;
    bind.target = car;
    bind.component = "GdThrower";
    bind.op = "Boom";
    button->onClick.push_back(bind);
    auto* counter = b.root(std::make_unique<engine::GameObject>("Counter"))->AddComponent<GdCounter>();
    b.adopt();

    // At 10 units/s a 0.02 s frame moves the car 0.2 units. The first 20 frames take it to about x
    // = 4, out of the zone, and it hits the wall during the next 20.
    body->setVelocity({10, 0, 0});
    e.runFrames(20);
    button->Click();
    e.runFrames(20);
    // Deactivating brings on OnDisable, and destroying the car afterwards brings on OnDestroy.
    // Both happen in every case, so each hook gets its chance to throw in the same run.
    car->SetActive(false);
    e.frame();
    e.Destroy(car);
    e.runFrames(2);

    // 20 + 20 + 1 + 2 frames. The counter sits on its own object, so it misses a frame only if a
    // throw cut the loop short, and it keeps counting after the car is gone.
    EXPECT_EQ(counter->updates, 43);
    EXPECT_TRUE(enginetest::loggedErrorContaining(
        e, std::string("Exception in GdThrower.") + GetParam().logged + " on 'Car': unknown exception"))
        << ::testing::PrintToString(enginetest::loggedErrors(e));
}

// Names come from hook and not from logged, because test names must be unique and Boom occurs
// twice in logged.
INSTANTIATE_TEST_SUITE_P(
    EveryHook, GuardedHooks,
    ::testing::Values(HookCase{"Awake", "Awake"}, HookCase{"OnEnable", "OnEnable"}, HookCase{"Start", "Start"},
                      HookCase{"Update", "Update"}, HookCase{"FixedUpdate", "FixedUpdate"},
                      HookCase{"LateUpdate", "LateUpdate"}, HookCase{"OnDisable", "OnDisable"},
                      HookCase{"OnDestroy", "OnDestroy"}, HookCase{"OnTriggerEnter", "OnTriggerEnter"},
                      HookCase{"OnTriggerStay", "OnTriggerStay"}, HookCase{"OnTriggerExit", "OnTriggerExit"},
                      HookCase{"OnCollisionEnter", "OnCollisionEnter"}, HookCase{"routine", "routine"},
                      HookCase{"Invoke", "Boom"}, HookCase{"Click", "Boom"}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.hook); });

TEST(Guarded, AThrowingOnEnableStillLeavesTheBehaviourStartedAndUpdated) {
    engine::Engine e;
    SceneBuilder b(e);
    auto go = std::make_unique<engine::GameObject>("Car");
    go->AddComponent<GdThrower>()->hook = "OnEnable";
    auto* thrower = b.root(std::move(go))->GetComponent<GdThrower>();
    b.adopt();
    // Three frames must give three updates, so the throw from OnEnable may not cost the behaviour
    // even its first one.
    e.runFrames(3);
    EXPECT_EQ(thrower->updates, 3);
}

TEST(Guarded, AnSdkCallbackThatThrows42IsLoggedAndTheNextOneStillRuns) {
    engine::Engine e;
    auto& sim = e.service<carsim::adsdk::SimulatedAdSdk>();
    bool second = false;
    // Both callbacks are posted with no delay and so are due in the same frame, the throwing one
    // first; the flag shows that the exception did not drop the one queued behind it.
    sim.post(0, [] { throw 42; });
    sim.post(0, [&] { second = true; });
    e.frame();
    EXPECT_TRUE(second);
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "ad event handler failed: unknown exception"));
}

}  // namespace guardedtest
