/*
 * Checks how routines and delayed Invoke calls on a Behaviour start, wait and end, by comparing a
 * log with the frames in which things should happen. RtRunner's routines and operations write
 * their name and the frame number to the shared gLog, and Guard adds a line when a routine's
 * locals are destroyed. The fixture builds one object with an RtRunner and runs one frame, so test
 * bodies begin in frame 1. Expected numbers follow from 60 frames a second: 0.5 s is 30 frames, so
 * a wait begun in frame 1 ends in frame 31.
 */
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace routinetest {

using enginetest::CallLog;
using enginetest::lines;
using enginetest::object;
using enginetest::SceneBuilder;

// Global so that Guard, which has no engine at hand, can write to it from a destructor. SetUp
// empties it, so lines from one test can't reach the next.
CallLog gLog;

// Logs when it was destroyed, so a test sees a routine's frame go away.
struct Guard {
    std::string name;
    // Carries no frame number, unlike stamp(), so expected logs hold the bare text.
    ~Guard() { gLog.add(name + " locals destroyed"); }
};

class RtRunner : public engine::Behaviour {
    CARSIM_COMPONENT(RtRunner, engine::Behaviour)

public:
    // Invoke finds operations by these names, so "ping" is refused. WithArg is declared only to be
    // refused for its parameter, and Timed to show that a routine can be invoked too. The other
    // routines are started directly and need no entry.
    static void declare(engine::Class<RtRunner>& c) {
        c.op("Ping", &RtRunner::Ping)
            .op("Pong", &RtRunner::Pong)
            .op("WithArg", &RtRunner::WithArg)
            .op("Timed", &RtRunner::Timed)
            .op("Again", &RtRunner::Again);
    }

    void Ping() { stamp("Ping"); }
    void Pong() { stamp("Pong"); }
    void WithArg(int) { stamp("WithArg"); }
    void Again() {
        stamp("Again");
        // Counts before comparing, so calls 1 and 2 ask for another and call 3 doesn't: three runs
        // in all.
        if (++agains < 3) Invoke("Again", 0.5f);
    }
    engine::Routine Timed() {
        stamp("Timed begins");
        co_await engine::WaitForSeconds{0.5f};
        stamp("Timed ends");
    }

    engine::Routine WaitGame(float s) {
        Guard g{"WaitGame"};
        stamp("WaitGame begins");
        co_await engine::WaitForSeconds{s};
        stamp("WaitGame ends");
    }
    engine::Routine WaitReal(float s) {
        Guard g{"WaitReal"};
        stamp("WaitReal begins");
        co_await engine::WaitForSecondsRealtime{s};
        stamp("WaitReal ends");
    }
    engine::Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            stamp("Frames " + std::to_string(i));
            co_await engine::NextFrame{};
        }
        stamp("Frames done");
    }
    engine::Routine Outer() {
        stamp("Outer begins");
        // Runs Frames up to its first wait inside this call, so "Frames 0" is logged before Outer
        // reaches its own wait.
        StartCoroutine(Frames(2));
        co_await engine::WaitForSeconds{0.1f};
        StartCoroutine(WaitGame(0.1f));
        stamp("Outer ends");
    }
    engine::Routine Throws() {
        // Waits first so that the exception leaves during a later resume, not inside the
        // StartCoroutine call.
        co_await engine::NextFrame{};
        throw std::runtime_error("routine failed");
    }
    engine::Routine StopsItself() {
        Guard g{"StopsItself"};
        co_await engine::NextFrame{};
        stamp("StopsItself stopping");
        // Stops the very routine that is running. A coroutine's frame can't be destroyed while it
        // executes, so the body goes on to the next co_await and ends there.
        StopAllCoroutines();
        co_await engine::NextFrame{};
        stamp("StopsItself after stop");
    }
    engine::Routine HidesItself() {
        Guard g{"HidesItself"};
        co_await engine::NextFrame{};
        gameObject()->SetActive(false);
        stamp("HidesItself still runs to its next wait");
        co_await engine::NextFrame{};
        stamp("HidesItself after hiding");
    }

    int agains = 0;
    // Lets a test run code inside the engine's Update phase. Calling an empty std::function
    // throws, hence the check in Update.
    std::function<void(RtRunner&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }

    void stamp(const std::string& what) { gLog.add(what + "@" + std::to_string(engine().time().frameCount())); }
};
CARSIM_REGISTER(RtRunner)

