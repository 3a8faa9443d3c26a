/*
 * Checks how component classes describe their fields and operations to the engine, and how scene
 * JSON is read into those fields and written back. Small classes declare themselves through
 * `declare` functions; the first tests look at the resulting class descriptions and call
 * operations through them on plain local objects. The `ReflectionLoad` fixture then parses a scene
 * around a given component, so that references, assets and nested values have something to resolve
 * to. The parameterised cases at the end reuse that fixture to feed in one value at a time and
 * check the error it gives, if any.
 */
#include "platform/engine/reflection.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/scene_loader.h"

namespace reflectiontest {

// The order matters, because tests also reach these values by index: 0 is Idle, 1 is Busy, 2 is
// Done. A value added or moved changes what SetMode, Configure and the enum cases at the end
// expect.
enum class RfMode { Idle, Busy, Done };

}  // namespace reflectiontest

// The strings pair with the enumerators by position, so both lists must change together. The
// namespace is closed around this line and the type is written qualified; that qualified spelling
// is also the type name the tests expect, "reflectiontest::RfMode".
CARSIM_ENUM(reflectiontest::RfMode, "Idle", "Busy", "Done")

namespace reflectiontest {

// A plain struct, not a component, used as the element type of an array field. kStructName is what
// type names and errors show, as in "array of RfPoint" or "unknown field 'size' of RfPoint".
struct RfPoint {
    static constexpr const char* kStructName = "RfPoint";
    static void declare(engine::StructBuilder<RfPoint>& s) {
        s.field("label", &RfPoint::label).field("where", &RfPoint::where);
    }
    std::string label;
    engine::Ref<engine::GameObject> where;
};

// Has no data, since only its presence on an object counts: a reference to "T" finds one, while
// "T/Kid" is an existing object without it.
class RfTarget : public engine::Behaviour {
    CARSIM_COMPONENT(RfTarget, engine::Behaviour)
};
CARSIM_REGISTER(RfTarget)

// One field of every kind the declarations support.
class RfAll : public engine::Behaviour {
    CARSIM_COMPONENT(RfAll, engine::Behaviour)

public:
    // The strings are the keys scene JSON uses, and the order of the calls is the order in which
    // the class lists its fields. A field added here also changes the count expected in
    // FieldsListBaseFieldsFirstInDeclarationOrder.
    static void declare(engine::Class<RfAll>& c) {
        c.field("flag", &RfAll::flag)
            .field("count", &RfAll::count)
            .field("speed", &RfAll::speed)
            .field("title", &RfAll::title)
            .field("offset", &RfAll::offset)
            .field("tint", &RfAll::tint)
            .field("mode", &RfAll::mode)
            .field("other", &RfAll::other)
            .field("spot", &RfAll::spot)
            .field("target", &RfAll::target)
            .field("sound", &RfAll::sound)
            .field("list", &RfAll::list)
            .field("points", &RfAll::points)
            .op("SetCount", &RfAll::SetCount)
            .op("SetMode", &RfAll::SetMode)
            .op("SetTitle", &RfAll::SetTitle)
            .op("SetSpeed", &RfAll::SetSpeed)
            .op("Aim", &RfAll::Aim)
            .op("Reset", &RfAll::Reset)
            .op("Configure", &RfAll::Configure);
    }
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    engine::Vec3 offset;
    engine::Color tint;
    RfMode mode = RfMode::Idle;
    engine::Ref<engine::GameObject> other;
    engine::Ref<engine::Transform> spot;
    engine::Ref<RfTarget> target;
    // A plain pointer to a clip that the engine's assets hold; the load test expects the very
    // pointer that `e.assets().clip("Beep")` returns.
    engine::AudioClip* sound = nullptr;
    std::vector<engine::Ref<engine::GameObject>> list;
    std::vector<RfPoint> points;

