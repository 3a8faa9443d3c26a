// Backends the program provides reach the callers that ask for the interface;
// without one, each interface gets its registered stand-in.
#include "platform/engine/services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/adsdk/ad_sdk.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace servicestest {

using enginetest::object;
using enginetest::SceneBuilder;

// Counts frames and the keys it sees, as game code would.
class SvKeyReader final : public engine::Behaviour {
    CARSIM_COMPONENT(SvKeyReader, engine::Behaviour)

public:
    static void declare(engine::Class<SvKeyReader>&) {}
    int spaceDowns = 0;
    double lastDelta = 0;
    void Update() override {
        // Adds a bool, so the count rises by one for each frame in which the key is newly down. A
        // key that is held would not add again.
        spaceDowns += engine().input().GetKeyDown(engine::KeyCode::Space);
        lastDelta = engine().time().unscaledDeltaTime();
    }
};
CARSIM_REGISTER(SvKeyReader)

// A clock of a quarter of a second per frame, as a slow window might give.
class QuarterClock final : public engine::Clock {
public:
    // The same step on every call makes sums easy to predict, and 0.25 is exact in binary, so four
    // frames add up to 1.0 without rounding.
    double tick() override { return 0.25; }
};

// A keyboard on which space goes down on the first frame and up on the next.
class ScriptedKeyboard final : public engine::InputSource {
public:
    // The number of earlier calls is the position in the script, so this relies on one poll per
    // frame. From the third call on nothing is queued.
    void poll(engine::Input& input) override {
        if (polls == 0) input.queueKey(engine::KeyCode::Space, true);
        if (polls == 1) input.queueKey(engine::KeyCode::Space, false);
        ++polls;
    }
    int polls = 0;
};

// Turns each call into a line of text, so a test can compare the whole conversation between the
// sources and the output, order included.
class RecordingOutput final : public engine::AudioOutput {
public:
    void play(engine::AudioSource& s, const engine::AudioClip& clip, float volume, bool oneShot) override {
        // std::to_string writes six decimals, so the first four characters turn 0.250000 into
        // "0.25". That holds for volumes from 0 up to but not including 10.
        heard.push_back("play " + s.name() + " " + clip.name + " " + std::to_string(volume).substr(0, 4) +
                        (oneShot ? " once" : ""));
    }
    void stop(engine::AudioSource& s) override { heard.push_back("stop " + s.name()); }
    void setPaused(engine::AudioSource& s, bool p) override { heard.push_back((p ? "pause " : "resume ") + s.name()); }
    void setListenerPaused(bool p) override { heard.push_back(p ? "listener paused" : "listener resumed"); }
    std::vector<std::string> heard;
};

