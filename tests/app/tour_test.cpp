// The tour on the shipped data: where it can start, and what a broken scene
// on its road looks like.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/cli.h"
#include "app/cli_support.h"

namespace carsim::app {
namespace {

namespace fs = std::filesystem;

using Result = CliResult;

// Scene names come from the timeline of a whole tour, and each is then used as a starting point,
// so a scene reached by the tour but not startable fails here.
TEST(Tour, StartsAtEveryScene) {
    Result whole = cli({"--data", CARSIM_SOURCE_DATA_DIR, "tour"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    std::set<std::string> scenes;
    std::istringstream lines(whole.out);
    // A timeline line has ten characters of time, a nine-character label and then the name at
    // offset 19. The length test comes first because compare throws when its start lies past the
    // end.
    for (std::string l; std::getline(lines, l);)
        if (l.size() > 19 && l.compare(10, 9, "scene    ") == 0) scenes.insert(l.substr(19));
    EXPECT_EQ(scenes, (std::set<std::string>{"Splash", "MainMenu", "Garage", "Gameplay", "Gameplay_City", "Gameplay_Stunts"}));
    for (const auto& scene : scenes) {
        Result r = cli({"--data", CARSIM_SOURCE_DATA_DIR, "tour", "--scene", scene});
        EXPECT_EQ(r.code, 0) << scene << ": " << r.err;
        EXPECT_TRUE(contains(r.out, "\ntour: passed, ")) << scene;
    }
}

TEST(Tour, ASceneThatDoesNotLoadIsShownWithTheFailingCheck) {
    // The process id keeps test runs side by side from sharing a directory, and remnants of an
    // earlier run are removed before copying.
    fs::path data = fs::temp_directory_path() / ("carsim-tour-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::copy(CARSIM_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
    // The stream is a temporary, closed at the end of the statement, so the broken JSON is on disk
    // before the tour reads it.
    std::ofstream(data / "scenes" / "Garage.json") << "{\"scene\": \"Garage\", \"objects\": [}";
    Result r = cli({"--data", data.string(), "tour"});
    // Can go before the checks, since they use just the captured output.
    fs::remove_all(data);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "carsim: " + (data / "tour.txt").string() + ":")) << r.err;
    EXPECT_TRUE(contains(r.err, "expected scene Garage, got MainMenu\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "carsim:   logged at ")) << r.err;
    EXPECT_TRUE(contains(r.err, "Scene 'Garage' couldn't be loaded: ")) << r.err;
}

// Quitting from inside the game counts as success: the exit code is 0 even with two steps left
// over.
TEST(Run, EndsWhereTheGameQuitsWithATimelineLine) {
    Result r = cli({"--data", CARSIM_SOURCE_DATA_DIR, "run", std::string(CARSIM_TEST_DIR) + "/scenarios/menu_exit.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "s  quit     Application.Quit: the run ends here, 2 steps not run\n")) << r.out;
}

}  // namespace
}  // namespace carsim::app
