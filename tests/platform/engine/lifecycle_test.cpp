/*
 * Checks when the engine calls the hooks of behaviours, and in which order, as objects are woken,
 * switched, moved, destroyed or replaced by a new scene. LcProbe writes each call into a shared
 * log, and the tests compare that log with the expected lines. A scene is built first and then
 * adopted, which wakes it at once; Start and the per-frame hooks follow when frames are run. A
 * test can set gHook to act from inside a callback, which is how changes in the middle of a frame
 * are produced. Frame numbers in the log count from 1, and many tests clear the log between
 * phases.
 */
#include "platform/engine/lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace lifecycletest {

using enginetest::CallLog;
using enginetest::lines;
using enginetest::object;
using enginetest::SceneBuilder;

// Global because the probes are created by the engine and know nothing of the fixture. SetUp
// resets it together with the two settings below.
CallLog gLog;
// Runs after each logged call, so a test can act from inside a callback.
std::function<void(class LcProbe&, std::string_view)> gHook;
// FixedUpdate is logged only where a test asks for it, to keep logs short.
bool gLogFixed = false;

// Logs every lifecycle call as "<label>.<Hook>" (per-frame hooks with "@frame").
class LcProbe : public engine::Behaviour {
    CARSIM_COMPONENT(LcProbe, engine::Behaviour)

public:
    static void declare(engine::Class<LcProbe>& c) {
        c.field("label", &LcProbe::label).field("throwIn", &LcProbe::throwIn);
    }
    std::string label;    // defaults to the object's name
    // Compared with the plain hook name, such as "Update". An empty text matches no hook, so a
    // probe does not throw by default.
    std::string throwIn;  // a hook that throws

    // Labels tell apart several probes on one object, which would otherwise all log the object's
    // name.
    std::string who() const { return label.empty() ? gameObject()->name : label; }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update", true); }
    void FixedUpdate() override {
        if (gLogFixed) note("FixedUpdate", true);
    }
    void LateUpdate() override { note("LateUpdate", true); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }

private:
    // The order matters: the line is logged first, then the test's hook runs, then the exception
    // is thrown. A throwing call therefore still counts in the log.
    void note(std::string_view what, bool framed = false) {
        std::string line = who() + "." + std::string(what);
        if (framed) line += "@" + std::to_string(engine().time().frameCount());
        gLog.add(line);
        if (gHook) gHook(*this, what);
        if (throwIn == what) throw std::runtime_error("boom in " + std::string(what));
    }
};
CARSIM_REGISTER(LcProbe)

// A behaviour with no per-frame hooks at all.
class LcQuiet : public engine::Behaviour {
    // Overrides Awake alone, so it shows whether the engine keeps behaviours in per-frame lists
    // that they have no use for.
    CARSIM_COMPONENT(LcQuiet, engine::Behaviour)

public:
    void Awake() override { gLog.add(gameObject()->name + ".Quiet.Awake"); }
};
CARSIM_REGISTER(LcQuiet)

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gHook = nullptr;
        gLogFixed = false;
    }
    // The hook usually captures locals of the test by reference, and those are gone by now. The
    // engine is destroyed only after TearDown, so a hook left in place could run with dangling
    // references.
    void TearDown() override { gHook = nullptr; }

    // Meant for objects that are not live yet. On a live one Awake would run inside AddComponent,
    // before the label and the enabled switch are set.
    LcProbe* probe(engine::GameObject* go, const std::string& label = "", bool enabled = true) {
        auto* p = go->AddComponent<LcProbe>();
        p->label = label;
        if (!enabled) p->setEnabled(false);
        return p;
    }

    engine::Engine e;
};

