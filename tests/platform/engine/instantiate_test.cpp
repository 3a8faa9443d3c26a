// Instantiate and the deep copy behind it (cloneTree in scene_loader.h).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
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

// Shared by every InPart, since the hooks are called by the engine and cannot reach the fixture.
// SetUp clears it, because a global outlives a single test.
CallLog gLog;

// A struct kept in a list field, so that copying meets a reference two levels deep: inside a
// struct that is itself inside an array.
struct InSeat {
    static constexpr const char* kStructName = "InSeat";
    static void declare(engine::StructBuilder<InSeat>& s) { s.field("who", &InSeat::who); }
    engine::Ref<engine::GameObject> who;
};

// Carries a reference in each shape these tests need: to an object, to a component, to a
// transform, in a list and in a list of structs. Its hooks record which objects woke, and in which
// order.
class InPart : public engine::Behaviour {
    CARSIM_COMPONENT(InPart, engine::Behaviour)

public:
    // These names are the keys that the JSON in SetUp uses. A field left out here could not be
    // filled from that text.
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
    // Set by code in SetUp and not by the JSON, because its target lies outside the template and
    // must survive copying unchanged.
    engine::Ref<engine::GameObject> outside;
    engine::Ref<InPart> peer;
    engine::Ref<engine::Transform> mount;
    std::vector<engine::Ref<engine::GameObject>> many;
    std::vector<InSeat> seats;

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }

private:
    // The path contains the parents' names, so a copy placed under World is logged as
    // "World/Car.Awake", while a root copy is logged as "Car.Awake".
    void note(const char* what) { gLog.add(gameObject()->path() + "." + what); }
};
CARSIM_REGISTER(InPart)

class InstantiateTest : public ::testing::Test {
protected:
    // Adopts a live scene with the single root World, then parses a second scene that is never
    // adopted and merely holds the template. The template is Car with the children Body and Spare,
    // and Body has the child Wheel. Spare is switched off.
    void SetUp() override {
        gLog.clear();
        SceneBuilder b(e);
        world = b.root(std::make_unique<engine::GameObject>("World"));
        b.adopt();
        // A template the way a scene file holds one: outside the scene tree.
        std::vector<std::string> errors;
        // Reference paths start at the template's own name. "peer" names an object although the
        // field wants an InPart, so loading has to pick the component on it. The null in "many"
        // must keep its place in the list.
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
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null template.
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
        // The scene owns the template and tmpl is a plain pointer into it, so the holder has to
        // live as long as tmpl is used.
        holder = std::move(scene);
        tmpl = holder->findTemplate("Car");
        tmpl->GetComponent<InPart>()->outside = world;  // a reference out of the template
    }

    // Declared before the holder, and therefore destroyed after it: the parsed scene was loaded
    // through this engine and goes first.
    engine::Engine e;
    engine::GameObject* world = nullptr;
    std::unique_ptr<engine::Scene> holder;
    engine::GameObject* tmpl = nullptr;
};

TEST_F(InstantiateTest, CopiesTheWholeTree) {
    // The given position and rotation replace the pose of the root alone; the children keep their
    // local poses below it.
    engine::GameObject* car = e.Instantiate(*tmpl, {10, 0, 0}, engine::Quat::angleAxis(90, engine::Vec3::up()));
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car, tmpl);
    EXPECT_EQ(car->name, "Car");
    EXPECT_EQ(car->tag, "Player");
    EXPECT_EQ(car->layer, 3);
    // The copy joins the active scene, not the one that holds the template.
    EXPECT_EQ(car->scene(), e.scenes().activeScene());
    ASSERT_NE(car->find("Body/Wheel"), nullptr);
    EXPECT_FALSE(car->find("Spare")->activeSelf()) << "an inactive part stays inactive";
    EXPECT_EQ(car->GetComponent<InPart>()->value, 7);
    EXPECT_EQ(car->find("Body")->transform().localPosition(), (engine::Vec3{0, 1, 0}));
    engine::Vec3 p = car->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    // Body sits at (0, 1, 0) below the root. The turn of 90 degrees is about the up axis, which
    // leaves that offset as it is, so the world height stays 1.
    engine::Vec3 body = car->find("Body")->transform().position();
    EXPECT_NEAR(body.y, 1, 1e-5);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90, 1e-3);
    // Nothing of the copy is shared with the template.
    car->GetComponent<InPart>()->value = 9;
    // Looking up "Body" in the template would fail after this rename if the two trees shared an
    // object.
    car->find("Body")->name = "Chassis";
    EXPECT_EQ(tmpl->GetComponent<InPart>()->value, 7);
    EXPECT_NE(tmpl->find("Body"), nullptr);
    EXPECT_NE(car->GetComponent<InPart>()->id(), tmpl->GetComponent<InPart>()->id());
}

