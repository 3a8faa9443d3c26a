/*
 * Checks that scene and template JSON becomes a tree of objects with resolved references, and that
 * mistakes in it give exact, located errors. LoaderTest hands JSON text straight to
 * SceneLoader::parse under a fixed file path, so its tests need no disk, while the TemplateLibrary
 * tests write files to a scratch directory and start an Engine on it. LdPanelUser is the component
 * the JSON names, with the kinds of field and operation that the cases need. Where loading must
 * fail, the result is null and the errors list says why; where it must succeed, that list is
 * printed if it doesn't.
 */
#include "platform/engine/scene_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/ui/widgets.h"

namespace loadertest {

using enginetest::ScratchData;

// The operations are empty because only the loader's checking of button bindings is tested, never
// a click. Between them they cover the argument kinds: none, int, string and object.
class LdPanelUser : public engine::Behaviour {
    CARSIM_COMPONENT(LdPanelUser, engine::Behaviour)

public:
    static void declare(engine::Class<LdPanelUser>& c) {
        // The names given here are the keys and "op" strings that the JSON uses. Only Panel is
        // required, so a scene meant to load must give it for each new LdPanelUser, while Bar and
        // Steps can be left out without an error.
        c.field("Panel", &LdPanelUser::Panel)
            .required()
            .field("Bar", &LdPanelUser::Bar)
            .field("Steps", &LdPanelUser::Steps)
            .op("Show", &LdPanelUser::Show)
            .op("SetLevel", &LdPanelUser::SetLevel)
            .op("Open", &LdPanelUser::Open)
            .op("Focus", &LdPanelUser::Focus);
    }
    engine::Ref<engine::GameObject> Panel;
    // The JSON gives an object path here, just as for Panel, but what gets stored is that object's
    // Slider. An object without one is an error.
    engine::Ref<engine::Slider> Bar;
    // Each element is a reference of its own, filled in after the array has been read, so the
    // array must not be replaced in between.
    std::vector<engine::Ref<engine::GameObject>> Steps;
    void Show() {}
    void SetLevel(int) {}
    void Open(std::string) {}
    void Focus(engine::Ref<engine::GameObject>) {}
};
CARSIM_REGISTER(LdPanelUser)

class LoaderTest : public ::testing::Test {
protected:
    // Clears the list first, so errors holds only this call's problems. The path serves for
    // messages alone, as the text comes from the caller. A "scene" key in the text has to match
    // name, so a text that says "Garage" fails under the default "MainMenu".
    std::unique_ptr<engine::Scene> parse(const std::string& text, const std::string& name = "MainMenu") {
        errors.clear();
        return engine::SceneLoader(e).parse(name, text, "scenes/MainMenu.json", errors);
    }
    engine::Engine e;
    std::vector<std::string> errors;
};

TEST_F(LoaderTest, BuildsTheTreeWithHeadersAndResolvedReferences) {
    // References are written as paths from the scene root. Steps names Canvas/Manager, the very
    // object that holds the component, and the test expects that to resolve like any other path.
    auto scene = parse(R"({"scene": "MainMenu", "objects": [
        {"name": "Canvas", "children": [
            {"name": "LoadingPanel", "active": false, "panel": true, "tag": "UI", "layer": 5,
             "children": [{"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 1}]}]},
            {"name": "Manager", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
             "components": [{"type": "LdPanelUser", "Panel": "Canvas/LoadingPanel",
                             "Bar": "Canvas/LoadingPanel/Bar", "Steps": ["Canvas", "Canvas/Manager"]}]}]}]})");
    // Stops the test on failure and prints the loader's errors, since everything below reads
    // through scene.
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    engine::GameObject* panel = scene->find("Canvas/LoadingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->isPanel);
    EXPECT_EQ(panel->tag, "UI");
    EXPECT_EQ(panel->layer, 5);
    engine::GameObject* mgr = scene->find("Canvas/Manager");
    EXPECT_EQ(mgr->transform().localPosition(), (engine::Vec3{1, 2, 3}));
    // The angle is turned into a rotation and back, which costs a little precision, so it is
    // compared with a tolerance. Position and scale are compared exactly.
    EXPECT_NEAR(mgr->transform().localRotation().eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(mgr->transform().localScale(), (engine::Vec3{2, 2, 2}));
    auto* user = mgr->GetComponent<LdPanelUser>();
    EXPECT_EQ(user->Panel.get(), panel);
    // The path led to an object, yet the field holds the Slider found on it.
    EXPECT_EQ(user->Bar.get(), scene->find("Canvas/LoadingPanel/Bar")->GetComponent<engine::Slider>());
    ASSERT_EQ(user->Steps.size(), 2u);
    EXPECT_EQ(user->Steps[1].get(), mgr);
    EXPECT_FALSE(mgr->activeInHierarchy()) << "a parsed scene is not live until it is activated";
}

TEST_F(LoaderTest, ReportsEveryProblemNotOnlyTheFirst) {
    // Holds three separate faults: the unknown type Nope, the path Gone that leads nowhere, and
    // the key colour. The dangling Panel counts once and isn't reported again as a missing
    // required reference.
    auto scene = parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "LdPanelUser", "Panel": "Gone"}]},
        {"name": "B", "colour": 3}]})");
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
}