TEST_F(LifecycleTest, EveryObjectWakesAndEnablesBeforeAnyStartThenStartsBeforeItsFirstUpdate) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    b.child(a, object<LcProbe>("A1"));
    auto* hidden = b.root(object<LcProbe>("B", false));
    b.child(hidden, object<LcProbe>("B1"));
    auto* c = b.root(object<LcProbe>("C"));
    probe(c, "Cd", false);
    b.adopt();

    // Cd is disabled but sits on an active object, so it gets Awake without OnEnable. B is
    // inactive, so neither it nor its child B1 gets a call.
    EXPECT_EQ(gLog.lines(), lines({"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "C.Awake", "C.OnEnable",
                                   "Cd.Awake"}));
    gLog.clear();
    e.frame();
    // The phases do not interleave: every Start comes before the first Update, and every Update
    // before the first LateUpdate.
    EXPECT_EQ(gLog.lines(), lines({"A.Start", "A1.Start", "C.Start", "A.Update@1", "A1.Update@1", "C.Update@1",
                                   "A.LateUpdate@1", "A1.LateUpdate@1", "C.LateUpdate@1"}));
}

TEST_F(LifecycleTest, StartRunsOnceAcrossDeactivationAndReactivation) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    b.child(a, object<LcProbe>("A1"));
    b.adopt();
    e.runFrames(2);
    gLog.clear();

    a->SetActive(false);
    EXPECT_EQ(gLog.lines(), lines({"A.OnDisable", "A1.OnDisable"}));
    // The child's own switch stays on; it is inactive only through its parent. That is why
    // switching the parent on brings it back below.
    EXPECT_FALSE(a->find("A1")->activeInHierarchy());
    EXPECT_TRUE(a->find("A1")->activeSelf());
    e.runFrames(3);
    EXPECT_EQ(gLog.lines().size(), 2u) << "an inactive object gets no per-frame calls";

    gLog.clear();
    a->SetActive(true);
    EXPECT_EQ(gLog.lines(), lines({"A.OnEnable", "A1.OnEnable"}));
    e.frame();
    EXPECT_EQ(gLog.count("A.Start"), 0u);
    // Two frames ran before the object was switched off and three while it was off, so this is
    // frame 6.
    EXPECT_EQ(gLog.count("A.Update@6"), 1u);
    EXPECT_EQ(gLog.count("A1.Update@6"), 1u);
}

TEST_F(LifecycleTest, ChildDeactivatedOnItsOwnStaysInactiveWhenItsParentComesBack) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    auto* a1 = b.child(a, object<LcProbe>("A1"));
    b.adopt();
    e.frame();
    // Switched off on its own before the parent goes, so the parent's return must not wake it.
    a1->SetActive(false);
    a->SetActive(false);
    gLog.clear();
    a->SetActive(true);
    EXPECT_EQ(gLog.lines(), lines({"A.OnEnable"}));
    e.frame();
    EXPECT_TRUE(gLog.with("A1.").empty());
}

TEST_F(LifecycleTest, InactiveObjectsAndDisabledBehavioursGetNoPerFrameCalls) {
    e.virtualClock()->setStep(0.05);  // two or three fixed steps per frame
    gLogFixed = true;
    SceneBuilder b(e);
    auto* hidden = b.root(object<LcProbe>("B", false));
    b.child(hidden, object<LcProbe>("B1"));
    auto* c = b.root(std::make_unique<engine::GameObject>("C"));
    LcProbe* off = probe(c, "Cd", false);
    b.adopt();
    e.runFrames(10);
    // The prefix "B" covers both the inactive root and its child B1.
    EXPECT_TRUE(gLog.with("B").empty());
    EXPECT_EQ(gLog.lines(), lines({"Cd.Awake"}));

    gLog.clear();
    off->setEnabled(true);
    EXPECT_EQ(gLog.lines(), lines({"Cd.OnEnable"}));
    e.frame();
    // Entry 0 is the OnEnable from above. Start comes next, ahead of the fixed steps of the same
    // frame.
    EXPECT_EQ(gLog.lines().at(1), "Cd.Start");
    EXPECT_EQ(gLog.count("Cd.Update@11"), 1u);
    // A frame of 0.05 s holds two or three fixed steps depending on the time left over, so only
    // the lower bound is certain.
    EXPECT_GE(gLog.count("Cd.FixedUpdate@11"), 2u);

    gLog.clear();
    off->setEnabled(false);
    e.runFrames(3);
    EXPECT_EQ(gLog.lines(), lines({"Cd.OnDisable"}));
}