// Every expected target is looked up in the copy by path. Some references point down the tree and
// one points back up, so the result must not depend on the order in which the objects are copied.
TEST_F(InstantiateTest, ReferencesIntoTheTreePointIntoTheCopyOthersKeepTheirTarget) {
    engine::GameObject* car = e.Instantiate(*tmpl, {}, {});
    auto* root = car->GetComponent<InPart>();
    engine::GameObject* body = car->find("Body");
    engine::GameObject* wheel = car->find("Body/Wheel");
    EXPECT_EQ(root->inside.get(), wheel);
    EXPECT_EQ(root->peer.get(), body->GetComponent<InPart>());
    EXPECT_EQ(root->mount.get(), &wheel->transform());
    ASSERT_EQ(root->many.size(), 3u);
    // The path "Car" means the root itself, so this entry has to become the new root.
    EXPECT_EQ(root->many[0].get(), car);
    EXPECT_EQ(root->many[1].get(), body);
    // An empty reference stays in the list as null; dropping it would shift the entries after it.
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
    // Each object gets Awake and OnEnable before its child is reached, and all of it happens
    // inside Instantiate. Spare is inactive and so does not appear.
    EXPECT_EQ(gLog.lines(), lines({"Car.Awake", "Car.OnEnable", "Car/Body.Awake", "Car/Body.OnEnable",
                                   "Car/Body/Wheel.Awake", "Car/Body/Wheel.OnEnable"}));
    gLog.clear();
    e.frame();
    // Start is left to the next frame, which is why the log is cleared in between.
    EXPECT_EQ(gLog.lines(), lines({"Car.Start", "Car/Body.Start", "Car/Body/Wheel.Start"}));
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_FALSE(tmpl->GetComponent<InPart>()->isActiveAndEnabled());
}

TEST_F(InstantiateTest, CopiesAreIndependentOfEachOther) {
    engine::GameObject* a = e.Instantiate(*tmpl, {}, {});
    engine::GameObject* b = e.Instantiate(*tmpl, {}, {});
    EXPECT_EQ(a->GetComponent<InPart>()->inside.get(), a->find("Body/Wheel"));
    EXPECT_EQ(b->GetComponent<InPart>()->inside.get(), b->find("Body/Wheel"));
    // Destruction takes effect in the frame below. Had the second copy's reference pointed into
    // the first tree, it would be empty afterwards.
    e.Destroy(a);
    e.frame();
    EXPECT_TRUE(b->GetComponent<InPart>()->inside);
    // World and the second copy are left.
    EXPECT_EQ(e.scenes().activeScene()->roots().size(), 2u);
}

TEST_F(InstantiateTest, UnderAParentTheCopyKeepsItsLocalPose) {
    world->transform().setPosition({100, 0, 0});
    // The source is a child inside the template, and no pose is given, so its local (0, 1, 0) is
    // kept. With the parent at x 100 the world x becomes 100 + 0.
    engine::GameObject* car = e.Instantiate(*tmpl->find("Body"), &world->transform());
    EXPECT_EQ(car->parent(), world);
    EXPECT_EQ(car->transform().localPosition(), (engine::Vec3{0, 1, 0}));
    EXPECT_NEAR(car->transform().position().x, 100, 1e-4);
}

TEST_F(InstantiateTest, AtAPoseUnderAParentThePoseIsInWorldSpace) {
    world->transform().setPosition({100, 0, 0});
    engine::GameObject* car = e.Instantiate(*tmpl, {5, 0, 0}, {}, &world->transform());
    EXPECT_NEAR(car->transform().position().x, 5, 1e-4);
    // The requested world x of 5 under a parent at x 100 makes a local x of 5 - 100 = -95.
    EXPECT_NEAR(car->transform().localPosition().x, -95, 1e-4);
}

TEST_F(InstantiateTest, UnderAnInactiveParentNothingWakes) {
    world->SetActive(false);
    engine::GameObject* car = e.Instantiate(*tmpl, {}, {}, &world->transform());
    // An active copy below an inactive parent is not active in the hierarchy, so even Awake waits.
    // It comes once, as soon as the parent is switched on.
    EXPECT_TRUE(gLog.lines().empty());
    world->SetActive(true);
    EXPECT_EQ(gLog.count("World/Car.Awake"), 1u);
    EXPECT_TRUE(car->activeInHierarchy());
}

TEST_F(InstantiateTest, CopyOfALiveObjectIsANewObjectWithItsOwnLifecycle) {
    engine::GameObject* first = e.Instantiate(*tmpl, {}, {});
    // This frame gives the first object its Start, so there is a started state that a careless
    // copy could carry over.
    e.frame();
    gLog.clear();
    engine::GameObject* second = e.Instantiate(*first, {}, {});
    // Both objects are called Car and log the same text. The log was cleared after the first one
    // woke and started, so what is counted here belongs to the second.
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
    // A reference copied by its bare address could now lead to one of the fillers. It has to test
    // as empty.
    EXPECT_FALSE(copy->GetComponent<InPart>()->outside);
}

