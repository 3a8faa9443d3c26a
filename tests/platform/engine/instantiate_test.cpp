// Instantiate and the deep copy behind it (cloneTree in scene_loader.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/scene_loader.h"

namespace instantiatetest {

using enginetest::CallLog;
using enginetest::lines;
using enginetest::SceneBuilder;

CallLog gLog;

struct InSeat {
    static constexpr const char* kStructName = "InSeat";
    static void declare(engine::StructBuilder<InSeat>& s) { s.field("who", &InSeat::who); }
    engine::Ref<engine::GameObject> who;
};

class InPart : public engine::Behaviour {
    CARSIM_COMPONENT(InPart, engine::Behaviour)

public:
    static void declare(engine::Class<InPart>& c) {
        c.field("value", &InPart::value)
            .field("inside", &InPart::inside)
            .field("outside", &InPart::outside)
            .field("peer", &InPart::peer)
            .field("mount", &InPart::mount)
            .field("many", &InPart::many)
            .field("seats", &InPart::seats);
    }
    int value = 0;
    engine::Ref<engine::GameObject> inside;
    engine::Ref<engine::GameObject> outside;
    engine::Ref<InPart> peer;
    engine::Ref<engine::Transform> mount;
    std::vector<engine::Ref<engine::GameObject>> many;
    std::vector<InSeat> seats;

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }

private:
    void note(const char* what) { gLog.add(gameObject()->path() + "." + what); }
};
CARSIM_REGISTER(InPart)

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        SceneBuilder b(e);
        world = b.root(std::make_unique<engine::GameObject>("World"));
        b.adopt();
        // A template the way a scene file holds one: outside the scene tree.
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Gameplay", R"({"templates": [
            {"name": "Car", "tag": "Player", "layer": 3, "components": [
                {"type": "InPart", "value": 7, "inside": "Car/Body/Wheel", "peer": "Car/Body",
                 "mount": "Car/Body/Wheel", "many": ["Car", "Car/Body", null], "seats": [{"who": "Car/Body"}]}],
             "children": [
                {"name": "Body", "position": [0, 1, 0], "components": [{"type": "InPart", "peer": "Car"}],
                 "children": [{"name": "Wheel", "components": [{"type": "InPart"}]}]},
                {"name": "Spare", "active": false, "components": [{"type": "InPart"}]}]}],
            "objects": []})",
                                                     "t.json", errors);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
        holder = std::move(scene);
        tmpl = holder->findTemplate("Car");
        tmpl->GetComponent<InPart>()->outside = world;  // a reference out of the template
    }

    engine::Engine e;
    engine::GameObject* world = nullptr;
    std::unique_ptr<engine::Scene> holder;
    engine::GameObject* tmpl = nullptr;
};

TEST_F(InstantiateTest, CopiesTheWholeTree) {
    engine::GameObject* car = e.Instantiate(*tmpl, {10, 0, 0}, engine::Quat::angleAxis(90, engine::Vec3::up()));
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car, tmpl);
    EXPECT_EQ(car->name, "Car");
    EXPECT_EQ(car->tag, "Player");
    EXPECT_EQ(car->layer, 3);
    EXPECT_EQ(car->scene(), e.scenes().activeScene());
    ASSERT_NE(car->find("Body/Wheel"), nullptr);
    EXPECT_FALSE(car->find("Spare")->activeSelf()) << "an inactive part stays inactive";
    EXPECT_EQ(car->GetComponent<InPart>()->value, 7);
    EXPECT_EQ(car->find("Body")->transform().localPosition(), (engine::Vec3{0, 1, 0}));
    engine::Vec3 p = car->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    engine::Vec3 body = car->find("Body")->transform().position();
    EXPECT_NEAR(body.y, 1, 1e-5);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90, 1e-3);
    // Nothing of the copy is shared with the template.
    car->GetComponent<InPart>()->value = 9;
    car->find("Body")->name = "Chassis";
    EXPECT_EQ(tmpl->GetComponent<InPart>()->value, 7);
    EXPECT_NE(tmpl->find("Body"), nullptr);
    EXPECT_NE(car->GetComponent<InPart>()->id(), tmpl->GetComponent<InPart>()->id());
}

TEST_F(InstantiateTest, ReferencesIntoTheTreePointIntoTheCopyOthersKeepTheirTarget) {
    engine::GameObject* car = e.Instantiate(*tmpl, {}, {});
    auto* root = car->GetComponent<InPart>();
    engine::GameObject* body = car->find("Body");
    engine::GameObject* wheel = car->find("Body/Wheel");
    EXPECT_EQ(root->inside.get(), wheel);
    EXPECT_EQ(root->peer.get(), body->GetComponent<InPart>());
    EXPECT_EQ(root->mount.get(), &wheel->transform());
    ASSERT_EQ(root->many.size(), 3u);
    EXPECT_EQ(root->many[0].get(), car);
    EXPECT_EQ(root->many[1].get(), body);
    EXPECT_EQ(root->many[2].get(), nullptr);
    ASSERT_EQ(root->seats.size(), 1u);
    EXPECT_EQ(root->seats[0].who.get(), body);
    EXPECT_EQ(body->GetComponent<InPart>()->peer.get(), root) << "a child's reference up to the root";
    EXPECT_EQ(root->outside.get(), world);
    // The template's own references are untouched.
    EXPECT_EQ(tmpl->GetComponent<InPart>()->inside.get(), tmpl->find("Body/Wheel"));
}

