// carsim validate: loads every data file the game would load and reports
// every problem, not only the first.
#include <algorithm>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/scenario.h"
#include "core/GameManifest.h"
#include "platform/engine/assets.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui/layout_check.h"
#include "platform/render/looks.h"

namespace carsim::app {

namespace fs = std::filesystem;

namespace {

// The order of a directory walk is unspecified, so sorting keeps the report the same from run to
// run. Subdirectories are skipped rather than entered, and a directory that cannot be opened gives
// an empty list.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Returns 2 when there is no data directory to check, 1 when any problem was found and 0
// otherwise. Past the first test nothing returns early: each stage appends to `errors` and the
// next one still runs, and the report goes to `out` at the end.
int validateData(const ProgramOptions& o, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(o.dataDir, ec)) {
        err << "carsim: no data directory at " << o.dataDir.string() << "\n";
        return 2;
    }
    engine::EngineOptions eo;  // no data dir: everything is loaded here, with its errors kept
    eo.game = carsim::gameManifest();
    engine::Engine e(eo);
    std::vector<std::string> errors;

    // Comes before the looks stage, which asks this engine's assets whether each sprite's texture
    // exists.
    fs::path assets = o.dataDir / "assets.json";
    e.assets().load(assets, errors);  // a missing one is named too

    fs::path templates = o.dataDir / "templates";
    size_t templateFiles = 0;
    // Templates are optional: without the directory the count stays 0 and no error is added. The
    // loop only counts files and flags strays; loadDirectory does the loading.
    if (fs::is_directory(templates, ec)) {
        for (const auto& f : filesIn(templates)) {
            if (f.extension() == ".json") ++templateFiles;
            else errors.push_back(f.string() + ": not a template file (template files end in .json)");
        }
        e.templates().loadDirectory(templates, errors);
    }

    fs::path scenes = o.dataDir / "scenes";
    std::set<std::string> present;
    if (!fs::is_directory(scenes, ec)) {
        errors.push_back(scenes.string() + ": missing");
    } else {
        engine::SceneLoader loader(e);
        for (const auto& f : filesIn(scenes)) {
            std::string stem = f.stem().string();
            if (f.extension() != ".json") {
                errors.push_back(f.string() + ": not a scene file (scene files are <scene name>.json)");
                continue;
            }
            if (!isGameScene(stem)) {
                errors.push_back(f.string() + ": '" + stem + "' is not one of the game's scenes");
                continue;
            }
            // Recorded before loading, so a scene whose file is broken is reported for its own
            // errors and not a second time as having no file.
            present.insert(stem);
            std::unique_ptr<engine::Scene> scene = loader.loadFile(stem, f, errors);
            if (!scene) continue;
            // Laid out on a 16:9 screen and a 19.5:9 phone of the same height.
            std::vector<std::string> layout;
            // checkLayout takes a span of scene pointers; this local is the one element it points
            // at, while `scene` keeps ownership.
            engine::Scene* shown = scene.get();
            for (const auto& [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{1560.0f, 720.0f}})
                engine::checkLayout(std::span(&shown, 1), w, h, layout);
            for (auto& l : layout) errors.push_back(f.string() + ": " + l);
        }
    }
    // The reverse of the name test above: that one catches files without a scene, this one scenes
    // without a file. With the whole directory missing, each scene is listed too.
    for (const auto& name : gameScenes())
        if (!present.count(name)) errors.push_back(scenes.string() + ": no file for scene '" + name + "'");

    fs::path looks = o.dataDir / "looks.json";
    if (fs::exists(looks, ec)) {
        render::Looks l;
        std::vector<std::string> problems;
        l.load(looks, problems);
        for (const auto& [sprite, texture] : l.spriteTextures())
            if (!e.assets().texture(texture))
                problems.push_back("looks.json: sprites." + sprite + ".texture: no texture '" + texture + "' in assets.json");
        // The messages added above begin with "looks.json", so joining them to a data directory
        // "data" gives "data/looks.json: sprites...".
        for (auto& x : problems) errors.push_back((o.dataDir / x).string());
    }

    fs::path tour = o.dataDir / "tour.txt";
    if (fs::exists(tour, ec)) {
        std::ifstream in(tour, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::vector<ParseError> tourErrors;
        // Only the parse errors matter here; the parsed script is dropped and no step is played.
        parseScenario(ss.str(), tour.string(), tourErrors);
        for (const auto& te : tourErrors) errors.push_back(formatError(tour.string(), te));
    }

    for (const auto& x : errors) out << oneLine(x) << "\n";
    if (!errors.empty()) {
        out << errors.size() << (errors.size() == 1 ? " error\n" : " errors\n");
        return 1;
    }
    out << "data ok: " << present.size() << " scenes, " << templateFiles << " template files\n";
    return 0;
}

}  // namespace carsim::app