TEST_F(InstantiateTest, CopyOfARendererNeverSharesItsMaterialInstance) {
    engine::Material& paint = e.assets().addMaterial("Paint");
    auto* shown = e.CreateGameObject("Shown");
    auto* r = shown->AddComponent<engine::Renderer>();
    r->sharedMaterial = &paint;
    // Writing through material() gives this renderer a material of its own, so the Paint asset
    // keeps its colour. The copy must take over the look without taking over that instance, or
    // painting one object would paint both.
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
    // Making an object a root is refused here and its parent stays as it was. Moving it to another
    // parent within the same template, as done below, works.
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
    // An empty scene is adopted so that the second engine has an active scene for the copy to
    // join.
    b.adopt();
    engine::GameObject* t = e2.templates().find("Cone");
    ASSERT_NE(t, nullptr);
    engine::GameObject* cone = e2.Instantiate(*t, {1, 2, 3}, {});
    EXPECT_EQ(cone->GetComponent<InPart>()->inside.get(), cone);
    // The template has the same name, yet Find returns the copy, because the template is not part
    // of a scene that is searched.
    EXPECT_EQ(e2.Find("Cone"), cone);
    e2.runFrames(2);
    EXPECT_FALSE(t->activeInHierarchy());
}

// Every registered component, with a value other than its default in every
// declared field, is copied and compared field by field: a field a copy
// constructor forgot would come out with its default.
class EveryDeclaredField : public ::testing::Test {
protected:
    // Sets fields as the loader would, resolving references at once.
    class Reader final : public engine::ReadContext {
    public:
        explicit Reader(EveryDeclaredField& t) : t_(t) {}
        // Problems are collected instead of thrown; the test checks the list after each field it
        // reads.
        void error(std::string_view m) override { t_.problems.push_back(std::string(m)); }
        // Resolves the path against the fixture's scene straight away, so the target must exist
        // before the field is read. valueFor sees to that by creating it. A false result from
        // assign means that the object cannot serve the wanted type.
        void reference(std::string_view path, void* slot, Assign assign, const engine::FieldType* wanted) override {
            engine::GameObject* go = t_.scene.find(path);
            if (!go || !assign(slot, go)) t_.problems.push_back("no " + wanted->name + " at " + std::string(path));
        }
        void* asset(std::string_view kind, std::string_view name) override { return t_.e.assets().byKind(kind, name); }
        // The position inside nested data is not tracked, as the test adds the field name to its
        // own messages.
        void pushIndex(size_t) override {}
        void pushMember(std::string_view) override {}
        void pop() override {}

    private:
        EveryDeclaredField& t_;
    };

    EveryDeclaredField() {
        // valueFor builds an asset name as "Copy" plus the asset kind, so there has to be one
        // asset here for each kind that a field can declare.
        e.assets().addClip("CopyAudioClip", 2);
        e.assets().addSprite("CopySprite");
        e.assets().addTexture("CopyTexture", 2, 2);
        e.assets().addMaterial("CopyMaterial");
        scene.addRoot(std::make_unique<engine::GameObject>("Target"));
    }

    // An object carrying a component that can serve a reference to `cls`; "" when no class can.
    std::string targetFor(const engine::ClassInfo& cls) {
        std::string name = "T_" + cls.name;
        // One target per class is enough: later fields of the same type share it.
        if (scene.find(name)) return name;
        // Any class that can be created and is a kind of `cls` will do, since `cls` itself may
        // have no create function.
        for (const engine::ClassInfo* c : engine::ClassRegistry::get().all())
            if (c->create && c->isA(cls)) {
                auto go = std::make_unique<engine::GameObject>(name);
                go->addComponent(c->create());
                scene.addRoot(std::move(go));
                return name;
            }
        return "";
    }