TEST_F(LifecycleTest, HookThatIsNotOverriddenIsNeverDispatched) {
    SceneBuilder b(e);
    for (const char* name : {"Q0", "Q1", "Q2"}) b.root(object<LcQuiet>(name));
    b.adopt();
    // The lists hold behaviours that override the hook in question. Three live objects without
    // such a hook leave them empty.
    EXPECT_EQ(e.lifecycle().update.size(), 0u);
    EXPECT_EQ(e.lifecycle().fixedUpdate.size(), 0u);
    EXPECT_EQ(e.lifecycle().lateUpdate.size(), 0u);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrame) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    auto* victim = b.root(object<LcProbe>("V"));
    b.child(victim, object<LcProbe>("V1"));
    b.adopt();
    // Taken while the objects live. These references turn empty by themselves once their targets
    // are gone, which a plain pointer could not show.
    engine::Ref<engine::GameObject> ref = victim;
    engine::Ref<LcProbe> comp = victim->GetComponent<LcProbe>();
    engine::Ref<engine::GameObject> childRef = victim->find("V1");
    bool usableAfterDestroy = false;
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "A" && what == "Update" && e.time().frameCount() == 2) {
            e.Destroy(ref.get());
            // Checked inside the callback, right after Destroy: the object, its component and its
            // child must still be usable for the rest of the frame.
            usableAfterDestroy = ref && comp && ref->find("V1") != nullptr;
        }
    };
    e.runFrames(1);
    gLog.clear();
    e.frame();
    EXPECT_TRUE(usableAfterDestroy);
    // V still gets its LateUpdate in the frame it was destroyed in, then goes.
    EXPECT_EQ(gLog.lines(), lines({"A.Update@2", "V.Update@2", "V1.Update@2", "A.LateUpdate@2", "V.LateUpdate@2",
                                   "V1.LateUpdate@2", "V.OnDisable", "V1.OnDisable", "V.OnDestroy",
                                   "V1.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(e.scenes().activeScene()->roots().size(), 1u);
    gLog.clear();
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"A.Update@3", "A.LateUpdate@3"}));
    (void)a;
}

TEST_F(LifecycleTest, DestroyingTwiceOrDestroyingFromOnDestroyRunsEachOnDestroyOnce) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    auto* c = b.root(object<LcProbe>("C"));
    b.adopt();
    engine::Ref<engine::GameObject> cRef = c;
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "A" && what == "OnDestroy") e.Destroy(cRef.get());  // chained, same flush
    };
    e.Destroy(a);
    // The second request for the same object must not lead to a second OnDestroy.
    e.Destroy(a);
    // A single frame is enough for both: C, requested while A is being torn down, goes in the same
    // pass and does not wait for the next frame.
    e.frame();
    EXPECT_EQ(gLog.count("A.OnDestroy"), 1u);
    EXPECT_EQ(gLog.count("C.OnDestroy"), 1u);
    EXPECT_FALSE(cRef);
    EXPECT_TRUE(e.scenes().activeScene()->roots().empty());
}

TEST_F(LifecycleTest, ObjectThatNeverWokeIsDestroyedWithoutCalls) {
    SceneBuilder b(e);
    auto* hidden = b.root(object<LcProbe>("H", false));
    b.adopt();
    engine::Ref<engine::GameObject> ref = hidden;
    // An object that had no Awake gets neither OnDisable nor OnDestroy, yet it is really deleted,
    // as the reference shows.
    e.Destroy(hidden);
    e.frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(gLog.lines().empty());
}