    void SetCount(int n) { count = n; }
    void SetMode(RfMode m) { mode = m; }
    void Configure(RfMode m, const std::string& t, float s) {
        mode = m;
        title = t;
        speed = s;
    }
    void SetTitle(std::string t) { title = std::move(t); }
    void SetSpeed(float s) { speed = s; }
    void Aim(engine::Ref<engine::GameObject> g) { other = g; }
    void Reset() { count = 0; }
};
CARSIM_REGISTER(RfAll)

// A game base class with a per-frame hook, and a subclass that adds fields.
class RfBase : public engine::Behaviour {
    CARSIM_COMPONENT(RfBase, engine::Behaviour)

public:
    static void declare(engine::Class<RfBase>& c) { c.field("baseValue", &RfBase::baseValue).op("Hit", &RfBase::Hit); }
    int baseValue = 0;
    // Left out of `declare`, so it is missing from the class's field list; the tests read it
    // directly to see which Hit ran.
    int hits = 0;
    void Hit() { hits += 1; }
    // The empty body is enough: overriding the hook at all is what makes the class's `update`
    // entry non-null, for this class and for RfDerived.
    void Update() override {}
};
CARSIM_REGISTER(RfBase)

class RfDerived : public RfBase {
    CARSIM_COMPONENT(RfDerived, RfBase)

public:
    // Declares "Hit" a second time under the base's name, so a lookup on RfDerived has two
    // candidates and must prefer this one.
    static void declare(engine::Class<RfDerived>& c) { c.field("ownValue", &RfDerived::ownValue).op("Hit", &RfDerived::Hit); }
    int ownValue = 0;
    // Hides RfBase::Hit rather than overriding it, as neither is virtual. Adding 10 instead of 1
    // makes the total show which function the operation was bound to.
    void Hit() { hits += 10; }
};
CARSIM_REGISTER(RfDerived)

class RfNoHooks : public engine::Behaviour {
    // Overrides no hook and adds no field, so it is the counterexample for both the hook pointers
    // and `hasRefs`.
    CARSIM_COMPONENT(RfNoHooks, engine::Behaviour)
};
CARSIM_REGISTER(RfNoHooks)

class RfLateOnly : public engine::Behaviour {
    CARSIM_COMPONENT(RfLateOnly, engine::Behaviour)

public:
    void LateUpdate() override {}
};
CARSIM_REGISTER(RfLateOnly)

// A declaration that names its own class.
class RfNode : public engine::Behaviour {
    CARSIM_COMPONENT(RfNode, engine::Behaviour)

public:
    // Both fields refer to RfNode inside RfNode's own declaration, so their types have to lead
    // back to the same class description that holds them.
    static void declare(engine::Class<RfNode>& c) { c.field("next", &RfNode::next).field("all", &RfNode::all); }
    engine::Ref<RfNode> next;
    std::vector<engine::Ref<RfNode>> all;
};
CARSIM_REGISTER(RfNode)

std::vector<std::string> fieldNames(const engine::ClassInfo& c) {
    // Keeps the order of `fields` and does not sort, so a comparison with the result checks order
    // as well as content.
    std::vector<std::string> out;
    for (const auto& f : c.fields) out.push_back(f.name);
    return out;
}

TEST(Reflection, ClassesAreFoundByTheirExactName) {
    auto& reg = engine::ClassRegistry::get();
    // Compares addresses, not names: the registry must hand out the same description object that
    // `staticClass()` returns.
    EXPECT_EQ(reg.find("RfAll"), &RfAll::staticClass());
    EXPECT_EQ(reg.find("rfall"), nullptr);
    EXPECT_EQ(reg.find("Transform"), &engine::Transform::staticClass());
    EXPECT_FALSE(engine::Transform::staticClass().creatable);
    EXPECT_FALSE(engine::Behaviour::staticClass().creatable);
    EXPECT_TRUE(RfAll::staticClass().creatable);
    EXPECT_TRUE(RfAll::staticClass().isBehaviour);
    EXPECT_TRUE(RfAll::staticClass().hasRefs);
    EXPECT_FALSE(RfNoHooks::staticClass().hasRefs);
}

TEST(Reflection, ClassMayReferToItself) {
    const engine::FieldInfo* next = RfNode::staticClass().field("next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->type->componentClass, &RfNode::staticClass());
    EXPECT_EQ(RfNode::staticClass().field("all")->type->name, "array of RfNode");
    engine::Engine e;
    std::vector<std::string> errors;
    // A names B before B appears in the text, and B names A back, so references can only be
    // resolved once both objects exist.
    auto scene = engine::SceneLoader(e).parse("Gameplay", R"({"objects": [
        {"name": "A", "components": [{"type": "RfNode", "next": "B", "all": ["A", "B"]}]},
        {"name": "B", "components": [{"type": "RfNode", "next": "A"}]}]})", "t.json", errors);
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    EXPECT_EQ(scene->find("A")->GetComponent<RfNode>()->next.get(), scene->find("B")->GetComponent<RfNode>());
}

