/*
 * Runs an engine over a scratch data directory of small JSON scenes and checks when a requested
 * scene takes over, what happens to its predecessor and how a refused load is reported. The scenes
 * carry a probe component whose lifecycle calls go into one shared log, so order and frame number
 * can be compared as plain strings. A second global holds a callback the probe runs from Update,
 * which lets a test act in the middle of a frame. The fixture resets both globals, writes the
 * scenes and then builds the engine. Tests usually place a first scene with loadNow, request
 * another, run frames and read the log.
 */
#include "platform/engine/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace scenemanagertest {

using enginetest::CallLog;
using enginetest::lines;
using enginetest::ScratchData;

// Global because the engine creates the probes from scene text, leaving no place to hand them a
// pointer. It outlives each engine, so the fixture empties it before building one.
CallLog gLog;
// Left empty, it makes Update do nothing. A test's lambda captures by reference, so it has to be
// dropped before the fixture it refers to is gone.
std::function<void(class SmProbe&)> gOnUpdate;

class SmProbe : public engine::Behaviour {
    CARSIM_COMPONENT(SmProbe, engine::Behaviour)

public:
    // Set in Awake by a kept probe and by nothing else, so a probe without the flag leaves the
    // earlier value in place.
    static engine::Ref<SmProbe> instance;
    // Ties the scene file's "keep" key to the member. The value must be in place before Awake
    // runs, because Awake decides on it.
    static void declare(engine::Class<SmProbe>& c) { c.field("keep", &SmProbe::keep); }
    bool keep = false;  // survives scene changes

    void Awake() override {
        // Noted before the object is moved below, so this line still carries the name of the scene
        // that was loaded. Later lines of a kept object begin with "DontDestroyOnLoad:" instead.
        note("Awake");
        if (keep) {
            instance = this;
            engine().scenes().DontDestroyOnLoad(*gameObject());
        }
    }
    void Start() override { note("Start"); }
    void Update() override {
        // Update writes no log line of its own, which is why the expected sequences go straight to
        // LateUpdate.
        if (gOnUpdate) gOnUpdate(*this);
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }

private:
    void note(const char* what) {
        // Gives text such as "MainMenu:Menu.LateUpdate@2": scene, object, call and frame count.
        // The scene is looked up at the time of the call, so an object that changed scene is
        // logged under its new one.
        gLog.add(gameObject()->scene()->name() + ":" + gameObject()->name + "." + what + "@" +
                 std::to_string(engine().time().frameCount()));
    }
};
CARSIM_REGISTER(SmProbe)
engine::Ref<SmProbe> SmProbe::instance;

// Builds the JSON for a scene with a single object and one SmProbe on it. The names are pasted in
// without escaping, so they must not contain quotes or backslashes.
std::string oneObjectScene(const std::string& scene, const std::string& object, bool keep = false) {
    return R"({"scene": ")" + scene + R"(", "objects": [{"name": ")" + object +
           R"(", "components": [{"type": "SmProbe", "keep": )" + (keep ? "true" : "false") + "}]}]}";
}

class SceneManagerTest : public ::testing::Test {
protected:
    // The scene files are written before the engine is built from data.options(), so they exist by
    // the time a test asks for one.
    SceneManagerTest() {
        gLog.clear();
        gOnUpdate = nullptr;
        data.scene("MainMenu", oneObjectScene("MainMenu", "Menu"));
        data.scene("Garage", oneObjectScene("Garage", "Lift"));
        // One object that goes away with its scene and one that asks to stay, so a single load
        // shows both fates.
        data.scene("Splash", R"({"scene": "Splash", "objects": [
            {"name": "Logo", "components": [{"type": "SmProbe"}]},
            {"name": "Keeper", "components": [{"type": "SmProbe", "keep": true}]}]})");
        // A readable file with a component type that does not exist, for the case where loading
        // fails on the content rather than on the name or the file.
        data.scene("Gameplay", R"({"scene": "Gameplay", "objects": [{"name": "Car", "components": [{"type": "Nope"}]}]})");
        e = std::make_unique<engine::Engine>(data.options());
    }
    ~SceneManagerTest() override { gOnUpdate = nullptr; }

    // Declared before the engine because members are destroyed in reverse order: the engine goes
    // first, while its data directory object is still there.
    ScratchData data;
    std::unique_ptr<engine::Engine> e;
};