TEST(Services, AProvidedClockAndInputSourceDriveTheFrame) {
    engine::EngineOptions o;
    std::shared_ptr<ScriptedKeyboard> keyboard;
    // The manifest's hook runs before anything asks for a backend.
    o.game.backends = [&](engine::Engine& e) {
        e.provide<engine::Clock>(std::make_shared<QuarterClock>());
        keyboard = std::make_shared<ScriptedKeyboard>();
        e.provide<engine::InputSource>(keyboard);
    };
    engine::Engine e(o);
    EXPECT_EQ(e.virtualClock(), nullptr) << "the clock is not the virtual one any more";
    SceneBuilder b(e);
    auto* reader = b.root(object<SvKeyReader>("Reader"))->GetComponent<SvKeyReader>();
    b.adopt();
    // Four frames of 0.25 s give the 1.0 s checked next. Space goes down in one poll and up in the
    // following one, so it counts as one press and is no longer held at the end.
    e.runFrames(4);
    EXPECT_DOUBLE_EQ(e.time().unscaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(reader->lastDelta, 0.25);
    EXPECT_EQ(keyboard->polls, 4);
    EXPECT_EQ(reader->spaceDowns, 1);
    EXPECT_FALSE(e.input().GetKey(engine::KeyCode::Space));
}

TEST(Services, TheHeadlessDefaultsNeedNoSetUp) {
    engine::Engine e;
    ASSERT_NE(e.virtualClock(), nullptr);
    // service returns a reference to the interface. The cast on its address gives null unless the
    // object behind it is the headless type, which makes it a test of the concrete class.
    EXPECT_NE(dynamic_cast<engine::HeadlessInput*>(&e.service<engine::InputSource>()), nullptr);
    EXPECT_NE(dynamic_cast<engine::SilentAudioOutput*>(&e.audio().output()), nullptr);
    // One simulation serves both advertising interfaces, and tests reach it by its own type.
    auto& sim = e.service<carsim::adsdk::SimulatedAdSdk>();
    // Comparing addresses proves that one object answers for both interfaces, so state set through
    // one is seen through the other.
    EXPECT_EQ(&carsim::adsdk::adSdk(e), &sim);
    EXPECT_EQ(&carsim::adsdk::videoAds(e), &sim);
}

TEST(Services, AProvidedAudioOutputHearsWhatTheSourcesDo) {
    engine::Engine e;
    auto out = std::make_shared<RecordingOutput>();
    // Provided before any source plays. No frame runs in this test, so the lines heard come
    // straight from the calls on the sources and the audio system.
    e.provide<engine::AudioOutput>(out);
    engine::AudioClip& horn = e.assets().addClip("Horn", 0.5f);
    engine::AudioClip& beep = e.assets().addClip("Beep", 0.1f);
    SceneBuilder b(e);
    auto* src = b.root(object<engine::AudioSource>("Speaker"))->GetComponent<engine::AudioSource>();
    b.adopt();
    src->clip = &horn;
    src->volume = 0.5f;
    src->Play();
    src->Pause();
    src->Pause();  // already paused: nothing new to hear
    src->UnPause();
    // The one-shot's own volume is multiplied by the source's: 0.5 * 0.5 gives the 0.25 in the
    // expected line. Horn, started with Play, is heard at the source's 0.50.
    src->PlayOneShot(&beep, 0.5f);
    // Pausing all audio reaches the output as a single listener message, not as one pause for each
    // source.
    e.audio().setPause(true);
    e.audio().setPause(false);
    src->Stop();
    src->Stop();  // silent already
    EXPECT_EQ(out->heard, (std::vector<std::string>{"play Speaker Horn 0.50", "pause Speaker", "resume Speaker",
                                                    "play Speaker Beep 0.25 once", "listener paused",
                                                    "listener resumed", "stop Speaker"}));
}

// Registry rules, on a bare registry.
struct Greeter {
    // The registry may end up destroying an object that is known to a caller only as a Greeter, so
    // the destructor is virtual.
    virtual ~Greeter() = default;
    virtual std::string hello() const = 0;
};
// One object with two possible keys, Greeter and its own type, which is what the sharing rule
// needs. It also writes its frames and its destruction to a log owned by the test.
struct Counted final : engine::Service, Greeter {
    explicit Counted(std::string w, std::vector<std::string>* log) : word(std::move(w)), log(log) {}
    ~Counted() override { log->push_back("gone " + word); }
    void beginFrame() override { log->push_back("frame " + word); }
    std::string hello() const override { return word; }
    std::string word;
    std::vector<std::string>* log;
};

TEST(ServiceRegistry, OneBackendForTwoInterfacesHearsEachFrameOnceAndAReplacedOneStaysAlive) {
    // Declared outside the block because the backends write to it from their destructors, when the
    // registry goes away at the closing brace.
    std::vector<std::string> log;
    {
        engine::ServiceRegistry r;
        auto first = std::make_shared<Counted>("first", &log);
        r.provide<Greeter>(first);
        // The same object is now registered under two types. The registry must recognise it and
        // call beginFrame once, so the log holds one line and not two.
        r.provide<Counted>(first);
        r.beginFrame();
        EXPECT_EQ(log, (std::vector<std::string>{"frame first"}));

        // A plain reference that keeps nothing alive by itself. It stands for a caller that took a
        // backend early and goes on using it after a replacement.
        const Greeter& handedOut = *r.find<Greeter>();
        r.provide<Greeter>(std::make_shared<Counted>("second", &log));
        EXPECT_EQ(r.find<Greeter>()->hello(), "second");
        EXPECT_EQ(handedOut.hello(), "first") << "a reference taken earlier still works";
        log.clear();
        r.beginFrame();
        EXPECT_EQ(log, (std::vector<std::string>{"frame first", "frame second"})) << "first still serves Counted";

        // This takes away the last interface the first backend served. It stops getting frames
        // from here on but is not destroyed.
        r.provide<Counted>(std::make_shared<Counted>("third", &log));
        log.clear();
        r.beginFrame();
        EXPECT_EQ(log, (std::vector<std::string>{"frame second", "frame third"}));
        log.clear();
        // Gives up the test's own share. Were this the last one, "gone first" would be logged
        // here, ahead of the others. It comes last instead, so the registry was still holding the
        // replaced backend.
        first.reset();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"gone third", "gone second", "gone first"})) << "newest first";
}

}  // namespace servicestest