    // JSON for a value of `t` that differs from `def`; "" when there is none.
    std::string valueFor(const engine::FieldType& t, const nlohmann::json& def) {
        using K = engine::FieldKind;
        auto quoted = [](const std::string& s) { return nlohmann::json(s).dump(); };
        // Each simple kind has a preferred value and a second one for a default that equals the
        // first: an integer with default 7 gets 8. Elements of arrays and structs come in with a
        // null default and so take the preferred value. The fractions are exact in binary, so they
        // come back unchanged from a float.
        switch (t.kind) {
        case K::Bool: return def.is_boolean() && def.get<bool>() ? "false" : "true";
        case K::Int: return def.is_number_integer() && def.get<int64_t>() == 7 ? "8" : "7";
        case K::Float: return def.is_number() && def.get<double>() == 2.5 ? "3.5" : "2.5";
        case K::String: return def == "copied" ? quoted("copied again") : quoted("copied");
        case K::Vec3: return def == nlohmann::json::parse("[1.5, 2.5, 3.5]") ? "[4, 5, 6]" : "[1.5, 2.5, 3.5]";
        case K::Color: return def == nlohmann::json::parse("[0.25, 0.5, 0.75, 0.125]") ? "[1, 0, 0, 1]" : "[0.25, 0.5, 0.75, 0.125]";
        case K::Enum: {
            const auto& names = t.enumInfo->names;
            // With a single name there is nothing different to choose, and the field is skipped.
            if (names.size() < 2) return "";
            int cur = def.is_string() ? t.enumInfo->valueOf(def.get<std::string>()) : -1;
            // Takes the name after the default and wraps round: with three names and the last one
            // as default, (2 + 1) % 3 gives the first. Without a text default cur is -1, which
            // also gives the first.
            return quoted(names[static_cast<size_t>(cur + 1) % names.size()]);
        }
        case K::ObjectRef: return quoted("Target");
        case K::ComponentRef: {
            std::string target = targetFor(*t.componentClass);
            return target.empty() ? "" : quoted(target);
        }
        case K::Asset: return quoted("Copy" + t.assetKind);
        case K::Array: {
            // An array has a value only if its element has one; the element is then repeated.
            std::string v = valueFor(*t.element, nullptr);
            return v.empty() ? "" : "[" + v + ", " + v + "]";
        }
        case K::Struct: {
            std::string o;
            for (const auto& f : t.structInfo->fields) {
                std::string v = valueFor(*f.type, nullptr);
                // A member without a possible value is left out, so the struct is still tested
                // with the members that have one.
                if (v.empty()) continue;
                o += (o.empty() ? "" : ", ") + quoted(f.name) + ": " + v;
            }
            return "{" + o + "}";
        }
        case K::Any: return "7";
        }
        return "";
    }

    engine::Engine e;
    engine::Scene scene{e, "Copies"};
    std::vector<std::string> problems;
};

TEST_F(EveryDeclaredField, IsCopiedByInstantiate) {
    size_t classes = 0, fields = 0;
    std::set<std::string> copied;
    for (const engine::ClassInfo* cls : engine::ClassRegistry::get().all()) {
        if (!cls->create) continue;
        SCOPED_TRACE(cls->name);
        // Stays untouched and supplies the defaults, while a second instance below receives the
        // new values.
        std::unique_ptr<engine::Component> fresh = cls->create();
        auto holder = std::make_unique<engine::GameObject>("Subject_" + cls->name);
        engine::Component* c = holder->addComponent(cls->create());
        engine::GameObject* subject = scene.addRoot(std::move(holder));
        std::vector<std::pair<const engine::FieldInfo*, nlohmann::json>> set;
        for (const engine::FieldInfo& f : cls->fields) {
            nlohmann::json def = f.access->write(fresh.get());
            std::string text = valueFor(*f.type, def);
            if (text.empty()) continue;
            engine::DataDocument doc;
            engine::DataSyntaxError syntax;
            ASSERT_TRUE(doc.parse(text, syntax)) << f.name << ": " << text;
            problems.clear();
            Reader reader(*this);
            f.access->read(c, doc.root(), reader);
            ASSERT_TRUE(problems.empty()) << f.name << ": " << ::testing::PrintToString(problems);
            nlohmann::json now = f.access->write(c);
            // If the field still had its default, comparing the copy would prove nothing, so this
            // has to hold first.
            ASSERT_NE(now, def) << f.name << " did not take " << text;
            // Keeps the value as the component writes it, not the text it was read from, so a
            // change of notation on loading does not count as a copying fault.
            set.emplace_back(&f, now);
        }
        std::unique_ptr<engine::GameObject> copy = engine::cloneTree(*subject);
        ASSERT_EQ(copy->components().size(), 1u);
        const engine::Component* cc = copy->components()[0].get();
        for (const auto& [f, want] : set) EXPECT_EQ(f->access->write(cc), want) << f->name << " was not copied";
        ++classes;
        fields += set.size();
        if (!set.empty()) copied.insert(cls->name);
    }
    // Lower bounds, so that the test cannot pass by walking over an empty or mostly skipped
    // registry.
    EXPECT_GT(classes, 50u);
    EXPECT_GT(fields, 300u);
    // Every area's components are among them: the runtime's, the game's, the
    // garage's and the decal painter's, the stunts courses', the path follower's.
    for (const char* name : {"Slider", "Filling_Point", "Garage_Manager", "DragMouseOrbitAutomated", "DecalSurface",
                             "StuntsManager_New", "FinishPoint_Parkour", "PathMover"})
        EXPECT_TRUE(copied.contains(name)) << name;
}

}  // namespace instantiatetest