TEST_F(LifecycleTest, DestroyingADetachedComponentIsIgnored) {
    LcProbe loose;
    // The probe lives on the stack and belongs to no object, so the engine must not take it over
    // or delete it.
    e.Destroy(&loose);
    // The cast picks the version of Destroy for objects; a bare nullptr would not say which one is
    // meant.
    e.Destroy(static_cast<engine::GameObject*>(nullptr));
    e.frame();
    SUCCEED();
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
    SceneBuilder b(e);
    auto* a = b.root(std::make_unique<engine::GameObject>("A"));
    LcProbe* first = probe(a, "first");
    probe(a, "second");
    b.adopt();
    e.frame();
    engine::Ref<LcProbe> ref = first;
    gLog.clear();
    e.Destroy(first);
    e.Destroy(&a->transform());  // ignored: a transform goes with its object
    e.frame();
    // The component to be removed still takes part in this frame and leaves at its end. The second
    // probe and the object itself get no OnDisable.
    EXPECT_EQ(gLog.lines(), lines({"first.Update@2", "second.Update@2", "first.LateUpdate@2",
                                   "second.LateUpdate@2", "first.OnDisable", "first.OnDestroy"}));
    EXPECT_FALSE(ref);
    // components() does not count the transform, so one entry is left.
    ASSERT_EQ(a->components().size(), 1u);
    EXPECT_EQ(a->GetComponent<LcProbe>()->label, "second");
    EXPECT_NE(a->GetComponent<engine::Transform>(), nullptr);
}

TEST_F(LifecycleTest, ReplacedSceneIsTornDownExceptObjectsKeptAcrossLoads) {
    SceneBuilder first(e, "MainMenu");
    auto* a = first.root(object<LcProbe>("A"));
    first.child(a, object<LcProbe>("A1"));
    auto* keep = first.root(object<LcProbe>("Keep"));
    first.adopt();
    // Moves Keep out of the scene that is about to be replaced and into the persistent one. It has
    // to happen before the second scene is adopted.
    e.scenes().DontDestroyOnLoad(*keep);
    e.frame();
    engine::Ref<engine::GameObject> aRef = a;
    engine::Ref<LcProbe> keepProbe = keep->GetComponent<LcProbe>();
    gLog.clear();

    SceneBuilder second(e, "Garage");
    second.root(object<LcProbe>("N"));
    second.adopt();
    // The exchange happens inside adopt, without a frame. The old scene is completely torn down
    // before the new one wakes, and Keep does not appear because it is neither disabled nor woken
    // again.
    EXPECT_EQ(gLog.lines(),
              lines({"A.OnDisable", "A1.OnDisable", "A.OnDestroy", "A1.OnDestroy", "N.Awake", "N.OnEnable"}));
    EXPECT_FALSE(aRef);
    ASSERT_TRUE(keepProbe);
    EXPECT_TRUE(keepProbe->isActiveAndEnabled());
    EXPECT_EQ(keep->scene(), &e.scenes().persistentScene());

    gLog.clear();
    e.frame();
    // The frame count goes on across the change of scene, so this is frame 2 and not 1.
    EXPECT_EQ(gLog.count("Keep.Update@2"), 1u);
    EXPECT_EQ(gLog.count("N.Start"), 1u);
    // Find also reaches objects in the persistent scene.
    EXPECT_EQ(e.Find("Keep"), keep);
    EXPECT_EQ(e.Find("A"), nullptr);
}

TEST_F(LifecycleTest, OnEnableDeactivatingALaterSiblingKeepsThatSiblingAsleep) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    auto* s = b.root(object<LcProbe>("S"));
    b.child(s, object<LcProbe>("S1"));
    engine::Ref<engine::GameObject> sRef = s;
    gHook = [&](LcProbe& p, std::string_view what) {
        // A wakes before S, so S is switched off before its turn comes. The walk that wakes the
        // scene must look at the switch again when it reaches S.
        if (p.who() == "A" && what == "OnEnable") sRef->SetActive(false);
    };
    b.adopt();
    e.runFrames(3);
    EXPECT_TRUE(gLog.with("S").empty());
    EXPECT_FALSE(s->activeSelf());
    EXPECT_EQ(gLog.count("A.Update@3"), 1u);
    (void)a;
}

