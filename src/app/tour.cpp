// The tour and scripted runs: a scenario played headless with its timeline printed.
//
// The tour is <data>/tour.txt, an ordinary scenario that walks the road of a
// typical run. `at SCENE` lines mark where the road enters each scene, so
// `carsim tour --scene Garage` loads "Garage" directly and plays on from its
// marker. Extending the tour means appending steps to that file.
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/runner.h"
#include "app/scenario.h"
#include "core/GameManifest.h"

namespace carsim::app {

namespace {

std::string oneLine(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == '\n') s += "\\n";
        else if (c == '\r') s += "\\r";
        else s += c;
    }
    return s;
}

std::string sceneList() {
    std::string s;
    for (const auto& n : carsim::gameManifest().scenes) s += (s.empty() ? "" : ", ") + n;
    return s;
}

bool loadScript(const std::filesystem::path& file, Script& script, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        err << "carsim: cannot read " << file.string() << ": it is a directory\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "carsim: cannot read " << file.string() << "\n";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<ParseError> errors;
    script = parseScenario(ss.str(), file.string(), errors);
    for (const auto& e : errors) err << formatError(file.string(), e) << "\n";
    return errors.empty();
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

}  // namespace

std::unique_ptr<engine::Engine> makeEngine(const ProgramOptions& o, const std::string& prefsPath, std::ostream& err) {
    engine::EngineOptions eo;
    eo.game = carsim::gameManifest();
    eo.dataDir = o.dataDir;
    eo.prefsPath = prefsPath;
    eo.seed = o.seed;
    installBackends(eo, o);
    auto e = std::make_unique<engine::Engine>(eo);
    for (const auto& l : e->log().lines())
        if (l.level != engine::LogLevel::Info) err << "carsim: " << l.text << "\n";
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
    if (scene && !carsim::gameManifest().hasScene(*scene)) {
        err << "carsim: unknown scene '" << *scene << "' (scenes: " << sceneList() << ")\n";
        return 2;
    }
    Script script;
    if (!loadScript(o.dataDir / "tour.txt", script, err)) return 2;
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
    auto printing = printTimeline(*e, runner, out);
    RunOutcome r = runner.run(script, start);
    *printing = false;
    if (r.status != RunOutcome::Status::Passed) {
        out.flush();
        err << r.message << "\n";
        return exitCode(r);
    }
    const engine::Scene* s = e->scenes().activeScene();
    out << formatTimelineLine(e->time().time(), "end", s ? s->name() : "no scene") << "\n";
    return 0;
}

int runScript(const ProgramOptions& o, const std::filesystem::path& file, const std::optional<std::string>& scene,
              bool trace, std::ostream& out, std::ostream& err) {
    if (scene && !carsim::gameManifest().hasScene(*scene)) {
        err << "carsim: unknown scene '" << *scene << "' (scenes: " << sceneList() << ")\n";
        return 2;
    }
    Script script;
    if (!loadScript(file, script, err)) return 2;
    auto e = makeEngine(o, o.prefsPath, err);
    ScenarioRunner runner(*e);
    std::shared_ptr<bool> printing;
    if (trace) printing = printTimeline(*e, runner, out);
    RunStart start;
    if (scene) start = {RunStart::Mode::Scene, *scene};
    RunOutcome r = runner.run(script, start);
    if (printing) *printing = false;
    if (r.status != RunOutcome::Status::Passed) {
        out.flush();
        err << r.message << "\n";
        return exitCode(r);
    }
    out << fmt::format("{}: passed ({} steps, {:.2f} s of game time)\n", file.string(), r.steps, e->time().time());
    return 0;
}

}  // namespace carsim::app
