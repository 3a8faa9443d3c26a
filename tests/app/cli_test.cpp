#include "app/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "core/GameManifest.h"

namespace carsim::app {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out, err;
};

Result cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A scratch directory with a valid data set: every scene, each an empty
// canvas with a probe, and a tour through two of them.
class Cli : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("carsim-cli-" + std::to_string(getpid()) + "-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data" / "scenes");
        fs::create_directories(dir_ / "data" / "templates");
        for (const auto& name : carsim::gameManifest().scenes) writeScene(name, R"([{"name": "Canvas"}])");
        write("data/templates/shared.json", R"({"templates": [{"name": "Crate"}]})");
        // Nothing in these scenes leaves the splash: the road from launch stops there.
        write("data/tour.txt", "at Splash\nwait 0.5\npref set TotalCash 10\nat MainMenu\nexpect scene MainMenu\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    void writeScene(const std::string& name, const std::string& objects) {
        write("data/scenes/" + name + ".json", R"({"scene": ")" + name + R"(", "objects": )" + objects + "}");
    }
    std::vector<std::string> with(std::vector<std::string> args) {
        std::vector<std::string> a = {"--data", (dir_ / "data").string(), "--prefs", (dir_ / "prefs.db").string()};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }

    fs::path dir_;
};

struct BadArgs {
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const BadArgs& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << " ";
}

class BadArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(BadArguments, AreAClearErrorWithExitTwo) {
    // A data directory that exists, so that only the arguments can be at fault.
    std::vector<std::string> args = GetParam().args;
    if (std::find(args.begin(), args.end(), "--data") == args.end())
        args.insert(args.begin(), {"--data", fs::temp_directory_path().string()});
    Result r = cli(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, GetParam().message)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, BadArguments,
    testing::Values(BadArgs{{}, "A subcommand is required"}, BadArgs{{"frobnicate"}, "A subcommand is required"},
                    BadArgs{{"run"}, "--script is required"}, BadArgs{{"--seed", "many", "validate"}, "many"},
                    BadArgs{{"--seed", "-1", "validate"}, "'-1' is not a whole number"},
                    BadArgs{{"--seed", "18446744073709551616", "validate"}, "is not a whole number"},
                    BadArgs{{"run", "--script", "/"}, "cannot read /: it is a directory"},
                    BadArgs{{"prefs"}, "A subcommand is required"}, BadArgs{{"prefs", "set", "TotalCash"}, "VALUE"},
                    BadArgs{{"tour", "--scene", "Nowhere"}, "unknown scene 'Nowhere'"},
                    BadArgs{{"run", "--script", "x.txt", "--scene", "Nowhere"}, "unknown scene 'Nowhere'"},
                    BadArgs{{"--data", "/nonexistent/carsim", "validate"}, "no data directory at /nonexistent/carsim"},
                    BadArgs{{"--analytics", "/", "validate"}, "--analytics: / is a directory, not a file"}));

TEST_F(Cli, PrefsRoundTripThroughTheStoreFile) {
    EXPECT_EQ(cli(with({"prefs", "set", "TotalCash", "500"})).code, 0);
    EXPECT_EQ(cli(with({"prefs", "set", "Reward_Claim_Datetime", "1/2/2024 10:00", "--string"})).code, 0);
    EXPECT_EQ(cli(with({"prefs", "get", "TotalCash"})).out, "500\n");
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "Reward_Claim_Datetime = \"1/2/2024 10:00\"\nTotalCash = 500\n");
    EXPECT_EQ(cli(with({"prefs", "delete", "TotalCash"})).code, 0);
    Result gone = cli(with({"prefs", "get", "TotalCash"}));
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(contains(gone.err, "TotalCash is not set"));
}

TEST_F(Cli, PrefsRefuseValuesOfTheWrongKind) {
    Result notNumber = cli(with({"prefs", "set", "Car3", "yes"}));
    EXPECT_EQ(notNumber.code, 2);
    EXPECT_TRUE(contains(notNumber.err, "'yes' is not a 32-bit integer")) << notNumber.err;
    EXPECT_EQ(cli(with({"prefs", "set", "TotalCash", "5", "--string"})).code, 2);
    EXPECT_EQ(cli(with({"prefs", "set", "NextReward_Datetime", "5"})).code, 2);
    EXPECT_EQ(cli(with({"prefs", "set", "TotalCash", "4294967296"})).code, 2);
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "");
}

TEST_F(Cli, ValidatePassesCleanData) {
    Result r = cli(with({"validate"}));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "data ok: 6 scenes, 1 template files")) << r.out;
}