// A request made in Update does not cut the frame short. The old scene still gets its LateUpdate,
// then OnDisable and OnDestroy, and the new scene wakes in that same frame 2. Its Start waits for
// frame 3.
TEST_F(SceneManagerTest, LoadSceneSwitchesAtTheEndOfTheFrame) {
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    e->frame();
    gOnUpdate = [&](SmProbe&) {
        // Restricts the request to frame 2. The callback stays installed, so without this test the
        // new scene's probe would ask for Garage again in frame 3.
        if (e->time().frameCount() == 2) {
            EXPECT_TRUE(e->scenes().LoadScene("Garage"));
        }
    };
    // Drops what the first load and frame 1 wrote, Start included, so the comparison below covers
    // frame 2 alone.
    gLog.clear();
    e->frame();
    EXPECT_EQ(gLog.lines(), lines({"MainMenu:Menu.LateUpdate@2", "MainMenu:Menu.OnDisable@2",
                                   "MainMenu:Menu.OnDestroy@2", "Garage:Lift.Awake@2"}));
    EXPECT_EQ(e->scenes().activeScene()->name(), "Garage");
    e->frame();
    EXPECT_EQ(gLog.lines().back(), "Garage:Lift.LateUpdate@3");
    EXPECT_EQ(gLog.count("Garage:Lift.Start@3"), 1u);
}

// Both requests are accepted, but the second replaces the first before the frame ends. Splash is
// skipped altogether: its Logo does not even wake.
TEST_F(SceneManagerTest, LastRequestOfAFrameWins) {
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    EXPECT_TRUE(e->scenes().LoadScene("Splash"));
    EXPECT_TRUE(e->scenes().LoadScene("Garage"));
    e->frame();
    EXPECT_EQ(e->scenes().activeScene()->name(), "Garage");
    EXPECT_EQ(gLog.count("Splash:Logo.Awake@1"), 0u);
}

TEST_F(SceneManagerTest, ReloadingASceneGivesFreshObjects) {
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    // A Ref, unlike a raw pointer, can be asked whether its object still exists. It turns false
    // after the reload although a new object with the same name has taken its place.
    engine::Ref<engine::GameObject> old = e->Find("Menu");
    ASSERT_TRUE(old);
    e->scenes().LoadScene("MainMenu");
    e->frame();
    EXPECT_FALSE(old);
    ASSERT_NE(e->Find("Menu"), nullptr);
}

struct BadLoadCase {
    // Goes into the failure messages and, with other characters replaced, into the generated test
    // name.
    const char* name;
    const char* scene;
    const char* error;  // part of the logged error
};

class BadLoads : public SceneManagerTest, public ::testing::WithParamInterface<BadLoadCase> {};

// The three ways to load refuse in their own form: false, a null operation, false. A refusal must
// leave nothing pending, so three more frames run and the menu's LateUpdate in frame 3 shows that
// the old scene is still being driven.
TEST_P(BadLoads, AreLoggedAndTheCurrentSceneGoesOn) {
    const BadLoadCase& c = GetParam();
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    EXPECT_FALSE(e->scenes().LoadScene(c.scene)) << c.name;
    EXPECT_EQ(e->scenes().LoadSceneAsync(c.scene), nullptr) << c.name;
    EXPECT_FALSE(e->scenes().loadNow(c.scene)) << c.name;
    e->runFrames(3);
    EXPECT_EQ(e->scenes().activeScene()->name(), "MainMenu") << c.name;
    EXPECT_NE(e->Find("Menu"), nullptr) << c.name;
    // A substring search, so a case can give just the part of the message that tells its failure
    // apart.
    EXPECT_TRUE(enginetest::loggedErrorContaining(*e, c.error))
        << c.name << ": " << ::testing::PrintToString(enginetest::loggedErrors(*e));
    EXPECT_EQ(gLog.count("MainMenu:Menu.LateUpdate@3"), 1u) << c.name;
}