TEST(Reflection, FieldsListBaseFieldsFirstInDeclarationOrder) {
    // One name comes from each level of the hierarchy: "enabled" from Behaviour, "baseValue" from
    // RfBase, "ownValue" from RfDerived.
    EXPECT_EQ(fieldNames(RfDerived::staticClass()), (std::vector<std::string>{"enabled", "baseValue", "ownValue"}));
    // RfAll declares 13 fields itself, and the inherited "enabled" makes 14.
    EXPECT_EQ(fieldNames(RfAll::staticClass()).size(), 14u);
    EXPECT_TRUE(RfDerived::staticClass().isA(RfBase::staticClass()));
    EXPECT_TRUE(RfDerived::staticClass().isA(engine::Behaviour::staticClass()));
    EXPECT_FALSE(RfBase::staticClass().isA(RfDerived::staticClass()));
}

TEST(Reflection, FieldTypesAreNamedForMessages) {
    const auto& c = RfAll::staticClass();
    struct Want { const char* field; engine::FieldKind kind; const char* type; };
    // Rows of the same kind differ in the type name: "spot" and "target" are both component
    // references, told apart by Transform and RfTarget. An array's name is built from its
    // element's.
    for (const Want& w : {Want{"flag", engine::FieldKind::Bool, "bool"}, Want{"count", engine::FieldKind::Int, "int"},
                          Want{"speed", engine::FieldKind::Float, "float"},
                          Want{"mode", engine::FieldKind::Enum, "reflectiontest::RfMode"},
                          Want{"other", engine::FieldKind::ObjectRef, "GameObject"},
                          Want{"spot", engine::FieldKind::ComponentRef, "Transform"},
                          Want{"target", engine::FieldKind::ComponentRef, "RfTarget"},
                          Want{"sound", engine::FieldKind::Asset, "AudioClip"},
                          Want{"list", engine::FieldKind::Array, "array of GameObject"},
                          Want{"points", engine::FieldKind::Array, "array of RfPoint"}}) {
        const engine::FieldInfo* f = c.field(w.field);
        ASSERT_NE(f, nullptr) << w.field;
        EXPECT_EQ(f->type->kind, w.kind) << w.field;
        EXPECT_EQ(f->type->name, w.type) << w.field;
    }
}

TEST(Reflection, OnlyOverriddenHooksAreDispatched) {
    // A null entry means the class does not override that hook.
    EXPECT_EQ(RfNoHooks::staticClass().update, nullptr);
    EXPECT_EQ(RfNoHooks::staticClass().fixedUpdate, nullptr);
    EXPECT_EQ(RfNoHooks::staticClass().lateUpdate, nullptr);
    EXPECT_EQ(RfLateOnly::staticClass().update, nullptr);
    EXPECT_NE(RfLateOnly::staticClass().lateUpdate, nullptr);
    EXPECT_NE(RfBase::staticClass().update, nullptr);
    EXPECT_NE(RfDerived::staticClass().update, nullptr) << "an inherited Update still counts";
}

TEST(Reflection, DerivedOperationOfTheSameNameWins) {
    RfDerived d;
    const engine::OpInfo* hit = RfDerived::staticClass().op("Hit");
    ASSERT_NE(hit, nullptr);
    hit->call(d, engine::OpArg{});
    // Exactly 10 shows that the derived function ran alone; the base one would give 1, and both
    // together 11.
    EXPECT_EQ(d.hits, 10);
    RfBase b;
    RfBase::staticClass().op("Hit")->call(b, engine::OpArg{});
    EXPECT_EQ(b.hits, 1);
}

