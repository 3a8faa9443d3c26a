// The watchdog really watches: a frame that blocks past the limit is noticed
// while it blocks and reported in the log and on the timeline when it ends;
// frames within the limit and time between frames are not.
#include "platform/watchdog/anr_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/engine_test_support.h"
#include "platform/engine/behaviour.h"

namespace carsim_test {

// Blocks its Update when told to: until the watchdog says it noticed, at most a few seconds.
class BlockingFrame : public engine::Behaviour {
    CARSIM_COMPONENT(BlockingFrame, engine::Behaviour)

public:
    static void declare(engine::Class<BlockingFrame>&) {}
    BlockingFrame() = default;
    BlockingFrame(const BlockingFrame&) = default;

    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool noticed = false;
        bool noticedWhileBlocked = false;
        bool blocking = false;
    };
    static inline Gate* gate = nullptr;
    static inline bool blockNext = false;

    void Update() override {
        if (!blockNext || !gate) return;
        blockNext = false;
        std::unique_lock lk(gate->m);
        gate->blocking = true;
        gate->cv.wait_for(lk, std::chrono::seconds(10), [] { return gate->noticed; });
        gate->blocking = false;
    }
};

CARSIM_REGISTER(BlockingFrame)

namespace {

using carsim::watchdog::AnrWatchdog;

class Watchdog : public testing::Test {
protected:
    engine::Engine e;
    AnrWatchdog& wd = e.service<AnrWatchdog>();
    BlockingFrame::Gate gate;

    Watchdog() {
        e.timeline().setRecording(true);
        BlockingFrame::gate = &gate;
        BlockingFrame::blockNext = false;
        enginetest::SceneBuilder b(e);
        b.root(enginetest::object<BlockingFrame>("Blocker"));
        b.adopt();
        wd.configure({0.05});
        wd.onStall([this](const AnrWatchdog::Stall&) {
            std::lock_guard lk(gate.m);
            gate.noticed = true;
            gate.noticedWhileBlocked = gate.blocking;
            gate.cv.notify_all();
        });
    }
    ~Watchdog() override { BlockingFrame::gate = nullptr; }

    std::vector<std::string> anrLines() {
        std::vector<std::string> out;
        for (const auto& l : e.log().lines())
            if (l.text.rfind("ANR: ", 0) == 0) out.push_back(l.text);
        return out;
    }
};

TEST_F(Watchdog, AFrameThatBlocksIsNoticedWhileItBlocksAndReportedWhenItEnds) {
    wd.create();
    wd.start();
    e.runFrames(3);
    BlockingFrame::blockNext = true;
    e.frame();
    const uint64_t stalled = e.time().frameCount();
    EXPECT_TRUE(gate.noticedWhileBlocked);
    auto lines = anrLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ANR: frame " + std::to_string(stalled) + " did not finish within 0.05 s (the main thread "
                             "was blocked for ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), ')');
    bool onTimeline = false;
    for (const auto& ev : e.timeline().events())
        onTimeline |= ev.kind == engine::TimelineEvent::Kind::Log && ev.text == lines[0];
    EXPECT_TRUE(onTimeline);
    EXPECT_EQ(wd.stalls(), 1u);
    // Later frames within the limit are not reported again.
    e.runFrames(5);
    EXPECT_EQ(anrLines().size(), 1u);
}

TEST_F(Watchdog, QuickFramesAndTimeBetweenFramesAreNotReported) {
    wd.configure({0.3});  // well above what a frame of this scene takes on a loaded machine
    wd.create();
    wd.start();
    e.runFrames(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // two limits with no frame running
    e.runFrames(10);
    EXPECT_EQ(wd.stalls(), 0u);
    EXPECT_TRUE(anrLines().empty());
}

TEST_F(Watchdog, WatchesOnlyOnceCreatedAndStarted) {
    wd.start();
    EXPECT_FALSE(wd.running());
    EXPECT_TRUE(enginetest::loggedErrors(e).empty());
    ASSERT_EQ(e.log().lines().size(), 1u);
    EXPECT_EQ(e.log().lines()[0].text, "ANR watchdog: \"start\" before \"create\"; not watching");
    wd.create();
    wd.start();
    wd.start();  // every scene's ads manager asks; one thread watches
    EXPECT_TRUE(wd.running());
}

TEST_F(Watchdog, TheTestHookMakesTheNextFrameUnresponsive) {
    wd.create();
    wd.start();
    e.frame();
    wd.generateANROnMainThreadTEST();
    auto before = std::chrono::steady_clock::now();
    e.frame();
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    EXPECT_EQ(wd.stalls(), 1u);
    EXPECT_EQ(anrLines().size(), 1u);
}

TEST_F(Watchdog, ALimitThatIsNoPositiveNumberIsRefused) {
    for (double bad : {0.0, -1.0, std::nan("")}) wd.configure({bad});
    EXPECT_DOUBLE_EQ(wd.settings().frameLimitSeconds, 0.05);
    EXPECT_EQ(e.log().lines().size(), 3u);
}

TEST_F(Watchdog, StopsWithItsEngine) {
    auto own = std::make_unique<engine::Engine>();
    auto& w = own->service<AnrWatchdog>();
    w.create();
    w.start();
    own->runFrames(2);
    own.reset();  // joins the watching thread; a hang here fails the test by timeout
    SUCCEED();
}

}  // namespace
}  // namespace carsim_test