// One faulty text with its message. Messages narrow down from the file to the object's path and
// then to the component and field, so a bad layer on B, a child of A, reads "scenes/MainMenu.json:
// A/B: layer: ...".
struct ErrorCase {
    const char* name;
    const char* text;   // a whole scene file
    const char* error;  // the one error expected, in full
};

class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoaderErrors, NameTheFileTheObjectAndTheField) {
    const ErrorCase& c = GetParam();
    auto scene = parse(c.text);
    EXPECT_EQ(scene, nullptr) << c.name;
    // One fault must not set off follow-up errors. The assert also keeps errors[0] from being read
    // when the list is empty.
    ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
    // Compares the whole message, so a change of wording in the loader has to be made in the table
    // below too.
    EXPECT_EQ(errors[0], c.error) << c.name;
}

// The target every binding below aims at: an object with an LdPanelUser.
#define LD_TARGET R"({"name": "T", "components": [{"type": "LdPanelUser", "Panel": "T"}]})"
// Builds a scene with T and a Button at Menu/Play whose onClick list holds binding, so errors for
// a single binding begin with "Menu/Play: Button.onClick[0]". The pieces are joined as adjacent
// string literals, so binding must be a literal too. Commas inside it don't split the macro
// argument, which lets one literal carry several bindings.
#define LD_BUTTON(binding) \
    R"({"objects": [)" LD_TARGET R"(, {"name": "Menu", "children": [{"name": "Play", "components": [{"type": "Button", "onClick": [)" binding R"(]}]}]}]})"

