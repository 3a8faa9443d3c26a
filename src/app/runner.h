// Runs a parsed scenario on an engine and checks its expectations.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/engine/engine.h"

namespace carsim::app {

// Where a run begins.
struct RunStart {
    enum class Mode {
        Launch,   // the script's `start` scene, else "Splash"
        Scene,    // `scene`, loaded directly; the run begins after the script's `at scene` if it has one,
                  // with the values that marker names stored first
        Current,  // whatever scene the engine already has (tests that build scenes in code)
    };
    Mode mode = Mode::Launch;
    std::string scene;
};

struct RunOutcome {
    enum class Status {
        Passed,
        Failed,  // an expectation did not hold, or a step could not act (exit 1)
        Error,   // the run could not be set up: a scene that does not load (exit 2)
    };
    Status status = Status::Passed;
    std::string message;  // "file:line: expected X, got Y" unless Passed
    // Errors the game logged during the run (a scene that did not load), the
    // latest few, when the run did not pass: they often explain the failure.
    std::vector<std::string> logged;
    size_t steps = 0;     // steps run
    size_t checks = 0;    // expectations that held
    // The game quit (Application.Quit): the run ended at the next frame, with
    // `notRun` steps left.
    bool quit = false;
    size_t notRun = 0;
};

int exitCode(const RunOutcome& o);

// Where a run's key, pointer, touch and press steps go. By default to the
// interface (engine::UiInput), as a window delivers the player's input;
// `carsim play --script` sends them through the window's own events instead,
// so they take the whole way a player's input does.
class InputSink {
public:
    virtual ~InputSink() = default;
    enum class Phase { Down, Move, Up };
    virtual void key(engine::KeyCode k, bool down) = 0;
    virtual void pointer(Phase phase, engine::Vec2 p) = 0;
    virtual void tap(engine::Vec2 p) = 0;
    // A tap on `button`, checked to be on screen; false leaves it to the
    // runner, which clicks it directly.
    virtual bool press(engine::GameObject& button) = 0;
};

class ScenarioRunner {
public:
    explicit ScenarioRunner(engine::Engine& engine);
    // The sink must outlive the run; null goes back to the interface.
    void setInputSink(InputSink* sink) { sink_ = sink; }

    // Called just before each step that acts on the game (press, call, key,
    // touch, axis, pointer, drag, hold, slide, pref, save texture) runs; the tour prints them.
    void onAction(std::function<void(const Step&)> f) { onAction_ = std::move(f); }
    // Called after each expectation that held; the tour prints them as the
    // checks of the road.
    void onCheck(std::function<void(const Step&)> f) { onCheck_ = std::move(f); }
    // Called with the lines a `print` step shows.
    void onPrint(std::function<void(const Step&, const std::vector<std::string>&)> f) { onPrint_ = std::move(f); }

    RunOutcome run(const Script& script, const RunStart& start = {});

    // Where `save texture` steps write their files (default: the current
    // directory); made when the first file is written.
    void setTextureDir(std::filesystem::path dir) { textureDir_ = std::move(dir); }

private:
    struct Failure {
        std::string message;
    };
    struct Quit {};
    void runStep(const Step& s);
    // Frames as the step asks, ending the run (Quit) before a frame when the game has quit.
    void frames(uint64_t n);
    void runFor(double seconds);
    void frame();
    InputSink& input() { return sink_ ? *sink_ : *interface_; }

    engine::Engine& engine_;
    std::function<void(const Step&)> onAction_;
    std::function<void(const Step&)> onCheck_;
    std::function<void(const Step&, const std::vector<std::string>&)> onPrint_;
    size_t cursor_[4] = {};  // per event kind: the first timeline event an `expect` may match
    size_t mark_ = 0;        // the first timeline event `expect no` looks at
    std::filesystem::path textureDir_ = ".";
    InputSink* sink_ = nullptr;
    std::unique_ptr<InputSink> interface_;  // the default sink
};

// Reports every store write on the engine's timeline ("TotalCash = 100 (frame 31)"),
// and every write that did not reach the file as "unsaved". (prefs_progress.cpp)
void notePrefWrites(engine::Engine& engine);

// Waits for the store's writes to reach the disk, as a quitting program does;
// false, after one "progress not saved: ..." line on `err`, when some did not.
bool progressSaved(engine::Engine& engine, std::ostream& err);

}  // namespace carsim::app