// The cases fail at successive stages. The first two are stopped by the list of scene names,
// Gameplay_City passes the list but has no file in the scratch directory, and Gameplay is read but
// names an unknown component.
INSTANTIATE_TEST_SUITE_P(
    SceneManager, BadLoads,
    ::testing::Values(
        BadLoadCase{"unknown name", "Moon",
                    "Scene 'Moon' couldn't be loaded because it is not one of the game's scenes"},
        BadLoadCase{"a path is not a name", "../scenes/MainMenu", "is not one of the game's scenes"},
        BadLoadCase{"no file for a known name", "Gameplay_City", "Gameplay_City.json: cannot be read"},
        BadLoadCase{"file with errors", "Gameplay", "Gameplay.json: Car: unknown component 'Nope'"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores here, so "unknown name" becomes
        // "unknown_name". The cast inside the loop matters because isalnum is undefined for
        // negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    auto op = e->scenes().LoadSceneAsync("Garage");
    ASSERT_NE(op, nullptr);
    // Has to be cleared before the load finishes, otherwise the switch would happen on its own.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(op->isDone());
    float last = 0;
    // 120 frames are two seconds at sixty a second, far longer than the half second the load
    // takes, so progress has time to reach its ceiling and must then stay there. It may not go
    // backwards on the way.
    for (int i = 0; i < 120; ++i) {
        e->frame();
        EXPECT_GE(op->progress(), last);
        EXPECT_LE(op->progress(), 0.9f);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(e->scenes().activeScene()->name(), "MainMenu");
    EXPECT_EQ(gLog.count("Garage:Lift.Awake@1"), 0u) << "nothing of the new scene wakes before activation";

    // Permission alone changes nothing until a frame runs. That one frame completes the operation,
    // takes progress from 0.9 to 1 and makes Garage active.
    op->allowSceneActivation = true;
    e->frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(e->scenes().activeScene()->name(), "Garage");
}

TEST_F(SceneManagerTest, BackgroundLoadTakesItsLoadTimeThenSwitches) {
    ASSERT_TRUE(e->scenes().loadNow("MainMenu"));
    auto op = e->scenes().LoadSceneAsync("Garage");
    ASSERT_NE(op, nullptr);
    int frames = 0;
    // The limit of 1000 frames ends the loop if the operation does not finish, so a broken load
    // fails the check below instead of hanging the test.
    while (!op->isDone() && frames < 1000) {
        e->frame();
        ++frames;
    }
    // 0.5 s of real time at 60 frames a second.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(e->scenes().activeScene()->name(), "Garage");
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurviveAndKeepTheirInstance) {
    ASSERT_TRUE(e->scenes().loadNow("Splash"));
    engine::GameObject* keeper = e->Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // The probe moved itself during Awake, so the object is already in the persistent scene when
    // loadNow returns.
    EXPECT_EQ(keeper->scene(), &e->scenes().persistentScene());
    e->scenes().LoadScene("MainMenu");
    e->frame();
    e->scenes().LoadScene("Garage");
    e->frame();
    // Comparing addresses shows it is the same object after two scene changes, not a new one with
    // the same name. Logo, loaded from the same file, is gone.
    EXPECT_EQ(e->Find("Keeper"), keeper);
    EXPECT_EQ(e->Find("Logo"), nullptr);
    ASSERT_TRUE(SmProbe::instance);
    EXPECT_EQ(SmProbe::instance->gameObject(), keeper);
    EXPECT_EQ(gLog.count("DontDestroyOnLoad:Keeper.OnDestroy@1"), 0u);
    // Frame 1 ended with the switch to MainMenu, so a LateUpdate in frame 2 shows that a kept
    // object goes on being updated and is not merely held in memory.
    EXPECT_EQ(gLog.count("DontDestroyOnLoad:Keeper.LateUpdate@2"), 1u);
}

// Both the immediate load and the requested one report a Scene event whose text is the scene's
// name, in the order the scenes became active.
TEST_F(SceneManagerTest, SceneChangeIsOnTheTimeline) {
    std::vector<std::string> scenes;
    e->timeline().addSink([&](const engine::TimelineEvent& ev) {
        if (ev.kind == engine::TimelineEvent::Kind::Scene) scenes.push_back(ev.text);
    });
    e->scenes().loadNow("MainMenu");
    e->scenes().LoadScene("Garage");
    e->frame();
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenu", "Garage"}));
}

TEST(SceneManagerNames, AreTheOnesTheGameHandsTheEngine) {
    // A game of its own: the engine loads its scenes and refuses this game's.
    ScratchData data;
    data.scene("Game", oneObjectScene("Game", "Figure"));
    data.scene("scene", oneObjectScene("scene", "Car"));
    data.scene("MainMenu", oneObjectScene("MainMenu", "Menu"));
    engine::EngineOptions o = data.options();
    // The file for MainMenu exists, but this list leaves it out. The refusal below therefore shows
    // that the manifest decides which names load, not the contents of the directory.
    o.game = engine::GameManifest{.scenes = {"Game", "scene"}, .backends = {}};
    engine::Engine e(o);
    EXPECT_EQ(e.scenes().sceneNames(), (std::vector<std::string>{"Game", "scene"}));
    ASSERT_TRUE(e.scenes().loadNow("Game"));
    EXPECT_TRUE(e.scenes().LoadScene("scene"));
    e.frame();
    EXPECT_EQ(e.scenes().activeScene()->name(), "scene");
    EXPECT_FALSE(e.scenes().LoadScene("MainMenu"));
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "'MainMenu' couldn't be loaded because it is not one of the game's scenes"));

    // These two loops look at the car game's own manifest, not the one built above. Matching is
    // exact: a name in the wrong case or with a path in front is not found.
    for (const char* name : {"Gameplay_Stunts", "Splash"}) EXPECT_TRUE(carsim::gameManifest().hasScene(name)) << name;
    for (const char* name : {"gameplay", "", "../Splash"}) EXPECT_FALSE(carsim::gameManifest().hasScene(name)) << name;
}

TEST(SceneManagerNames, AnEngineWithoutAManifestLoadsNoSceneByName) {
    ScratchData data;
    data.scene("MainMenu", oneObjectScene("MainMenu", "Menu"));
    engine::EngineOptions o = data.options();
    // Clears the manifest that data.options() filled in. The scene file is still there, so the
    // failed load comes from the missing name alone.
    o.game = {};
    engine::Engine e(o);
    EXPECT_FALSE(e.scenes().loadNow("MainMenu"));
}

}  // namespace scenemanagertest