class RoutineTest : public ::testing::Test {
protected:
    // go and r are plain pointers into the adopted scene, so a test that destroys go must not use
    // either once the destruction has happened.
    void SetUp() override {
        gLog.clear();
        SceneBuilder b(e);
        go = b.root(object<RtRunner>("R"));
        b.child(go, std::make_unique<engine::GameObject>("Child"));
        b.adopt();
        r = go->GetComponent<RtRunner>();
        e.frame();  // frame 1: started
    }
    engine::Engine e;
    engine::GameObject* go = nullptr;
    RtRunner* r = nullptr;
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceAndResumesAfterGameSeconds) {
    r->StartCoroutine(r->WaitGame(1.0f));
    EXPECT_EQ(gLog.lines(), lines({"WaitGame begins@1"}));
    // Leaves the engine at frame 60, 59/60 s after the start and one frame short of the wait.
    e.runFrames(59);
    EXPECT_EQ(gLog.count("WaitGame ends@60"), 0u);
    e.frame();  // frame 61: time is 61/60 s, one second after frame 1
    EXPECT_EQ(gLog.lines(), lines({"WaitGame begins@1", "WaitGame ends@61", "WaitGame locals destroyed"}));
    EXPECT_EQ(e.routines().routineCount(), 0u);
}

// Each case waits 0.5 s from frame 1. framesToEnd counts the frames the test runs, not the
// engine's frame number, so 30 goes with a line ending in "@31".
struct WaitCase {
    const char* name;
    bool realtime;
    float timeScale;
    int framesToEnd;  // -1: never within 300 frames
};

class Waits : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, FollowTheirClock) {
    const WaitCase& c = GetParam();
    e.time().setTimeScale(c.timeScale);
    if (c.realtime) r->StartCoroutine(r->WaitReal(0.5f));
    else r->StartCoroutine(r->WaitGame(0.5f));
    // Ends at the @ because the frame number isn't known beforehand; the loop finds it.
    std::string end = std::string(c.realtime ? "WaitReal" : "WaitGame") + " ends@";
    int endedAt = -1;
    for (int f = 1; f <= 300 && endedAt < 0; ++f) {
        e.frame();
        if (!gLog.containing(end).empty()) endedAt = f;
    }
    EXPECT_EQ(endedAt, c.framesToEnd) << c.name;
}