// Each text has one fault and is otherwise valid. Where the fault lies elsewhere, LdPanelUser gets
// a Panel that points at an existing object, as a missing required reference would add a second
// error. The cases go from the file as a whole through object headers, components, fields and
// references to button bindings. The slider case sets only value, so its 2 is judged against the
// default range. A null Panel gives the same message as one left out.
INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderErrors,
    ::testing::Values(
        ErrorCase{"not json", R"({"objects": [)", "scenes/MainMenu.json: not valid JSON"},
        ErrorCase{"not an object", R"([1, 2])", "scenes/MainMenu.json: expected a JSON object with \"objects\""},
        ErrorCase{"no objects", R"({"scene": "MainMenu"})", "scenes/MainMenu.json: missing \"objects\""},
        ErrorCase{"unknown top-level key", R"({"objects": [], "lights": []})",
                  "scenes/MainMenu.json: unknown key 'lights'"},
        ErrorCase{"scene name not a string", R"({"scene": 7, "objects": []})",
                  "scenes/MainMenu.json: unknown scene name 7"},
        ErrorCase{"scene name of another scene", R"({"scene": "Garage", "objects": []})",
                  "scenes/MainMenu.json: names scene 'Garage' but is loaded as 'MainMenu'"},
        ErrorCase{"object without a name", R"({"objects": [{"components": []}]})",
                  "scenes/MainMenu.json: GameObject: every object needs a \"name\" string"},
        ErrorCase{"name with a slash", R"({"objects": [{"name": "a/b"}]})",
                  "scenes/MainMenu.json: a/b: object names must be non-empty and contain no '/'"},
        ErrorCase{"unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})",
                  "scenes/MainMenu.json: A: unknown key 'colour'"},
        ErrorCase{"bad header value", R"({"objects": [{"name": "A", "children": [{"name": "B", "layer": 40}]}]})",
                  "scenes/MainMenu.json: A/B: layer: expected a layer number 0..31"},
        ErrorCase{"bad position", R"({"objects": [{"name": "A", "position": [1, "x", 3]}]})",
                  "scenes/MainMenu.json: A: position: expected an array of 3 numbers"},
        ErrorCase{"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Teleporter"}]}]}]})",
                  "scenes/MainMenu.json: A/B: unknown component 'Teleporter'"},
        ErrorCase{"component without a type", R"({"objects": [{"name": "A", "components": [{"Panel": "A"}]}]})",
                  "scenes/MainMenu.json: A: each component needs a \"type\" string"},
        ErrorCase{"component not creatable", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
                  "scenes/MainMenu.json: A: component 'Transform' cannot be added from scene data"},
        ErrorCase{"override not a flag", R"({"objects": [{"name": "A", "components": [{"type": "LdPanelUser", "override": "yes", "Panel": "A"}]}]})",
                  "scenes/MainMenu.json: A: LdPanelUser.override: expected true or false"},
        ErrorCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "LdPanelUser", "Panel": "A", "Pannel": "A"}]}]})",
                  "scenes/MainMenu.json: A: LdPanelUser.Pannel: unknown field"},
        ErrorCase{"wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "Slider", "maxValue": "one"}]}]})",
                  "scenes/MainMenu.json: A: Slider.maxValue: expected a number"},
        ErrorCase{"dangling reference", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "LdPanelUser", "Panel": "A/C"}]}]}]})",
                  "scenes/MainMenu.json: A/B: LdPanelUser.Panel: no object at path 'A/C'"},
        ErrorCase{"reference to an object lacking the component", R"({"objects": [{"name": "A", "components": [{"type": "LdPanelUser", "Panel": "A", "Bar": "A"}]}]})",
                  "scenes/MainMenu.json: A: LdPanelUser.Bar: object 'A' has no Slider"},
        ErrorCase{"required reference missing", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "LdPanelUser"}]}]}]})",
                  "scenes/MainMenu.json: A/B: LdPanelUser.Panel: required reference is missing"},
        ErrorCase{"required reference null", R"({"objects": [{"name": "A", "components": [{"type": "LdPanelUser", "Panel": null}]}]})",
                  "scenes/MainMenu.json: A: LdPanelUser.Panel: required reference is missing"},
        ErrorCase{"unknown template", R"({"objects": [{"name": "A", "from": "Car"}]})",
                  "scenes/MainMenu.json: A: from: unknown template 'Car'"},
        ErrorCase{"unknown template reference", R"({"objects": [{"name": "A", "components": [{"type": "LdPanelUser", "Panel": "@Car"}]}]})",
                  "scenes/MainMenu.json: A: LdPanelUser.Panel: no object at path '@Car'"},
        ErrorCase{"slider value outside its range", R"({"objects": [{"name": "A", "components": [{"type": "Slider", "value": 2}]}]})",
                  "scenes/MainMenu.json: A: Slider.value: outside minValue..maxValue"},
        ErrorCase{"button operation unknown", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Hide"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: unknown operation 'Hide' of LdPanelUser"},
        ErrorCase{"button component unknown", LD_BUTTON(R"({"target": "T", "component": "Nope", "op": "Show"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: unknown component 'Nope'"},
        ErrorCase{"button component missing on target", LD_BUTTON(R"({"target": "Menu", "component": "LdPanelUser", "op": "Show"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: object 'Menu' has no LdPanelUser"},
        ErrorCase{"button without target", LD_BUTTON(R"({"component": "LdPanelUser", "op": "Show"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: no target object"},
        ErrorCase{"button argument of the wrong kind", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "SetLevel", "arg": "three"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: operation SetLevel takes int: expected an integer"},
        ErrorCase{"button argument where none is taken", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Show", "arg": 1})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: operation Show takes no argument: no argument expected"},
        ErrorCase{"button argument missing", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Open"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: operation Open takes string: expected a string"},
        ErrorCase{"button object argument dangling", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Focus", "arg": "Menu/Stop"})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: operation Focus takes object: no object at path 'Menu/Stop'"},
        ErrorCase{"button binding member unknown", LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Show", "args": 1})"),
                  "scenes/MainMenu.json: Menu/Play: Button.onClick[0]: unknown field 'args' of ButtonBinding"}),
    [](const auto& info) {
        // gtest wants only letters, digits and underscores in a test name, so "unknown top-level
        // key" becomes unknown_top_level_key. Case names that differ only in spaces or punctuation
        // would clash.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(LoaderTest, ButtonBindingsThatResolveAreAccepted) {
    // The first three bindings cover no argument, an int and an object path. The last names the
    // base class Behaviour, yet Show is declared by LdPanelUser: the binding must find the derived
    // component on T and look the operation up there.
    auto scene = parse(LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Show"},
                                    {"target": "T", "component": "LdPanelUser", "op": "SetLevel", "arg": 3},
                                    {"target": "T", "component": "LdPanelUser", "op": "Focus", "arg": "Menu"},
                                    {"target": "T", "component": "Behaviour", "op": "Show"})"));
    EXPECT_NE(scene, nullptr) << ::testing::PrintToString(errors);
}

TEST_F(LoaderTest, SceneTemplatesAreCopiedByFromAndReachableByAt) {
    // "from" makes a copy of the template, whereas "@Car" refers to the template itself. The copy
    // takes the name and position given beside "from", so it is found as Mine and sits at x = 5.
    auto scene = parse(R"({"templates": [
            {"name": "Car", "components": [{"type": "LdPanelUser", "Panel": "Car/Body"}],
             "children": [{"name": "Body"}]}],
        "objects": [
            {"name": "Spawner", "components": [{"type": "LdPanelUser", "Panel": "@Car"}]},
            {"name": "Mine", "from": "Car", "position": [5, 0, 0]}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    engine::GameObject* tmpl = scene->findTemplate("Car");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->GetComponent<LdPanelUser>()->Panel.get(), tmpl->find("Body"))
        << "paths inside a template start at its own root";
    EXPECT_EQ(scene->find("Spawner")->GetComponent<LdPanelUser>()->Panel.get(), tmpl);
    engine::GameObject* mine = scene->find("Mine");
    ASSERT_NE(mine, nullptr);
    // The template wrote this path as Car/Body, but in the copy the reference must lead to Mine's
    // own Body, not to the template's.
    EXPECT_EQ(mine->GetComponent<LdPanelUser>()->Panel.get(), mine->find("Body"))
        << "a copy's references point into the copy";
    EXPECT_EQ(mine->transform().localPosition().x, 5.0f);
}

TEST_F(LoaderTest, OverrideSetsTheFieldsOfTheTemplatesComponent) {
    // The first entry has "override" and changes the LdPanelUser copied from Car; the second has
    // none and adds another. B stands after Mine in the list, so references to it can be filled in
    // only once later objects exist.
    auto scene = parse(R"({"templates": [
            {"name": "Car", "components": [{"type": "LdPanelUser", "Panel": "Car", "Steps": ["Car"]}]}],
        "objects": [
            {"name": "Mine", "from": "Car", "components": [
                {"type": "LdPanelUser", "override": true, "Steps": ["B", "B", "B", "B", "B", "B", "B", "B"]},
                {"type": "LdPanelUser", "Panel": "B"}]},
            {"name": "B"}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    engine::GameObject* mine = scene->find("Mine");
    // One overridden and one added. The object's Transform isn't counted in this list.
    ASSERT_EQ(mine->components().size(), 2u);
    // Index 0 is the template's component, changed in place, and index 1 the added one. The
    // static_casts check nothing and rely on both being LdPanelUser.
    auto* u = static_cast<LdPanelUser*>(mine->components()[0].get());
    EXPECT_EQ(u->Panel.get(), mine) << "fields not named keep the template's values";
    // 8 and not 9: the array given by the override replaces the template's single entry instead of
    // extending it.
    ASSERT_EQ(u->Steps.size(), 8u);
    for (const auto& step : u->Steps) EXPECT_EQ(step.get(), scene->find("B"));
    EXPECT_EQ(static_cast<LdPanelUser*>(mine->components()[1].get())->Panel.get(), scene->find("B"));
}

TEST_F(LoaderTest, RepeatedOverrideIsAnErrorNotAStaleWrite) {
    // Reading the same array twice would leave fix-ups aimed at the array the
    // second read replaced.
    auto scene = parse(R"({"templates": [{"name": "Car", "components": [{"type": "LdPanelUser", "Panel": "Car"}]}],
        "objects": [
            {"name": "A", "from": "Car", "components": [
                {"type": "LdPanelUser", "override": true, "Steps": ["A"]},
                {"type": "LdPanelUser", "override": true, "Steps": ["B", "B", "B", "B", "B", "B", "B", "B"]}]},
            {"name": "B"}]})");
    EXPECT_EQ(scene, nullptr);
    // The whole list is compared, so refusing the second override must not bring further errors
    // with it.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "scenes/MainMenu.json: A: the template's LdPanelUser is overridden twice"}));
}

TEST_F(LoaderTest, OverrideWithoutATemplateComponentAddsOne) {
    // An override applies only to a component that came from a template. A has no "from", so the
    // LdPanelUser just before it in the same list isn't a target and a second one is made. That
    // one gives Panel itself, because it has no template values to keep.
    auto scene = parse(R"({"objects": [{"name": "A", "components": [
        {"type": "LdPanelUser", "Panel": "A", "Steps": ["A"]},
        {"type": "LdPanelUser", "override": true, "Panel": "A", "Steps": ["A", "A", "A", "A", "A", "A", "A"]}]}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    EXPECT_EQ(scene->find("A")->components().size(), 2u);
}

TEST_F(LoaderTest, AbsurdlyDeepNestingIsRefusedNotACrash) {
    // Builds balanced, valid JSON: each opening adds one object with a children array and each
    // "]}" closes one, so the refusal has to come from the depth and not from the syntax. At 20000
    // levels, a reader that simply called itself for each child could run out of stack.
    std::string text = R"({"objects": [)";
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "]}";
    auto scene = parse(text);
    EXPECT_EQ(scene, nullptr);
    // A single error for the whole file, not one for each level past the limit.
    ASSERT_EQ(errors.size(), 1u);
    // Matches only this phrase, so the test doesn't depend on what the message says before it.
    EXPECT_NE(errors[0].find("children nested more than 128 levels deep"), std::string::npos) << errors[0];
}

TEST(TemplateLibrary, SharedTemplatesLoadFromTheDataDirectory) {
    ScratchData data;
    // The files must exist before the Engine is built: it loads the templates as it is
    // constructed, and the log and templates() are checked straight afterwards.
    data.write("templates/vehicles.json", R"({"templates": [
        {"name": "Truck", "components": [{"type": "LdPanelUser", "Panel": "Truck/Cab"}], "children": [{"name": "Cab"}]}]})");
    data.write("templates/bad.json", R"({"templates": [{"name": "Broken", "components": [{"type": "Nope"}]}]})");
    data.scene("Garage", R"({"scene": "Garage", "objects": [{"name": "Parked", "from": "Truck"},
        {"name": "Ref", "components": [{"type": "LdPanelUser", "Panel": "@Truck"}]}]})");
    engine::Engine e(data.options());
    // The broken template is logged and doesn't keep Truck, from the other file, from loading.
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "bad.json: Broken: unknown component 'Nope'"));
    engine::GameObject* truck = e.templates().find("Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_FALSE(truck->activeInHierarchy());
    ASSERT_TRUE(e.scenes().loadNow("Garage"));
    engine::GameObject* parked = e.Find("Parked");
    ASSERT_NE(parked, nullptr);
    // Parked is a copy, so its Panel leads to its own Cab. Ref used "@Truck" and so holds the one
    // shared template that templates() returns.
    EXPECT_EQ(parked->GetComponent<LdPanelUser>()->Panel.get(), parked->find("Cab"));
    EXPECT_EQ(e.Find("Ref")->GetComponent<LdPanelUser>()->Panel.get(), truck);
    // Frames run with the scene live, so a template that was activated along with it would show up
    // here.
    e.runFrames(3);
    EXPECT_FALSE(truck->activeInHierarchy()) << "a template never becomes active";
}

TEST(TemplateLibrary, TemplateDefinedTwiceIsAnError) {
    ScratchData data;
    data.write("templates/a.json", R"({"templates": [{"name": "Cone"}]})");
    data.write("templates/b.json", R"({"templates": [{"name": "Cone"}]})");
    engine::Engine e(data.options());
    // The clash is charged to b.json, so a.json has to be read first. The message depends on that
    // order.
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "b.json: Cone: template defined twice"));
}

TEST(SceneLoaderFile, MissingFileIsAnError) {
    engine::Engine e;
    std::vector<std::string> errors;
    // The error starts with the path exactly as passed in. The scene name "Garage" plays no part
    // in the message.
    auto s = engine::SceneLoader(e).loadFile("Garage", "/nonexistent/Garage.json", errors);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "/nonexistent/Garage.json: cannot be read");
}

}  // namespace loadertest
