// The program's commands, callable from tests as well as from the command line.
// Each returns the process exit code: 0 success, 1 a failed check, 2 bad input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace carsim::app {

struct ProgramOptions {
    std::filesystem::path dataDir;
    std::string prefsPath;
    bool prefsGiven = false;  // --prefs was on the command line
    uint64_t seed = 1;
    std::filesystem::path textureDir = ".";  // where `save texture` steps write (--textures)
    std::string culture;                  // --culture: dates in this culture; empty = the environment's
    std::filesystem::path analyticsFile;  // --analytics: events appended here; empty = not written
    // The simulated ad network (--ad-fill, --ad-network-errors, --ad-latency,
    // --ad-jitter); its draws follow the seed.
    double adFill = 1.0, adNetworkErrors = 0.0, adLatency = 0.5, adJitter = 0.0;
};

// Installs the backends the options choose (culture, analytics file) in `eo`.
void installBackends(engine::EngineOptions& eo, const ProgramOptions& o);
// Sets the simulated ad network of `e` as the --ad-* options say.
void configureAdNetwork(engine::Engine& e, const ProgramOptions& o);

// An engine over the program's data, its store and seed. Problems in the
// shared data (assets, templates) are written to `err`.
std::unique_ptr<engine::Engine> makeEngine(const ProgramOptions& o, const std::string& prefsPath, std::ostream& err);

struct Script;

// Reads and parses a scenario file ("-" from `in`, when given), its problems
// written to `err` as "carsim: FILE:LINE: ..."; false when it has any.
bool loadScript(const std::string& file, std::istream* in, Script& script, std::ostream& err);
// True for a game scene or none; else the complaint is written to `err`.
bool knownScene(const std::optional<std::string>& scene, std::ostream& err);

// "  10.02s  scene    MainMenu": game time, kind, text.
std::string formatTimelineLine(double time, std::string_view kind, std::string_view text);
std::string formatEvent(const engine::TimelineEvent& e);

// carsim tour [--scene NAME]: plays <data>/tour.txt and prints its timeline,
// ending with a verdict line. The store is a fresh one unless --prefs is given.
int runTour(const ProgramOptions& o, const std::optional<std::string>& scene, std::ostream& out, std::ostream& err);

// carsim run FILE [--scene NAME] [--trace] [--save-texture PATH FILE.png ...];
// FILE "-" is read from `in`. The store is a fresh one unless --prefs is given.
// `saveTextures` holds pairs of PATH and FILE.png, as a `save texture` step
// takes them, written once the script has passed.
int runScript(const ProgramOptions& o, const std::string& script, const std::optional<std::string>& scene,
              bool trace, const std::vector<std::string>& saveTextures, std::istream& in, std::ostream& out,
              std::ostream& err);

// carsim inspect SCENE [PATH]: the scene's objects as its data sets them.
int inspectScene(const ProgramOptions& o, const std::string& scene, const std::optional<std::string>& path,
                 std::ostream& out, std::ostream& err);

// carsim prefs ... (prefs_command.cpp). get and dump change nothing on disk;
// set (refused for a key the game does not use, unless `force`), delete and
// load wait until the write is on disk, and exit 1 if it did not get there.
int prefsGet(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err);
int prefsSet(const ProgramOptions& o, const std::string& key, const std::string& value, bool asString, bool force,
             std::ostream& out, std::ostream& err);
int prefsDelete(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err);
int prefsDump(const ProgramOptions& o, std::ostream& out, std::ostream& err);
// Reads lines of `prefs dump` from `file` ("-": `in`) and stores them all, in one transaction.
int prefsLoad(const ProgramOptions& o, const std::string& file, bool force, std::istream& in, std::ostream& out,
              std::ostream& err);

// carsim validate: every scene and template file, every error printed.
int validateData(const ProgramOptions& o, std::ostream& out, std::ostream& err);

// carsim play [--scene NAME] [--size WxH] [--fullscreen] [--record FILE]
// [--script FILE] [--frames N] [--frame-times]: the game in a window, on the
// store at its usual place (or --prefs).
struct PlayOptions {
    std::optional<std::string> scene;
    int width = 1280, height = 720;
    bool fullScreen = false;
    std::optional<std::filesystem::path> record;  // the session written as a scenario
    std::optional<std::string> script;            // a scenario played through the window's input
    std::optional<uint64_t> frames;               // quit after this many frames
    bool frameTimes = false;                      // print the frame-time percentiles at the end
};
int runPlay(const ProgramOptions& o, const PlayOptions& p, std::ostream& out, std::ostream& err);

// carsim shot [--scene NAME] [--script FILE] --out FILE.png [--size WxH]
// [--frames N] [--map]: one frame drawn without a display, as a PNG.
struct ShotOptions {
    std::optional<std::string> scene;
    std::optional<std::string> script;  // played first (headless), then the frame is drawn
    std::filesystem::path out;
    int width = 1280, height = 720;
    uint64_t frames = 60;  // without a script: frames run in the scene before drawing
    bool map = false;
};
int runShot(const ProgramOptions& o, const ShotOptions& s, std::ostream& out, std::ostream& err);

}  // namespace carsim::app
