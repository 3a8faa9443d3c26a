// Runs a parsed scenario on an engine and checks its expectations.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/scenario.h"
#include "platform/engine/engine.h"

namespace carsim::app {

// Where a run begins.
struct RunStart {
    enum class Mode {
        Launch,   // the script's `start` scene, else "Splash"
        Scene,    // `scene`, loaded directly; the run begins after the script's `at scene` if it has one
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
    size_t steps = 0;     // steps run
};

int exitCode(const RunOutcome& o);

class ScenarioRunner {
public:
    explicit ScenarioRunner(engine::Engine& engine);

    // Called just before each step that acts on the game (press, call, key,
    // touch, axis, pref) runs; the tour prints them.
    void onAction(std::function<void(const Step&)> f) { onAction_ = std::move(f); }
    // Called after each expectation that held; the tour prints them as the
    // checks of the road.
    void onCheck(std::function<void(const Step&)> f) { onCheck_ = std::move(f); }

    RunOutcome run(const Script& script, const RunStart& start = {});

    // Where `save texture` steps write their files (default: the current
    // directory); made when the first file is written.
    void setTextureDir(std::filesystem::path dir) { textureDir_ = std::move(dir); }

private:
    struct Failure {
        std::string message;
    };
    void runStep(const Step& s);

    engine::Engine& engine_;
    std::function<void(const Step&)> onAction_;
    std::function<void(const Step&)> onCheck_;
    size_t logCursor_ = 0;  // first log line an `expect log` may match
    size_t adCursor_ = 0;   // first timeline event an `expect ad` may match
    std::filesystem::path textureDir_ = ".";
};

// Reports every store write on the engine's timeline ("TotalCash = 100").
void notePrefWrites(engine::Engine& engine);

}  // namespace carsim::app