TEST_F(InstantiateTest, TheCopyWakesAtOnceAndTheTemplateNever) {
    e.Instantiate(*tmpl, {}, {});
    EXPECT_EQ(gLog.lines(), lines({"Car.Awake", "Car.OnEnable", "Car/Body.Awake", "Car/Body.OnEnable",
                                   "Car/Body/Wheel.Awake", "Car/Body/Wheel.OnEnable"}));
    gLog.clear();
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Car.Start", "Car/Body.Start", "Car/Body/Wheel.Start"}));
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_FALSE(tmpl->GetComponent<InPart>()->isActiveAndEnabled());
}

TEST_F(InstantiateTest, CopiesAreIndependentOfEachOther) {
    engine::GameObject* a = e.Instantiate(*tmpl, {}, {});
    engine::GameObject* b = e.Instantiate(*tmpl, {}, {});
    EXPECT_EQ(a->GetComponent<InPart>()->inside.get(), a->find("Body/Wheel"));
    EXPECT_EQ(b->GetComponent<InPart>()->inside.get(), b->find("Body/Wheel"));
    e.Destroy(a);
    e.frame();
    EXPECT_TRUE(b->GetComponent<InPart>()->inside);
    EXPECT_EQ(e.scenes().activeScene()->roots().size(), 2u);
}

TEST_F(InstantiateTest, UnderAParentTheCopyKeepsItsLocalPose) {
    world->transform().setPosition({100, 0, 0});
    engine::GameObject* car = e.Instantiate(*tmpl->find("Body"), &world->transform());
    EXPECT_EQ(car->parent(), world);
    EXPECT_EQ(car->transform().localPosition(), (engine::Vec3{0, 1, 0}));
    EXPECT_NEAR(car->transform().position().x, 100, 1e-4);
}

TEST_F(InstantiateTest, AtAPoseUnderAParentThePoseIsInWorldSpace) {
    world->transform().setPosition({100, 0, 0});
    engine::GameObject* car = e.Instantiate(*tmpl, {5, 0, 0}, {}, &world->transform());
    EXPECT_NEAR(car->transform().position().x, 5, 1e-4);
    EXPECT_NEAR(car->transform().localPosition().x, -95, 1e-4);
}

TEST_F(InstantiateTest, UnderAnInactiveParentNothingWakes) {
    world->SetActive(false);
    engine::GameObject* car = e.Instantiate(*tmpl, {}, {}, &world->transform());
    EXPECT_TRUE(gLog.lines().empty());
    world->SetActive(true);
    EXPECT_EQ(gLog.count("World/Car.Awake"), 1u);
    EXPECT_TRUE(car->activeInHierarchy());
}

TEST_F(InstantiateTest, CopyOfALiveObjectIsANewObjectWithItsOwnLifecycle) {
    engine::GameObject* first = e.Instantiate(*tmpl, {}, {});
    e.frame();
    gLog.clear();
    engine::GameObject* second = e.Instantiate(*first, {}, {});
    EXPECT_EQ(gLog.count("Car.Awake"), 1u);
    e.frame();
    EXPECT_EQ(gLog.count("Car.Start"), 1u) << "started flags are not copied";
    EXPECT_EQ(second->GetComponent<InPart>()->inside.get(), second->find("Body/Wheel"));
}

TEST_F(InstantiateTest, ReferenceToADestroyedObjectStaysNullInTheCopy) {
    engine::GameObject* gone = e.CreateGameObject("Gone");
    engine::GameObject* car = e.Instantiate(*tmpl, {}, {});
    car->GetComponent<InPart>()->outside = gone;
    e.Destroy(gone);
    e.frame();
    // Allocate a few objects so the freed memory is likely reused.
    for (int i = 0; i < 8; ++i) e.CreateGameObject("Filler");
    engine::GameObject* copy = e.Instantiate(*car, {}, {});
    EXPECT_FALSE(copy->GetComponent<InPart>()->outside);
}

TEST_F(InstantiateTest, CopyOfARendererNeverSharesItsMaterialInstance) {
    engine::Material& paint = e.assets().addMaterial("Paint");
    auto* shown = e.CreateGameObject("Shown");
    auto* r = shown->AddComponent<engine::Renderer>();
    r->sharedMaterial = &paint;
    r->material()->color = engine::Color::black();
    engine::GameObject* copy = e.Instantiate(*shown, {}, {});
    auto* rc = copy->GetComponent<engine::Renderer>();
    EXPECT_EQ(rc->material()->color, engine::Color::black()) << "the copy looks like the original";
    rc->material()->color = engine::Color::white();
    EXPECT_EQ(r->material()->color, engine::Color::black());
    EXPECT_EQ(paint.color, engine::Color::white()) << "the shared asset is untouched";
}

TEST_F(InstantiateTest, PartOfATemplateCannotBecomeARoot) {
    engine::GameObject* body = tmpl->find("Body");
    body->transform().SetParent(nullptr);
    EXPECT_EQ(body->parent(), tmpl);
    body->transform().SetParent(&tmpl->find("Spare")->transform());
    EXPECT_EQ(tmpl->find("Spare/Body"), body);
}

TEST_F(InstantiateTest, TemplatesFromTheLibraryAreCopiedIntoTheActiveScene) {
    enginetest::ScratchData data;
    data.write("templates/props.json", R"({"templates": [{"name": "Cone", "components": [{"type": "InPart", "inside": "Cone"}]}]})");
    engine::Engine e2(data.options());
    SceneBuilder b(e2);
    b.adopt();
    engine::GameObject* t = e2.templates().find("Cone");
    ASSERT_NE(t, nullptr);
    engine::GameObject* cone = e2.Instantiate(*t, {1, 2, 3}, {});
    EXPECT_EQ(cone->GetComponent<InPart>()->inside.get(), cone);
    EXPECT_EQ(e2.Find("Cone"), cone);
    e2.runFrames(2);
    EXPECT_FALSE(t->activeInHierarchy());
}

}  // namespace instantiatetest