TEST(Reflection, OperationsTakeTheirDeclaredArgument) {
    const auto& c = RfAll::staticClass();
    EXPECT_EQ(c.op("SetCount")->arg, engine::ArgKind::Int);
    EXPECT_EQ(c.op("SetMode")->arg, engine::ArgKind::Enum);
    EXPECT_EQ(c.op("SetMode")->enumInfo->names.size(), 3u);
    EXPECT_EQ(c.op("SetTitle")->arg, engine::ArgKind::String);
    EXPECT_EQ(c.op("SetSpeed")->arg, engine::ArgKind::Float);
    EXPECT_EQ(c.op("Aim")->arg, engine::ArgKind::Object);
    EXPECT_EQ(c.op("Reset")->arg, engine::ArgKind::None);
    EXPECT_EQ(c.op("Missing"), nullptr);

    RfAll a;
    c.op("SetCount")->call(a, engine::OpArg{7});
    // An enum argument travels as an index, so 2 selects Done.
    c.op("SetMode")->call(a, engine::OpArg{2});
    c.op("SetTitle")->call(a, engine::OpArg{std::string("hi")});
    c.op("SetSpeed")->call(a, engine::OpArg{3});  // an integer is a fine float
    EXPECT_EQ(a.count, 7);
    EXPECT_EQ(a.mode, RfMode::Done);
    EXPECT_EQ(a.title, "hi");
    EXPECT_EQ(a.speed, 3.0f);
    // A wrong argument kind is a caller's bug, asserted where asserts are on
    // (asserts_test); a release build reads it as the type's zero.
    if (!engine::kAssertsEnabled) {
        // `count` still holds 7 from the call above, so reading 0 afterwards proves that the
        // operation ran and stored the zero, rather than being skipped.
        c.op("SetCount")->call(a, engine::OpArg{std::string("x")});
        EXPECT_EQ(a.count, 0);
    }
}

TEST(Reflection, AnOperationMayTakeSeveralArguments) {
    const engine::OpInfo* op = RfAll::staticClass().op("Configure");
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->params.size(), 3u);
    EXPECT_EQ(op->params[0].kind, engine::ArgKind::Enum);
    EXPECT_EQ(op->params[0].enumInfo->name, "reflectiontest::RfMode");
    EXPECT_EQ(op->params[1].kind, engine::ArgKind::String);
    EXPECT_EQ(op->params[2].kind, engine::ArgKind::Float);
    RfAll a;
    // One entry per parameter, in the order of Configure's signature: index 1 for Busy, then the
    // title, then the speed.
    const engine::OpArg args[] = {1, std::string("go"), 2.5f};
    op->callWith(a, args);
    EXPECT_EQ(a.mode, RfMode::Busy);
    EXPECT_EQ(a.title, "go");
    EXPECT_EQ(a.speed, 2.5f);
    // Passes the first argument only. The title was "go" and the speed 2.5, so finding "" and 0
    // shows that missing arguments overwrite old values instead of leaving them alone.
    op->callWith(a, std::span<const engine::OpArg>(args, 1));  // the missing ones read as zero
    EXPECT_EQ(a.title, "");
    EXPECT_EQ(a.speed, 0.0f);
}

class ReflectionLoad : public ::testing::Test {
protected:
    // The clip must exist before a scene is parsed, because `sound` names it: "Beep" then
    // resolves, while "Boop" is reported as unknown.
    ReflectionLoad() { e.assets().addClip("Beep", 0.25f); }