TEST_F(LifecycleTest, OnEnableDeactivatingAnEarlierSiblingDisablesItOnce) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    b.root(object<LcProbe>("S"));
    engine::Ref<engine::GameObject> aRef = a;
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "S" && what == "OnEnable") aRef->SetActive(false);
    };
    b.adopt();
    e.runFrames(2);
    // A was enabled already, so it gets exactly one OnDisable. It is off before the first frame
    // and therefore has no Start or Update.
    EXPECT_EQ(gLog.with("A."), lines({"A.Awake", "A.OnEnable", "A.OnDisable"}));
    EXPECT_EQ(gLog.count("S.Update@2"), 1u);
}

TEST_F(LifecycleTest, ChildOnEnableDeactivatingItsParentUnwindsBoth) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    b.child(a, object<LcProbe>("A1"));
    engine::Ref<engine::GameObject> aRef = a;
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "A1" && what == "OnEnable") aRef->SetActive(false);
    };
    b.adopt();
    e.runFrames(2);
    // The parent is switched off while its child is still inside OnEnable. Both have been enabled,
    // so both get OnDisable, parent first, and neither reaches Start.
    EXPECT_EQ(gLog.lines(), lines({"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "A.OnDisable",
                                   "A1.OnDisable"}));
}

TEST_F(LifecycleTest, AwakeDeactivatingItsOwnObjectSkipsOnEnable) {
    SceneBuilder b(e);
    auto* a = b.root(std::make_unique<engine::GameObject>("A"));
    probe(a, "first");
    probe(a, "second");
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "first" && what == "Awake") p.gameObject()->SetActive(false);
    };
    b.adopt();
    e.runFrames(2);
    // The object went off during the first probe's Awake, so that probe gets no OnEnable and the
    // second one is not even woken.
    EXPECT_EQ(gLog.lines(), lines({"first.Awake"}));
    gHook = nullptr;
    a->SetActive(true);
    e.frame();
    // Switching on again resumes where it stopped: the first probe gets OnEnable without another
    // Awake, the second gets both. Two frames have run already, so the updates are in frame 3.
    EXPECT_EQ(gLog.lines(), lines({"first.Awake", "first.OnEnable", "second.Awake", "second.OnEnable",
                                   "first.Start", "second.Start", "first.Update@3", "second.Update@3",
                                   "first.LateUpdate@3", "second.LateUpdate@3"}));
}

// An Update that switches another behaviour of the same class on, off, or
// off and on again: every behaviour gets at most one Update per frame.
struct ToggleCase {
    const char* name;
    bool targetFirst;    // the toggled behaviour comes before the toggling one in the update order
    bool targetStarted;  // it has had its Start already
    const char* action;  // "on", "off", "offon"
};

