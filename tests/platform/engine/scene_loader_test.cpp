#include "platform/engine/scene_loader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/ui/widgets.h"

namespace loadertest {

using enginetest::ScratchData;

class LdPanelUser : public engine::Behaviour {
    CARSIM_COMPONENT(LdPanelUser, engine::Behaviour)

public:
    static void declare(engine::Class<LdPanelUser>& c) {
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
    engine::Ref<engine::Slider> Bar;
    std::vector<engine::Ref<engine::GameObject>> Steps;
    void Show() {}
    void SetLevel(int) {}
    void Open(std::string) {}
    void Focus(engine::Ref<engine::GameObject>) {}
};
CARSIM_REGISTER(LdPanelUser)

class LoaderTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Scene> parse(const std::string& text, const std::string& name = "MainMenu") {
        errors.clear();
        return engine::SceneLoader(e).parse(name, text, "scenes/MainMenu.json", errors);
    }
    engine::Engine e;
    std::vector<std::string> errors;
};

TEST_F(LoaderTest, BuildsTheTreeWithHeadersAndResolvedReferences) {
    auto scene = parse(R"({"scene": "MainMenu", "objects": [
        {"name": "Canvas", "children": [
            {"name": "LoadingPanel", "active": false, "panel": true, "tag": "UI", "layer": 5,
             "children": [{"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 1}]}]},
            {"name": "Manager", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
             "components": [{"type": "LdPanelUser", "Panel": "Canvas/LoadingPanel",
                             "Bar": "Canvas/LoadingPanel/Bar", "Steps": ["Canvas", "Canvas/Manager"]}]}]}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    engine::GameObject* panel = scene->find("Canvas/LoadingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->isPanel);
    EXPECT_EQ(panel->tag, "UI");
    EXPECT_EQ(panel->layer, 5);
    engine::GameObject* mgr = scene->find("Canvas/Manager");
    EXPECT_EQ(mgr->transform().localPosition(), (engine::Vec3{1, 2, 3}));
    EXPECT_NEAR(mgr->transform().localRotation().eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(mgr->transform().localScale(), (engine::Vec3{2, 2, 2}));
    auto* user = mgr->GetComponent<LdPanelUser>();
    EXPECT_EQ(user->Panel.get(), panel);
    EXPECT_EQ(user->Bar.get(), scene->find("Canvas/LoadingPanel/Bar")->GetComponent<engine::Slider>());
    ASSERT_EQ(user->Steps.size(), 2u);
    EXPECT_EQ(user->Steps[1].get(), mgr);
    EXPECT_FALSE(mgr->activeInHierarchy()) << "a parsed scene is not live until it is activated";
}

TEST_F(LoaderTest, ReportsEveryProblemNotOnlyTheFirst) {
    auto scene = parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "LdPanelUser", "Panel": "Gone"}]},
        {"name": "B", "colour": 3}]})");
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
}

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
    ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], c.error) << c.name;
}

// The target every binding below aims at: an object with an LdPanelUser.
#define LD_TARGET R"({"name": "T", "components": [{"type": "LdPanelUser", "Panel": "T"}]})"
#define LD_BUTTON(binding) \
    R"({"objects": [)" LD_TARGET R"(, {"name": "Menu", "children": [{"name": "Play", "components": [{"type": "Button", "onClick": [)" binding R"(]}]}]}]})"

INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderErrors,
    ::testing::Values(
        ErrorCase{"not json", R"({"objects": [)",
                  "scenes/MainMenu.json:1:14: not valid JSON: syntax error while parsing value - unexpected end of "
                  "input; expected '[', '{', or a literal"},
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
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(LoaderTest, ButtonBindingsThatResolveAreAccepted) {
    auto scene = parse(LD_BUTTON(R"({"target": "T", "component": "LdPanelUser", "op": "Show"},
                                    {"target": "T", "component": "LdPanelUser", "op": "SetLevel", "arg": 3},
                                    {"target": "T", "component": "LdPanelUser", "op": "Focus", "arg": "Menu"},
                                    {"target": "T", "component": "Behaviour", "op": "Show"})"));
    EXPECT_NE(scene, nullptr) << ::testing::PrintToString(errors);
}

TEST_F(LoaderTest, SceneTemplatesAreCopiedByFromAndReachableByAt) {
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
    EXPECT_EQ(mine->GetComponent<LdPanelUser>()->Panel.get(), mine->find("Body"))
        << "a copy's references point into the copy";
    EXPECT_EQ(mine->transform().localPosition().x, 5.0f);
    // Written back, a template is named as one and a live object by its path.
    const engine::FieldInfo* panelField = LdPanelUser::staticClass().field("Panel");
    EXPECT_EQ(panelField->access->write(scene->find("Spawner")->GetComponent<LdPanelUser>()), "@Car");
    EXPECT_EQ(panelField->access->write(mine->GetComponent<LdPanelUser>()), "Mine/Body");
    EXPECT_EQ(panelField->access->write(tmpl->GetComponent<LdPanelUser>()), "Car/Body");
}

TEST_F(LoaderTest, OverrideSetsTheFieldsOfTheTemplatesComponent) {
    auto scene = parse(R"({"templates": [
            {"name": "Car", "components": [{"type": "LdPanelUser", "Panel": "Car", "Steps": ["Car"]}]}],
        "objects": [
            {"name": "Mine", "from": "Car", "components": [
                {"type": "LdPanelUser", "override": true, "Steps": ["B", "B", "B", "B", "B", "B", "B", "B"]},
                {"type": "LdPanelUser", "Panel": "B"}]},
            {"name": "B"}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    engine::GameObject* mine = scene->find("Mine");
    ASSERT_EQ(mine->components().size(), 2u);
    auto* u = static_cast<LdPanelUser*>(mine->components()[0].get());
    EXPECT_EQ(u->Panel.get(), mine) << "fields not named keep the template's values";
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
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "scenes/MainMenu.json: A: the template's LdPanelUser is overridden twice"}));
}

TEST_F(LoaderTest, OverrideWithoutATemplateComponentAddsOne) {
    auto scene = parse(R"({"objects": [{"name": "A", "components": [
        {"type": "LdPanelUser", "Panel": "A", "Steps": ["A"]},
        {"type": "LdPanelUser", "override": true, "Panel": "A", "Steps": ["A", "A", "A", "A", "A", "A", "A"]}]}]})");
    ASSERT_NE(scene, nullptr) << ::testing::PrintToString(errors);
    EXPECT_EQ(scene->find("A")->components().size(), 2u);
}

TEST_F(LoaderTest, AbsurdlyDeepNestingIsRefusedNotACrash) {
    // Past the loader's limit on objects, and past the JSON reader's on values.
    struct Case {
        int depth;
        const char* error;
    };
    for (Case c : {Case{200, "children nested more than 128 levels deep"}, Case{20000, "nested more than 1024 levels deep"}}) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < c.depth; ++i) text += R"({"name": "n", "children": [)";
        for (int i = 0; i < c.depth; ++i) text += "]}";
        text += "]}";
        auto scene = parse(text);
        EXPECT_EQ(scene, nullptr);
        ASSERT_EQ(errors.size(), 1u) << c.depth;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

TEST(TemplateLibrary, SharedTemplatesLoadFromTheDataDirectory) {
    ScratchData data;
    data.write("templates/vehicles.json", R"({"templates": [
        {"name": "Truck", "components": [{"type": "LdPanelUser", "Panel": "Truck/Cab"}], "children": [{"name": "Cab"}]}]})");
    data.write("templates/bad.json", R"({"templates": [{"name": "Broken", "components": [{"type": "Nope"}]}]})");
    data.scene("Garage", R"({"scene": "Garage", "objects": [{"name": "Parked", "from": "Truck"},
        {"name": "Ref", "components": [{"type": "LdPanelUser", "Panel": "@Truck"}]}]})");
    engine::Engine e(data.options());
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "bad.json: Broken: unknown component 'Nope'"));
    engine::GameObject* truck = e.templates().find("Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_FALSE(truck->activeInHierarchy());
    ASSERT_TRUE(e.scenes().loadNow("Garage"));
    engine::GameObject* parked = e.Find("Parked");
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->GetComponent<LdPanelUser>()->Panel.get(), parked->find("Cab"));
    EXPECT_EQ(e.Find("Ref")->GetComponent<LdPanelUser>()->Panel.get(), truck);
    e.runFrames(3);
    EXPECT_FALSE(truck->activeInHierarchy()) << "a template never becomes active";
}

TEST(TemplateLibrary, TemplateDefinedTwiceIsAnError) {
    ScratchData data;
    data.write("templates/a.json", R"({"templates": [{"name": "Cone"}]})");
    data.write("templates/b.json", R"({"templates": [{"name": "Cone"}]})");
    engine::Engine e(data.options());
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "b.json: Cone: template defined twice"));
}

