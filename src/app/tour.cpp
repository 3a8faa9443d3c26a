// The tour and scripted runs: a scenario played headless with its timeline printed.
//
// The tour is <data>/tour.txt, an ordinary scenario that walks the road of a
// typical run. `at SCENE` lines mark where the road enters each scene, so
// `carsim tour --scene Garage` loads "Garage" directly and plays on from its
// marker. Extending the tour means appending steps to that file.
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/runner.h"
#include "app/scenario.h"
#include "core/GameManifest.h"

namespace carsim::app {

namespace {

// `in` (if given) is what "-" names.
bool readScript(const std::string& file, std::istream* in, std::string& text, std::ostream& err) {
    if (in && file == "-") {
        std::ostringstream ss;
        ss << in->rdbuf();
        text = ss.str();
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        err << "carsim: cannot read " << shown(file) << ": it is a directory\n";
        return false;
    }
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        err << "carsim: cannot read " << shown(file) << "\n";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    text = ss.str();
    return true;
}

// Prints every timeline event and every acting step as it happens, until the
// returned switch is turned off (the engine's own shutdown is not part of the run).
std::shared_ptr<bool> printTimeline(engine::Engine& e, ScenarioRunner& runner, std::ostream& out) {
    auto on = std::make_shared<bool>(true);
    e.timeline().addSink([on, &out](const engine::TimelineEvent& ev) {
        if (*on) out << formatEvent(ev) << "\n";
    });
    runner.onAction([&e, &out](const Step& s) {
        out << formatTimelineLine(e.time().time(), "step", s.text) << "\n";
    });
    runner.onCheck([&e, &out](const Step& s) {
        out << formatTimelineLine(e.time().time(), "check", s.text.substr(s.text.find(' ') + 1)) << "\n";
    });
    return on;
}

// `print` steps show their lines whether or not the timeline is printed.
void printReports(engine::Engine& e, ScenarioRunner& runner, std::ostream& out) {
    runner.onPrint([&e, &out](const Step&, const std::vector<std::string>& lines) {
        for (const auto& l : lines) out << formatTimelineLine(e.time().time(), "print", l) << "\n";
    });
}

// A run that did not pass: its message, and the errors the game logged on the way.
void reportFailure(const RunOutcome& r, std::ostream& out, std::ostream& err) {
    out.flush();
    err << "carsim: " << r.message << "\n";
    for (const auto& l : r.logged) err << "carsim:   logged at " << l << "\n";
}

std::string checksText(size_t n) { return fmt::format("{} check{}", n, n == 1 ? "" : "s"); }

std::string quitLine(engine::Engine& e, const RunOutcome& r) {
    return formatTimelineLine(e.time().time(), "quit",
                              r.notRun ? fmt::format("Application.Quit: the run ends here, {} steps not run", r.notRun)
                                       : std::string("Application.Quit: the run ends here"));
}

}  // namespace

bool loadScript(const std::string& file, std::istream* in, Script& script, std::ostream& err) {
    std::string text;
    if (!readScript(file, in, text, err)) return false;
    const std::string name = in && file == "-" ? "<stdin>" : file;
    std::vector<ParseError> errors;
    script = parseScenario(text, name, errors);
    for (const auto& e : errors) err << "carsim: " << formatError(name, e) << "\n";
    return errors.empty();
}

bool knownScene(const std::optional<std::string>& scene, std::ostream& err) {
    if (!scene || isGameScene(*scene)) return true;
    err << "carsim: unknown scene '" << shown(*scene) << "' (scenes: " << gameSceneList() << ")\n";
    return false;
}


std::unique_ptr<engine::Engine> makeEngine(const ProgramOptions& o, const std::string& prefsPath, std::ostream& err) {
    engine::EngineOptions eo;
    eo.game = carsim::gameManifest();
    eo.dataDir = o.dataDir;
    eo.prefsPath = prefsPath;
    eo.seed = o.seed;
    installBackends(eo, o);
    auto e = std::make_unique<engine::Engine>(eo);
    configureAdNetwork(*e, o);
    for (const auto& l : e->log().lines())
        if (l.level != engine::LogLevel::Info) err << "carsim: " << oneLine(l.text) << "\n";
    notePrefWrites(*e);
    return e;
}

std::string formatTimelineLine(double time, std::string_view kind, std::string_view text) {
    return fmt::format("{:7.2f}s  {:<8} {}", time, kind, oneLine(text));
}

std::string formatEvent(const engine::TimelineEvent& e) {
    return formatTimelineLine(e.time, engine::kindName(e.kind), e.text);
}

int runTour(const ProgramOptions& o, const std::optional<std::string>& scene, std::ostream& out, std::ostream& err) {
    if (!knownScene(scene, err)) return 2;
    Script script;
    if (!loadScript((o.dataDir / "tour.txt").string(), nullptr, script, err)) return 2;
    RunStart start;
    if (scene) {
        if (!script.afterMarker(*scene)) {
            std::string road;
            for (const auto& m : script.markers()) road += (road.empty() ? "" : ", ") + m;
            err << "carsim: the tour does not pass through " << *scene << " (it passes through "
                << (road.empty() ? std::string("no marked scene") : road) << ")\n";
            return 2;
        }
        start = {RunStart::Mode::Scene, *scene};
    }
    // A tour is a first launch unless a store is named.
    auto e = makeEngine(o, o.prefsGiven ? o.prefsPath : ":memory:", err);
    ScenarioRunner runner(*e);
    runner.setTextureDir(o.textureDir);
    auto printing = printTimeline(*e, runner, out);
    printReports(*e, runner, out);
    RunOutcome r = runner.run(script, start);
    const bool saved = progressSaved(*e, err);
    *printing = false;
    if (r.status != RunOutcome::Status::Passed) {
        out << fmt::format("tour: failed after {}: {}\n", checksText(r.checks), r.message);
        reportFailure(r, out, err);
        return exitCode(r);
    }
    if (r.quit) out << quitLine(*e, r) << "\n";
    const engine::Scene* s = e->scenes().activeScene();
    out << formatTimelineLine(e->time().time(), "end", s ? s->name() : "no scene") << "\n";
    out << fmt::format("tour: passed, {}\n", checksText(r.checks));
    return saved ? 0 : 1;
}

int runScript(const ProgramOptions& o, const std::string& file, const std::optional<std::string>& scene, bool trace,
              const std::vector<std::string>& saveTextures, std::istream& in, std::ostream& out, std::ostream& err) {
    if (!knownScene(scene, err)) return 2;
    Script script;
    if (!loadScript(file, &in, script, err)) return 2;
    // Each --save-texture runs as a `save texture` step after the script's own.
    for (size_t i = 0; i + 1 < saveTextures.size(); i += 2) {
        const std::string line = "save texture " + quoteIfNeeded(saveTextures[i]) + " " + quoteIfNeeded(saveTextures[i + 1]);
        std::vector<ParseError> errors;
        Script extra = parseScenario(line, "--save-texture", errors);
        if (!errors.empty()) {
            err << "carsim: --save-texture: " << oneLine(errors.front().message) << "\n";
            return 2;
        }
        script.steps.push_back(std::move(extra.steps.front()));
    }
    // Like the tour, a run starts from a fresh store unless one is named, so
    // the same script gives the same result every time.
    auto e = makeEngine(o, o.prefsGiven ? o.prefsPath : ":memory:", err);
    ScenarioRunner runner(*e);
    runner.setTextureDir(o.textureDir);
    std::shared_ptr<bool> printing;
    if (trace) printing = printTimeline(*e, runner, out);
    printReports(*e, runner, out);
    RunStart start;
    if (scene) start = {RunStart::Mode::Scene, *scene};
    RunOutcome r = runner.run(script, start);
    const bool saved = progressSaved(*e, err);
    if (printing) *printing = false;
    if (r.status != RunOutcome::Status::Passed) {
        reportFailure(r, out, err);
        return exitCode(r);
    }
    if (r.quit) out << quitLine(*e, r) << "\n";
    out << fmt::format("{}: passed ({} steps, {:.2f} s of game time)\n", shown(script.file), r.steps, e->time().time());
    return saved ? 0 : 1;
}

}  // namespace carsim::app