// LifecycleTest is a gtest fixture already, so just the parameter interface is added to it.
class SameClassToggle : public LifecycleTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(SameClassToggle, NoBehaviourIsUpdatedTwiceInAFrame) {
    const ToggleCase& tc = GetParam();
    SceneBuilder b(e);
    // Both probes sit on one object, so the order in which they are added is their order of
    // updates.
    auto* go = b.root(std::make_unique<engine::GameObject>("G"));
    LcProbe* target = nullptr;
    // The target starts disabled just when the action is "on" and it is not to have started yet.
    // The action is turned into a std::string because comparing two character pointers would
    // compare addresses.
    if (tc.targetFirst) target = probe(go, "T", tc.targetStarted || std::string(tc.action) != "on");
    probe(go, "X");
    if (!tc.targetFirst) target = probe(go, "T", tc.targetStarted || std::string(tc.action) != "on");
    b.adopt();
    e.runFrames(2);
    std::string action = tc.action;
    gHook = [&](LcProbe& p, std::string_view what) {
        // Acts once, from inside X's Update in frame 3, while the engine is walking the list that
        // the change affects.
        if (p.who() != "X" || what != "Update" || e.time().frameCount() != 3) return;
        if (action == "on") target->setEnabled(true);
        if (action == "off" || action == "offon") target->setEnabled(false);
        if (action == "offon") target->setEnabled(true);
    };
    e.runFrames(4);
    for (int f = 1; f <= 6; ++f) {
        std::string tu = "T.Update@" + std::to_string(f);
        std::string xu = "X.Update@" + std::to_string(f);
        // In frame 3 the target may have zero or one Update, depending on its place and the
        // action, hence an upper bound. X must have exactly one in every frame, so the change may
        // not make the walk skip it.
        EXPECT_LE(gLog.count(tu), 1u) << tc.name << " frame " << f;
        EXPECT_EQ(gLog.count(xu), 1u) << tc.name << " frame " << f;
    }
    if (action == "off") {
        EXPECT_EQ(gLog.count("T.Update@4"), 0u) << tc.name;
        EXPECT_EQ(gLog.count("T.OnDisable"), 1u) << tc.name;
    } else {
        // From the frame after the change on, the target is updated once per frame. Its Start came
        // once, before or after the change.
        for (int f = 4; f <= 6; ++f) EXPECT_EQ(gLog.count("T.Update@" + std::to_string(f)), 1u) << tc.name;
        EXPECT_EQ(gLog.count("T.Start"), 1u) << tc.name;
    }
    if (action == "offon") {
        EXPECT_EQ(gLog.count("T.OnDisable"), 1u) << tc.name;
        // One OnEnable comes from waking the scene and one from switching back on.
        EXPECT_EQ(gLog.count("T.OnEnable"), 2u) << tc.name;
    }
}

// Three actions, each with the target before and after the toggling probe. Changing an entry the
// walk has passed and one it has yet to reach can go wrong in different ways.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, SameClassToggle,
    ::testing::Values(ToggleCase{"enable a later, never started one", false, false, "on"},
                      ToggleCase{"enable an earlier, never started one", true, false, "on"},
                      ToggleCase{"disable a later one", false, true, "off"},
                      ToggleCase{"disable an earlier one", true, true, "off"},
                      ToggleCase{"disable and re-enable a later one", false, true, "offon"},
                      ToggleCase{"disable and re-enable an earlier one", true, true, "offon"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold letters, digits and underscores, so every other character is
        // replaced: "disable a later one" becomes "disable_a_later_one". The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(LifecycleTest, ObjectActivatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    SceneBuilder b(e);
    b.root(object<LcProbe>("A"));
    auto* late = b.root(object<LcProbe>("L", false));
    gHook = [&](LcProbe& p, std::string_view what) {
        if (p.who() == "A" && what == "Update" && e.time().frameCount() == 2) late->SetActive(true);
    };
    b.adopt();
    e.runFrames(3);
    // Awake and OnEnable come at once in frame 2, but the starts of that frame are over. The
    // object therefore gets no LateUpdate in frame 2 and begins with Start in frame 3.
    EXPECT_EQ(gLog.with("L."), lines({"L.Awake", "L.OnEnable", "L.Start", "L.Update@3", "L.LateUpdate@3"}));
}

TEST_F(LifecycleTest, ComponentAddedToALiveObjectWakesAtOnce) {
    SceneBuilder b(e);
    auto* a = b.root(std::make_unique<engine::GameObject>("A"));
    b.adopt();
    e.frame();
    LcProbe* p = a->AddComponent<LcProbe>();
    // The probe woke inside AddComponent. It has no label, so the log shows the object's name.
    EXPECT_EQ(gLog.lines(), lines({"A.Awake", "A.OnEnable"}));
    EXPECT_TRUE(p->isActiveAndEnabled());
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"A.Awake", "A.OnEnable", "A.Start", "A.Update@2", "A.LateUpdate@2"}));
}