// ---------------------------------------------------------------------------
// Faults in data files: bounded, and each reported once, clearly.

// Templates L0..L<levels>, each holding two copies of the one before.
std::string nestingTemplates(int levels) {
    std::string t = R"({"templates": [{"name": "L0"})";
    for (int i = 1; i <= levels; ++i) {
        std::string me = std::to_string(i), below = std::to_string(i - 1);
        t += R"(,{"name": "L)" + me + R"(", "children": [{"name": "a", "from": "L)" + below +
             R"("}, {"name": "b", "from": "L)" + below + R"("}]})";
    }
    return t + "]}";
}

TEST(DataFaults, TemplatesThatDoubleAtEveryLevelStopAtTheLimitNamingTheTemplate) {
    ScratchData data;
    data.write("templates/nest.json", nestingTemplates(24));  // 2^25 objects if expanded
    engine::Engine e(data.options());
    std::vector<std::string> errors = enginetest::loggedErrors(e);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("nest.json: L14: the template would make more than 20000 objects"), std::string::npos)
        << errors[0];
    EXPECT_NE(e.templates().find("L13"), nullptr) << "the templates below the limit are there";
    EXPECT_EQ(e.templates().find("L14"), nullptr);
    EXPECT_EQ(e.templates().find("L24"), nullptr);
    EXPECT_TRUE(e.templates().failed("L24"));
}

TEST(DataFaults, ATemplateThatIncludesItselfIsACycle) {
    struct Case {
        const char* name;
        const char* files[2];
        const char* error;
    };
    for (const Case& c : {
             Case{"directly", {R"({"templates": [{"name": "Box", "children": [{"name": "In", "from": "Box"}]}]})", nullptr},
                  "a.json: Box/In: from: template 'Box' includes itself (Box -> Box)"},
             Case{"through another file",
                  {R"({"templates": [{"name": "Car", "children": [{"name": "Seat", "from": "Seat"}]}]})",
                   R"({"templates": [{"name": "Seat", "from": "Car"}]})"},
                  "b.json: Seat: from: template 'Car' includes itself (Car -> Seat -> Car)"},
         }) {
        ScratchData data;
        data.write("templates/a.json", c.files[0]);
        if (c.files[1]) data.write("templates/b.json", c.files[1]);
        engine::Engine e(data.options());
        std::vector<std::string> errors = enginetest::loggedErrors(e);
        ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
    }
}

TEST(DataFaults, ATemplateMayUseOneFromAFileThatSortsAfterIt) {
    ScratchData data;
    data.write("templates/a_cars.json", R"({"templates": [{"name": "Car", "components": [{"type": "LdPanelUser", "Panel": "Car/Wheel"}],
        "children": [{"name": "Wheel", "from": "Wheel"}]}]})");
    data.write("templates/z_parts.json", R"({"templates": [{"name": "Wheel", "tag": "Round",
        "components": [{"type": "LdPanelUser", "Panel": "@Car"}]}]})");
    engine::Engine e(data.options());
    EXPECT_TRUE(enginetest::loggedErrors(e).empty()) << ::testing::PrintToString(enginetest::loggedErrors(e));
    engine::GameObject* car = e.templates().find("Car");
    ASSERT_NE(car, nullptr);
    engine::GameObject* wheel = car->find("Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->tag, "Round");
    EXPECT_EQ(car->GetComponent<LdPanelUser>()->Panel.get(), wheel);
    EXPECT_EQ(wheel->GetComponent<LdPanelUser>()->Panel.get(), car) << "the copy keeps its reference to the template";
}

TEST(DataFaults, JsonSyntaxErrorsNameFileLineAndColumn) {
    ScratchData data;
    data.write("assets.json", "{\n  \"clips\": {\"Beep\": 1,}\n}");
    data.write("templates/bad.json", "{\"templates\": [\n  {\"name\": \"A\"}\n  {\"name\": \"B\"}]}");
    data.scene("Garage", "{\"objects\": [\n\n   {\"name\": tru}]}");
    engine::Engine e(data.options());
    std::vector<std::string> errors = enginetest::loggedErrors(e);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("assets.json:2:23: not valid JSON"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("bad.json:3:3: not valid JSON"), std::string::npos) << errors[1];
    std::vector<std::string> sceneErrors;
    engine::SceneLoader(e).loadFile("Garage", data.dir() / "scenes/Garage.json", sceneErrors);
    ASSERT_EQ(sceneErrors.size(), 1u) << ::testing::PrintToString(sceneErrors);
    EXPECT_NE(sceneErrors[0].find("Garage.json:3:16: not valid JSON"), std::string::npos) << sceneErrors[0];
}