    // Parses a scene with `components` spliced into Holder's component list; T, which has an
    // RfTarget, and its child Kid serve as reference targets. Each call clears `errors` and
    // replaces the scene, so pointers into the previous one must not be kept. The fixture owns the
    // returned scene, which is null if the parser gave none.
    engine::Scene* load(const std::string& components) {
        std::string text = R"({"objects": [
            {"name": "Holder", "components": [)" + components + R"(]},
            {"name": "T", "components": [{"type": "RfTarget"}], "children": [{"name": "Kid"}]}]})";
        errors.clear();
        scene = engine::SceneLoader(e).parse("Gameplay", text, "test.json", errors);
        return scene.get();
    }
    // Needs a successful `load` with an RfAll in it; the scene and Holder are not checked for
    // null.
    RfAll* all() { return scene->find("Holder")->GetComponent<RfAll>(); }

    // Declared before `scene` so that it outlives it: members are destroyed in reverse order, and
    // the scene was built with this engine.
    engine::Engine e;
    std::vector<std::string> errors;
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(ReflectionLoad, EveryFieldKindReadsAndWritesBack) {
    ASSERT_NE(load(R"({"type": "RfAll", "flag": true, "count": -3, "speed": 2.5, "title": "Hello",
                        "offset": [1, 2, 3], "tint": "#FF000080", "mode": "Busy", "other": "T/Kid",
                        "spot": "T", "target": "T", "sound": "Beep", "list": ["T", null, "T/Kid"],
                        "points": [{"label": "p", "where": "T/Kid"}]})"),
              nullptr)
        << ::testing::PrintToString(errors);
    RfAll* a = all();
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->count, -3);
    EXPECT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->title, "Hello");
    EXPECT_EQ(a->offset, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(a->tint.r, 1.0f);
    EXPECT_EQ(a->tint.g, 0.0f);
    // The last two hex digits are alpha: 0x80 is 128, so about 0.502 of full, compared with a
    // tolerance because the fraction is not exact in a float.
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(a->mode, RfMode::Busy);
    EXPECT_EQ(a->other.get(), scene->find("T/Kid"));
    // The same path "T" gives the object's Transform here and its RfTarget on the next line; the
    // declared type of the field picks the component.
    EXPECT_EQ(a->spot.get(), &scene->find("T")->transform());
    EXPECT_EQ(a->target.get(), scene->find("T")->GetComponent<RfTarget>());
    EXPECT_EQ(a->sound, e.assets().clip("Beep"));
    ASSERT_EQ(a->list.size(), 3u);
    // A null in the array keeps its place as an empty reference, so the size stays 3 and the later
    // element stays at index 2.
    EXPECT_EQ(a->list[1].get(), nullptr);
    EXPECT_EQ(a->list[2].get(), scene->find("T/Kid"));
    ASSERT_EQ(a->points.size(), 1u);
    EXPECT_EQ(a->points[0].where.get(), scene->find("T/Kid"));

    const auto& c = RfAll::staticClass();
    // Looks the field up by name and turns its current value into JSON, using the component loaded
    // above. References must come back as the paths they were read from, with nothing added for
    // the component type.
    auto w = [&](const char* f) { return c.field(f)->access->write(a); };
    EXPECT_EQ(w("mode"), "Busy");
    EXPECT_EQ(w("other"), "T/Kid");
    EXPECT_EQ(w("spot"), "T");
    EXPECT_EQ(w("target"), "T");
    EXPECT_EQ(w("sound"), "Beep");
    EXPECT_EQ(w("list"), nlohmann::json::parse(R"(["T", null, "T/Kid"])"));
    EXPECT_EQ(w("points"), nlohmann::json::parse(R"([{"label": "p", "where": "T/Kid"}])"));
    // The JSON library compares integers and floats by value, so this does not depend on whether a
    // whole number is written as 1 or 1.0.
    EXPECT_EQ(w("offset"), nlohmann::json::parse("[1.0, 2.0, 3.0]"));
}

struct ValueCase {
    const char* name;
    const char* component;  // JSON of the RfAll component
    const char* error;      // expected part of the one error; "" for none
};