TEST_F(LifecycleTest, CreatedObjectJoinsTheActiveScene) {
    SceneBuilder b(e);
    // The scene is empty, but it has to be adopted so that there is an active scene for new
    // objects.
    b.adopt();
    auto* go = e.CreateGameObject("Made");
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(e.Find("Made"), go);
    auto* kid = e.CreateGameObject("Kid", &go->transform());
    EXPECT_EQ(e.Find("Made/Kid"), kid);
    EXPECT_EQ(kid->path(), "Made/Kid");
}

TEST_F(LifecycleTest, StartThatDeactivatesItsObjectPreventsItsUpdate) {
    SceneBuilder b(e);
    b.root(object<LcProbe>("A"));
    gHook = [&](LcProbe& p, std::string_view what) {
        if (what == "Start") p.gameObject()->SetActive(false);
    };
    b.adopt();
    e.runFrames(3);
    // Start and Update belong to the same frame. The switch must be checked again between them, or
    // A would get an Update after its OnDisable.
    EXPECT_EQ(gLog.lines(), lines({"A.Awake", "A.OnEnable", "A.Start", "A.OnDisable"}));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheOthersGoOn) {
    SceneBuilder b(e);
    auto* a = b.root(std::make_unique<engine::GameObject>("A"));
    // Set before adopt, because the throwing Awake further down happens while the scene wakes.
    probe(a, "bad")->throwIn = "Update";
    probe(a, "good");
    auto* w = b.root(std::make_unique<engine::GameObject>("W"));
    probe(w, "wakeBad")->throwIn = "Awake";
    b.adopt();
    e.runFrames(2);
    EXPECT_EQ(gLog.count("good.Update@2"), 1u);
    // The probe threw in frame 1 already and is still called in frame 2: an exception does not
    // remove it from the updates.
    EXPECT_EQ(gLog.count("bad.Update@2"), 1u);
    EXPECT_EQ(gLog.count("wakeBad.OnEnable"), 1u) << "a throwing Awake does not stop the object";
    // The message names the class, the hook and the object, so the source can be found from the
    // log alone.
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Exception in LcProbe.Update on 'A': boom in Update"));
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Exception in LcProbe.Awake on 'W': boom in Awake"));
}

TEST_F(LifecycleTest, PanelsShownAndHiddenAreOnTheTimeline) {
    SceneBuilder b(e);
    auto* canvas = b.root(std::make_unique<engine::GameObject>("Canvas"));
    auto* panel = SceneBuilder::child(canvas, std::make_unique<engine::GameObject>("PausePanel"));
    panel->isPanel = true;
    panel->SetActive(false);  // before the scene is live: not reported
    b.adopt();
    std::vector<std::string> seen;
    e.timeline().addSink([&](const engine::TimelineEvent& ev) {
        // The timeline carries other kinds of events too, so the list is limited to panels.
        if (ev.kind == engine::TimelineEvent::Kind::Panel) seen.push_back(ev.text);
    });
    panel->SetActive(true);
    panel->SetActive(true);  // no change, no event
    panel->SetActive(false);
    canvas->SetActive(false);  // the panel's own switch did not change
    // Four switches are made with the sink in place, and two of them change the panel's own state.
    EXPECT_EQ(seen, (std::vector<std::string>{"Canvas/PausePanel shown", "Canvas/PausePanel hidden"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    SceneBuilder b(e);
    auto* a = b.root(object<LcProbe>("A"));
    auto* hidden = b.root(std::make_unique<engine::GameObject>("H"));
    hidden->SetActive(false);
    b.adopt();
    e.frame();
    gLog.clear();
    a->transform().SetParent(&hidden->transform());
    // The change of parent takes effect inside SetParent, without waiting for a frame.
    EXPECT_EQ(gLog.lines(), lines({"A.OnDisable"}));
    EXPECT_EQ(a->path(), "H/A");
    a->transform().SetParent(nullptr);
    // Back at the root the object is enabled again, without a second Awake.
    EXPECT_EQ(gLog.lines(), lines({"A.OnDisable", "A.OnEnable"}));
    EXPECT_EQ(e.Find("A"), a);
}

}  // namespace lifecycletest