TEST_F(Cli, ValidatePrintsEveryError) {
    writeScene("Garage", R"([{"name": "A", "components": [{"type": "NoSuchComponent"}]},
                             {"name": "B", "components": [{"type": "Text", "text": 5}]}])");
    fs::remove(dir_ / "data/scenes/Gameplay_Stunts.json");
    write("data/scenes/Options.json", "{}");
    write("data/templates/broken.json", "[");
    write("data/tour.txt", "wait\n");
    Result r = cli(with({"validate"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "Garage.json: A: unknown component 'NoSuchComponent'")) << r.out;
    EXPECT_TRUE(contains(r.out, "Garage.json: B: Text.text: expected a string")) << r.out;
    EXPECT_TRUE(contains(r.out, "Options.json: 'Options' is not one of the game's scenes")) << r.out;
    EXPECT_TRUE(contains(r.out, "no file for scene 'Gameplay_Stunts'")) << r.out;
    EXPECT_TRUE(contains(r.out, "broken.json: expected a JSON object")) << r.out;
    EXPECT_TRUE(contains(r.out, "tour.txt:1: expected: wait SECONDS")) << r.out;
    EXPECT_TRUE(contains(r.out, "6 errors")) << r.out;
}

TEST_F(Cli, TourPrintsTheTimelineAndStopsAtAFailedCheck) {
    Result r = cli(with({"tour"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "   0.00s  scene    Splash\n"
              "   0.50s  step     pref set TotalCash 10\n"
              "   0.50s  pref     TotalCash = 10\n");
    EXPECT_EQ(r.err, (dir_ / "data/tour.txt").string() + ":4: expected to be at MainMenu, got Splash\n");
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "TotalCash = 10\n");  // --prefs names the store
}

TEST_F(Cli, TourCanStartAtAMarkedScene) {
    Result r = cli(with({"tour", "--scene", "MainMenu"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "   0.00s  scene    MainMenu\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "Splash")) << r.out;
    Result off = cli(with({"tour", "--scene", "Garage"}));
    EXPECT_EQ(off.code, 2);
    EXPECT_TRUE(contains(off.err, "the tour does not pass through Garage (it passes through Splash, MainMenu)"))
        << off.err;
}

TEST_F(Cli, RunReportsTheFailingLineAndExitsOne) {
    write("s.txt", "# check\nexpect scene Splash\nexpect scene Garage\n");
    Result r = cli(with({"run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, (dir_ / "s.txt").string() + ":3: expected scene Garage, got Splash\n");
}

TEST_F(Cli, RunParsesTheWholeScriptBeforeAnythingRuns) {
    write("s.txt", "pref set TotalCash 7\nfly away\n");
    Result r = cli(with({"run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "s.txt:2: unknown command 'fly'")) << r.err;
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "");
}

TEST_F(Cli, RunPlaysAgainstTheNamedStore) {
    write("s.txt", "pref set TotalCash 7\nwait 0.1\n");
    Result r = cli(with({"run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "passed (2 steps")) << r.out;
    EXPECT_EQ(cli(with({"prefs", "get", "TotalCash"})).out, "7\n");
}

TEST_F(Cli, GlobalOptionsMayFollowTheCommand) {
    write("s.txt", "pref set TotalCash 9\n");
    std::string prefs = (dir_ / "other.db").string();
    Result r = cli({"run", "--script", (dir_ / "s.txt").string(), "--prefs", prefs, "--data", (dir_ / "data").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(cli({"prefs", "get", "TotalCash", "--prefs", prefs}).out, "9\n");
}

TEST_F(Cli, RunOfAMissingScriptIsAnError) {
    Result r = cli(with({"run", "--script", (dir_ / "none.txt").string()}));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "cannot read")) << r.err;
}

// The shipped menu's daily reward, claimed at 10:00 in the culture the command line names.
TEST_F(Cli, DatesAreWrittenInTheCultureTheCommandLineNames) {
    write("s.txt", "start MainMenu\nframes 1\nclock set 2025-03-10T10:00:00\n"
                   "press MainMenuUI/Canvas/DailyRewards/RewardsPanel/ClaimBtn\n");
    auto run = [&](const std::string& culture) {
        fs::remove(dir_ / "prefs.db");
        Result r = cli({"--data", CARSIM_SOURCE_DATA_DIR, "--prefs", (dir_ / "prefs.db").string(), "--culture", culture,
                        "run", "--script", (dir_ / "s.txt").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        r.out = cli(with({"prefs", "get", "Reward_Claim_Datetime"})).out;
        return r;
    };
    EXPECT_EQ(run("de_DE").out, "10.03.2025, 10:00:00\n");
    EXPECT_EQ(run("fr_FR").out, "10/03/2025 10:00:00\n");
    Result unknown = run("xx_YY");
    EXPECT_EQ(unknown.out, "2025-03-10 10:00:00\n");
    EXPECT_TRUE(contains(unknown.err, "carsim: Culture 'xx_YY' is unknown to ICU; dates are written in the invariant culture"))
        << unknown.err;
}

TEST_F(Cli, AnalyticsGoToTheFileTheCommandLineNames) {
    write("s.txt", "wait 0.1\n");
    fs::path events = dir_ / "events.jsonl";
    Result r = cli(with({"--analytics", events.string(), "run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(events)) << "opened for appending when the run starts";
    Result none = cli(with({"run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(fs::file_size(events), 0u);
}

}  // namespace
}  // namespace carsim::app