TEST(DataFaults, ABrokenOrMissingLibraryFileIsOneErrorNotOnePerUse) {
    // A scene that names a dozen assets and templates of files that did not load.
    std::string objects;
    for (int i = 0; i < 12; ++i) {
        if (i) objects += ",";
        objects += R"({"name": "O)";
        objects += std::to_string(i);
        objects += R"(", "from": "Crate", "components": [{"type": "Image", "sprite": "Icon"}]})";
    }
    struct Case {
        const char* name;
        const char* assets;     // null: no assets.json at all
        const char* templates;  // the one template file
        const char* fileError;
        const char* sceneError;
    };
    for (const Case& c : {Case{"assets missing", nullptr, R"({"templates": [{"name": "Crate"}]})",
                               "assets.json: cannot be read (no such file)",
                               "Garage.json: 12 asset names not looked up: "},
                          Case{"assets broken", "{\"sprites\": [", R"({"templates": [{"name": "Crate"}]})",
                               "assets.json:1:14: not valid JSON", "Garage.json: 12 asset names not looked up: "},
                          Case{"templates broken", R"({"sprites": ["Icon"]})", "{\"templates\": [{}",
                               "props.json:1:18: not valid JSON", "Garage.json: 12 template names not found: "}}) {
        ScratchData data;
        if (c.assets) data.write("assets.json", c.assets);
        else std::filesystem::remove(data.dir() / "assets.json");
        data.write("templates/props.json", c.templates);
        data.scene("Garage", R"({"objects": [)" + objects + "]}");
        engine::Engine e(data.options());
        std::vector<std::string> errors = enginetest::loggedErrors(e);
        ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.fileError), std::string::npos) << c.name << ": " << errors[0];
        std::vector<std::string> sceneErrors;
        engine::SceneLoader(e).loadFile("Garage", data.dir() / "scenes/Garage.json", sceneErrors);
        ASSERT_EQ(sceneErrors.size(), 1u) << c.name << ": " << ::testing::PrintToString(sceneErrors);
        EXPECT_NE(sceneErrors[0].find(c.sceneError), std::string::npos) << c.name << ": " << sceneErrors[0];
    }
}

TEST(DataFaults, ADirectoryWhereAFileShouldBeSaysSo) {
    ScratchData data;
    std::filesystem::remove(data.dir() / "assets.json");
    std::filesystem::create_directories(data.dir() / "assets.json");
    std::filesystem::create_directories(data.dir() / "templates/folder.json");
    std::filesystem::create_directories(data.dir() / "scenes/Garage.json");
    engine::Engine e(data.options());
    std::vector<std::string> errors = enginetest::loggedErrors(e);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("assets.json: is a directory, not a file"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("folder.json: is a directory, not a file"), std::string::npos) << errors[1];
    EXPECT_FALSE(e.scenes().loadNow("Garage"));
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Garage.json: is a directory, not a file"));
}

TEST_F(LoaderTest, MessagesEchoNoNewlinesAndNoMoreThanAShortPieceOfAToken) {
    std::string huge(10000, 'x');
    auto scene = parse(R"({"objects": [{"name": "A\nB", "components": [{"type": "Nope\n)" + huge + R"("},
        {"type": "LdPanelUser", "Panel": "A/)" + huge + R"("}]}], ")" + huge + R"(": 1})");
    EXPECT_EQ(scene, nullptr);
    ASSERT_GE(errors.size(), 3u) << ::testing::PrintToString(errors);
    for (const std::string& m : errors) {
        EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        EXPECT_LT(m.size(), 600u) << m.substr(0, 300);
    }
    std::string text = "{\"objects\": [\"" + huge + "\n";
    parse(text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
    EXPECT_LT(errors[0].size(), 400u) << errors[0];
}

TEST(SceneLoaderFile, MissingFileIsAnError) {
    engine::Engine e;
    std::vector<std::string> errors;
    auto s = engine::SceneLoader(e).loadFile("Garage", "/nonexistent/Garage.json", errors);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "/nonexistent/Garage.json: cannot be read (no such file)");
}

}  // namespace loadertest