// Each case gets a fresh fixture, with its own engine and scene, so no case sees another's state.
class ReflectionValues : public ReflectionLoad, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReflectionValues, AreCheckedAgainstTheirKind) {
    const ValueCase& c = GetParam();
    // The case supplies only the members after the type: `"count": "3"` becomes `{"type": "RfAll",
    // "count": "3"}`. The returned scene is ignored, since the verdict lies in `errors`.
    load(std::string(R"({"type": "RfAll", )") + c.component + "}");
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(errors.empty()) << c.name << ": " << ::testing::PrintToString(errors);
        return;
    }
    // Exactly one, so a bad value must neither pass silently nor set off follow-up errors.
    ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
    // `rfind` with position 0 can match only at the start, so this tests a prefix: file, object,
    // then the class and field, as in "test.json: Holder: RfAll.list[1]: no object at path
    // 'Gone'".
    EXPECT_EQ(errors[0].rfind("test.json: Holder: RfAll.", 0), 0u) << c.name << ": " << errors[0];
}

// Several cases sit on a limit. 4294967296 is 2^32, which cut to 32 bits would quietly become 0.
// RfMode has indexes 0 to 2, so 2 loads while 3 and -1 fail. A colour may have six hex digits with
// or without the hash, or be three numbers, but not three digits or five numbers.
INSTANTIATE_TEST_SUITE_P(
    Reflection, ReflectionValues,
    ::testing::Values(
        ValueCase{"int from a string", R"("count": "3")", "expected an integer"},
        ValueCase{"int from a fraction", R"("count": 2.5)", "expected an integer"},
        ValueCase{"int too large", R"("count": 4294967296)", "integer out of range"},
        ValueCase{"bool from a number", R"("flag": 1)", "expected true or false"},
        ValueCase{"float from a string", R"("speed": "fast")", "expected a number"},
        ValueCase{"string from a number", R"("title": 5)", "expected a string"},
        ValueCase{"vector too short", R"("offset": [1, 2])", "expected an array of 3 numbers"},
        ValueCase{"vector of strings", R"("offset": ["a", "b", "c"])", "expected an array of 3 numbers"},
        ValueCase{"colour six digits", R"("tint": "#00ff00")", ""},
        ValueCase{"colour without hash", R"("tint": "00FF00")", ""},
        ValueCase{"colour as numbers", R"("tint": [0.5, 0.5, 0.5])", ""},
        ValueCase{"colour bad digit", R"("tint": "#GG0000")", "expected a colour"},
        ValueCase{"colour three digits", R"("tint": "#FFF")", "expected a colour"},
        ValueCase{"colour five numbers", R"("tint": [1, 1, 1, 1, 1])", "expected a colour"},
        ValueCase{"enum by index", R"("mode": 2)", ""},
        ValueCase{"enum unknown name", R"("mode": "Sleeping")", "expected one of the values of"},
        ValueCase{"enum index out of range", R"("mode": 3)", "expected one of the values of"},
        ValueCase{"enum negative", R"("mode": -1)", "expected one of the values of"},
        ValueCase{"reference not a string", R"("other": 5)", "expected an object path"},
        ValueCase{"dangling reference", R"("other": "Nowhere")", "no object at path 'Nowhere'"},
        ValueCase{"component reference to an object without it", R"("target": "T/Kid")", "has no RfTarget"},
        ValueCase{"unknown asset", R"("sound": "Boop")", "unknown AudioClip 'Boop'"},
        ValueCase{"array from an object", R"("list": {"a": 1})", "expected an array"},
        ValueCase{"array element dangling", R"("list": ["T", "Gone"])", "RfAll.list[1]: no object at path 'Gone'"},
        ValueCase{"struct unknown member", R"("points": [{"label": "p", "size": 3}])", "unknown field 'size' of RfPoint"},
        ValueCase{"struct member of the wrong kind", R"("points": [{"label": 3}])", "RfAll.points[0].label: expected a string"},
        ValueCase{"struct not an object", R"("points": [3])", "expected an object with the fields of RfPoint"},
        ValueCase{"unknown field", R"("colour": "#FFFFFF")", "RfAll.colour: unknown field"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest allows only letters, digits and underscores here, so "int too large" becomes
        // "int_too_large". Names must still differ after this, because duplicates are rejected.
        // The cast is needed because `isalnum` is undefined for negative values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace reflectiontest