// At scale 0.5 a frame adds 1/120 s of game time, so 0.5 s takes 60 frames. At scale 4 a wait tied
// to game time would end after 8 frames (0.5 s / (4/60 s) = 7.5), so 30 proves that the real clock
// is used.
INSTANTIATE_TEST_SUITE_P(Routine, Waits,
                         ::testing::Values(WaitCase{"game time at normal speed", false, 1.0f, 30},
                                           WaitCase{"game time at half speed", false, 0.5f, 60},
                                           WaitCase{"game time stops while paused", false, 0.0f, -1},
                                           WaitCase{"real time at normal speed", true, 1.0f, 30},
                                           WaitCase{"real time runs while paused", true, 0.0f, 30},
                                           WaitCase{"real time ignores the scale", true, 4.0f, 30}),
                         [](const auto& info) {
                             // gtest wants only letters, digits and underscores in a test name, so
                             // "game time at half speed" becomes game_time_at_half_speed.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(RoutineTest, PausedGameTimeWaitResumesWhenTimeRunsAgain) {
    e.time().setTimeScale(0);
    r->StartCoroutine(r->WaitGame(0.5f));
    e.runFrames(100);
    EXPECT_TRUE(gLog.containing("WaitGame ends").empty());
    e.time().setTimeScale(1);
    // Gives the full 0.5 s again, as the 100 paused frames added nothing to the wait.
    e.runFrames(30);
    EXPECT_EQ(gLog.containing("WaitGame ends").size(), 1u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    r->StartCoroutine(r->Frames(3));
    e.runFrames(4);
    EXPECT_EQ(gLog.lines(), lines({"Frames 0@1", "Frames 1@2", "Frames 2@3", "Frames done@4"}));
}

TEST_F(RoutineTest, StartedFromUpdateResumesInTheNextFramesRoutinePhase) {
    bool once = false;
    // Update starts the routine in frame 2, ahead of that frame's routine phase. It must not be
    // resumed there as well, or the last line would read "@2".
    r->onUpdate = [&](RtRunner& self) {
        if (!once) self.StartCoroutine(self.Frames(1));
        once = true;
    };
    e.runFrames(2);
    EXPECT_EQ(gLog.lines(), lines({"Frames 0@2", "Frames done@3"}));
}

TEST_F(RoutineTest, RoutineStartingAnotherRunsBoth) {
    r->StartCoroutine(r->Outer());
    e.runFrames(20);
    // Outer resumes at frame 7, 0.1 s being 6 frames, and WaitGame logs its start before Outer
    // goes on. WaitGame then needs 6 frames of its own and isn't cut short by Outer having
    // finished.
    EXPECT_EQ(gLog.lines(), lines({"Outer begins@1", "Frames 0@1", "Frames 1@2", "Frames done@3",
                                   "WaitGame begins@7", "Outer ends@7", "WaitGame ends@13",
                                   "WaitGame locals destroyed"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutinesAndDestroysTheirLocals) {
    r->StartCoroutine(r->WaitGame(1.0f));
    r->StartCoroutine(r->WaitReal(1.0f));
    e.runFrames(10);
    // Takes effect inside the call: the locals are gone before another frame runs.
    go->SetActive(false);
    EXPECT_EQ(gLog.count("WaitGame locals destroyed"), 1u);
    EXPECT_EQ(gLog.count("WaitReal locals destroyed"), 1u);
    EXPECT_EQ(e.routines().routineCount(), 0u);
    go->SetActive(true);
    e.runFrames(100);
    EXPECT_TRUE(gLog.containing("ends").empty()) << "a stopped routine never comes back";
}

TEST_F(RoutineTest, DeactivatingAParentEndsTheRoutines) {
    SceneBuilder b(e);
    auto* parent = b.root(std::make_unique<engine::GameObject>("P"));
    auto* kid = b.child(parent, object<RtRunner>("K"));
    b.adopt();
    auto* k = kid->GetComponent<RtRunner>();
    gLog.clear();
    // K hasn't been through a frame yet; being active in an adopted scene is enough to start a
    // routine.
    k->StartCoroutine(k->WaitGame(1.0f));
    parent->SetActive(false);
    EXPECT_EQ(gLog.lines(), lines({"WaitGame begins@1", "WaitGame locals destroyed"}));
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
    r->StartCoroutine(r->WaitGame(1.0f));
    e.Destroy(go);
    EXPECT_EQ(gLog.count("WaitGame locals destroyed"), 0u) << "destruction waits for the end of the frame";
    e.frame();
    EXPECT_EQ(gLog.count("WaitGame locals destroyed"), 1u);
    EXPECT_EQ(e.routines().routineCount(), 0u);
    e.runFrames(100);
    EXPECT_TRUE(gLog.containing("ends").empty());
}

TEST_F(RoutineTest, DisablingTheBehaviourAloneKeepsItsRoutinesRunning) {
    r->StartCoroutine(r->Frames(2));
    // Routines depend on the object being active, not on the behaviour being enabled.
    r->setEnabled(false);
    e.runFrames(3);
    EXPECT_EQ(gLog.lines(), lines({"Frames 0@1", "Frames 1@2", "Frames done@3"}));
}

TEST_F(RoutineTest, InactiveObjectCannotStartARoutine) {
    go->SetActive(false);
    // Calling WaitGame only creates a suspended frame. Its body never starts, so the Guard is
    // never built and not even a destruction is logged.
    r->StartCoroutine(r->WaitGame(0.1f));
    EXPECT_TRUE(gLog.lines().empty()) << "the routine's frame is dropped unrun";
    EXPECT_EQ(e.routines().routineCount(), 0u);
}

TEST_F(RoutineTest, StopAllFromInsideARoutineEndsIt) {
    r->StartCoroutine(r->StopsItself());
    e.runFrames(5);
    EXPECT_EQ(gLog.lines(), lines({"StopsItself stopping@2", "StopsItself locals destroyed"}));
}

TEST_F(RoutineTest, RoutineDeactivatingItsOwnObjectEndsAtItsNextWait) {
    r->StartCoroutine(r->HidesItself());
    e.runFrames(5);
    EXPECT_EQ(gLog.lines(), lines({"HidesItself still runs to its next wait@2", "HidesItself locals destroyed"}));
    EXPECT_EQ(e.routines().routineCount(), 0u);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    r->StartCoroutine(r->Throws());
    // Frame 2 resumes the routine into its throw; frames 3 and 4 show that the engine carries on.
    e.runFrames(3);
    EXPECT_TRUE(enginetest::loggedErrorContaining(e, "Exception in RtRunner.routine on 'R': routine failed"));
    EXPECT_EQ(e.routines().routineCount(), 0u);
}

TEST_F(RoutineTest, InvokeCallsTheDeclaredOperationAfterGameSeconds) {
    r->Invoke("Ping", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    e.runFrames(29);
    EXPECT_TRUE(gLog.lines().empty());
    e.frame();
    EXPECT_EQ(gLog.lines(), lines({"Ping@31"}));
    EXPECT_FALSE(r->IsInvoking("Ping"));
}

TEST_F(RoutineTest, InvokeWaitsOnGameTime) {
    e.time().setTimeScale(0);
    r->Invoke("Ping", 0.1f);
    e.runFrames(100);
    EXPECT_TRUE(gLog.lines().empty());
    e.time().setTimeScale(1);
    e.runFrames(6);
    EXPECT_EQ(gLog.lines().size(), 1u);
}

TEST_F(RoutineTest, InvokesFireInTheOrderMadeAndCancelStopsThem) {
    r->Invoke("Pong", 0.2f);
    r->Invoke("Ping", 0.2f);
    r->Invoke("Ping", 0.3f);
    // Drops both pending Pings, the one at 0.3 s too, and leaves Pong to fire 12 frames after
    // frame 1.
    r->CancelInvoke("Ping");
    EXPECT_FALSE(r->IsInvoking("Ping"));
    EXPECT_TRUE(r->IsInvoking("Pong"));
    e.runFrames(30);
    EXPECT_EQ(gLog.lines(), lines({"Pong@13"}));

    gLog.clear();
    r->Invoke("Ping", 0.1f);
    r->Invoke("Pong", 0.1f);
    r->CancelInvoke();
    e.runFrames(30);
    EXPECT_TRUE(gLog.lines().empty());
}

TEST_F(RoutineTest, InvokedOperationMayInvokeAgain) {
    // A zero delay still waits for the next frame, hence "Again@2" and not "@1". Each repeat comes
    // 30 frames later.
    r->Invoke("Again", 0);
    e.runFrames(100);
    EXPECT_EQ(gLog.lines(), lines({"Again@2", "Again@32", "Again@62"}));
}

TEST_F(RoutineTest, InvokeOfARoutineOperationStartsTheRoutine) {
    r->Invoke("Timed", 0.1f);
    e.runFrames(60);
    EXPECT_EQ(gLog.lines(), lines({"Timed begins@7", "Timed ends@37"}));
}

TEST_F(RoutineTest, InvokeSurvivesDeactivationButNotDestruction) {
    r->Invoke("Ping", 0.1f);
    // Unlike a routine, a pending call outlives its object being switched off.
    go->SetActive(false);
    e.runFrames(10);
    EXPECT_EQ(gLog.lines(), lines({"Ping@7"}));

    gLog.clear();
    go->SetActive(true);
    r->Invoke("Ping", 0.1f);
    // The object goes at the end of the next frame, well before the call is due 6 frames from now.
    e.Destroy(go);
    e.runFrames(10);
    EXPECT_TRUE(gLog.lines().empty());
}

struct BadInvokeCase {
    const char* op;
};

class BadInvokes : public RoutineTest, public ::testing::WithParamInterface<BadInvokeCase> {};

TEST_P(BadInvokes, AreLoggedAndIgnored) {
    r->Invoke(GetParam().op, 0.1f);
    e.runFrames(10);
    EXPECT_TRUE(gLog.lines().empty());
    EXPECT_TRUE(enginetest::loggedErrorContaining(
        e, "Trying to Invoke method: RtRunner." + std::string(GetParam().op) + " couldn't be called."));
    // A refused call leaves nothing pending.
    EXPECT_FALSE(r->IsInvoking(GetParam().op));
}

INSTANTIATE_TEST_SUITE_P(Routine, BadInvokes,
                         ::testing::Values(BadInvokeCase{"NoSuchOperation"}, BadInvokeCase{"WithArg"},
                                           BadInvokeCase{"ping"}, BadInvokeCase{""}));

}  // namespace routinetest
