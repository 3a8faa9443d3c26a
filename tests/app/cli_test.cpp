/*
 * Runs the command line mostly inside the test process, through cli(), and compares exit codes and
 * the text of both streams. The Cli fixture gives each test a scratch directory with a small valid
 * data set, which tests overwrite to provoke one outcome, and with() points a command at that data
 * and at a store beside it. Successive calls in a test share that store, so a later prefs command
 * can show what an earlier run wrote. Exit codes carry meaning throughout: 1 for a check or lookup
 * that failed, 2 for a request that could not be accepted, 3 for output that could not be written.
 * A few tests start the built program through a shell, where the real streams or the program's own
 * location matter.
 */
#include "app/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/cli_support.h"
#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/paths.h"
#include "platform/engine/prefs.h"

namespace carsim::app {
namespace {

namespace fs = std::filesystem;

using Result = CliResult;

// Every line the program writes on its error stream names it.
void expectPrefixed(const std::string& err) {
    // rfind from position 0 can match only at the start of the line, so it acts as a prefix test.
    // Empty text has no lines and passes.
    std::istringstream lines(err);
    for (std::string l; std::getline(lines, l);) EXPECT_EQ(l.rfind("carsim: ", 0), 0u) << l;
}

// Runs the built program through the shell; the exit status.
int shell(const std::string& command) {
    // system() returns a wait status, not an exit code. A program ended by a signal gives -1,
    // which no exit code from 0 to 255 can equal.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so the caller's comparison is what fails.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A scratch directory with a valid data set: every scene, each an empty
// canvas with a probe, and a tour through two of them.
class Cli : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir_ = fs::temp_directory_path() /
               ("carsim-cli-" + std::to_string(getpid()) + "-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A process id can come round again, so leftovers of an interrupted run are cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data" / "scenes");
        fs::create_directories(dir_ / "data" / "templates");
        // One file for each name in gameScenes(); the "8 scenes" that validate reports further
        // down comes from this loop.
        for (const auto& name : gameScenes()) writeScene(name, R"([{"name": "Canvas"}])");
        write("data/templates/shared.json", R"({"templates": [{"name": "Crate"}]})");
        write("data/assets.json", "{}");
        // Nothing in these scenes leaves the splash: the road from launch stops there.
        write("data/tour.txt", "at Splash\nwait 0.5\npref set TotalCash 10\nat MainMenu\nexpect scene MainMenu\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream does not create directories, and a failed open goes unnoticed here, so the parent
    // directory must exist already. The temporary closes at the end of the statement, so the text
    // is on disk before the next command reads it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    // The objects are pasted in as raw JSON and may be malformed on purpose. The name goes into
    // both the file name and the scene key, which keeps the two in agreement.
    void writeScene(const std::string& name, const std::string& objects) {
        write("data/scenes/" + name + ".json", R"({"scene": ")" + name + R"(", "objects": )" + objects + "}");
    }
    // Puts the global options before the command. Naming a store in the scratch directory keeps
    // the tests away from the user's own and lets calls within one test see each other's writes.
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

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of BadArgs.
void PrintTo(const BadArgs& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << " ";
}

class BadArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(BadArguments, AreAClearErrorWithExitTwo) {
    // A data directory that exists, so that only the arguments can be at fault.
    std::vector<std::string> args = GetParam().args;
    // The row that names a missing directory keeps its own --data, since its message is about that
    // very path.
    if (std::find(args.begin(), args.end(), "--data") == args.end())
        args.insert(args.begin(), {"--data", fs::temp_directory_path().string()});
    Result r = cli(args);
    EXPECT_EQ(r.code, 2);
    // A substring is enough, so the program may add hints around the message.
    EXPECT_TRUE(contains(r.err, GetParam().message)) << r.err;
}

// Among the numbers, 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can
// hold. The row with x.txt and the scene Nowhere names a script that the test does not create and
// still expects the scene error, so the scene name has to be checked before the script is read.
INSTANTIATE_TEST_SUITE_P(
    Cli, BadArguments,
    testing::Values(BadArgs{{}, "A subcommand is required"},
                    BadArgs{{"frobnicate"}, "unknown command 'frobnicate' (commands: tour, run, prefs, validate, inspect, play, shot, help)"},
                    BadArgs{{"--frob"}, "unknown option '--frob' for 'carsim'"},
                    BadArgs{{"validate", "--frob"}, "unknown option '--frob' for 'carsim validate'"},
                    BadArgs{{"prefs", "bogus"}, "unknown command 'bogus' of 'carsim prefs' (commands: get, set, delete, dump, load)"},
                    BadArgs{{"validate", "extra"}, "unexpected argument 'extra' for 'carsim validate'"},
                    BadArgs{{"help", "bogus"}, "unknown command 'bogus'"},
                    BadArgs{{"run"}, "run needs a script"},
                    BadArgs{{"run", "a.txt", "--script", "b.txt"}, "run takes one script"},
                    BadArgs{{"--seed", "many", "validate"}, "many"},
                    BadArgs{{"--seed", "-1", "validate"}, "'-1' is not a whole number"},
                    BadArgs{{"--seed", "18446744073709551616", "validate"}, "is not a whole number"},
                    BadArgs{{"--ad-fill", "1.5", "tour"}, "--ad-fill: '1.5' is not a number from 0 to 1"},
                    BadArgs{{"--ad-network-errors", "often", "tour"}, "'often' is not a number from 0 to 1"},
                    BadArgs{{"--ad-latency", "-1", "tour"}, "--ad-latency: '-1' is not a number from 0 to 3600"},
                    BadArgs{{"run", "--script", "/"}, "cannot read /: it is a directory"},
                    BadArgs{{"prefs"}, "A subcommand is required"}, BadArgs{{"prefs", "set", "TotalCash"}, "VALUE"},
                    BadArgs{{"tour", "--scene", "Nowhere"}, "unknown scene 'Nowhere'"},
                    BadArgs{{"run", "--script", "x.txt", "--scene", "Nowhere"}, "unknown scene 'Nowhere'"},
                    BadArgs{{"inspect", "Nowhere"}, "unknown scene 'Nowhere'"},
                    BadArgs{{"--data", "/nonexistent/carsim", "validate"}, "no data directory at /nonexistent/carsim (--data)"},
                    BadArgs{{"--analytics", "/", "validate"}, "--analytics: / is a directory, not a file"}));

// Here --data is added to every row, so one row carries it twice. That does no harm, because only
// the prefix of each error line is looked at and not which message it is.
TEST_P(BadArguments, AreMessagesOfTheProgram) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), {"--data", fs::temp_directory_path().string()});
    expectPrefixed(cli(args).err);
}

// Feeds a 10,000-character token and tokens with a newline through a scene name, a command and a
// script path. An echoed newline would split the message, and its second half would then lack the
// program's prefix.
TEST(CliMessages, NeverCarryANewlineOrAWholeLongToken) {
    std::string long_(10000, 'x');
    for (const auto& args : std::vector<std::vector<std::string>>{{"tour", "--scene", long_},
                                                                  {"tour", "--scene", "Gar\nage"},
                                                                  {long_},
                                                                  {"run", "--script", "/no/such\n" + long_}}) {
        Result r = cli(args);
        EXPECT_NE(r.code, 0);
        std::istringstream lines(r.err);
        // The bound of 400 leaves room for the message around a shortened token. On failure only
        // the first 80 characters are printed, so the report stays readable.
        for (std::string l; std::getline(lines, l);) EXPECT_LT(l.size(), 400u) << l.substr(0, 80);
        EXPECT_FALSE(contains(r.err, "Gar\nage")) << r.err;
        expectPrefixed(r.err);
    }
}

TEST(CliVersion, PrintsTheProgramAndItsVersion) {
    Result r = cli({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("carsim ") + CARSIM_VERSION + "\n");
}

TEST(CliHelp, ShowsTheRealDefaults) {
    Result r = cli({"--help"});
    EXPECT_EQ(r.code, 0);
    // The expected path is asked of the store itself, as it depends on the environment the test
    // runs in.
    EXPECT_TRUE(contains(r.out, engine::PrefStore::defaultPath())) << r.out;
    EXPECT_TRUE(contains(r.out, "tour and run start from a fresh in-memory store")) << r.out;
    // In this process programPath() is the path of the test executable, so the expected default is
    // worked out by the same search as the one behind the help text.
    auto found = findDataDir(dataDirCandidates(programPath())).found;
    ASSERT_TRUE(found);
    EXPECT_TRUE(contains(r.out, "default " + found->string())) << r.out;
    EXPECT_TRUE(contains(r.out, "--seed TEXT=1")) << r.out;
}

TEST(CliHelp, NamesACommand) {
    Result all = cli({"help"});
    EXPECT_EQ(all.code, 0);
    EXPECT_TRUE(contains(all.out, "Usage: carsim [OPTIONS] SUBCOMMAND")) << all.out;
    EXPECT_TRUE(contains(all.out, "inspect")) << all.out;
    Result run = cli({"help", "run"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(contains(run.out, "Usage: carsim run [OPTIONS] [SCRIPT]")) << run.out;
    EXPECT_TRUE(contains(run.out, "--trace")) << run.out;
    Result set = cli({"help", "prefs", "set"});
    EXPECT_TRUE(contains(set.out, "Usage: carsim prefs set [OPTIONS] KEY VALUE")) << set.out;
}

// The two keys are written with TotalCash first but dumped with Reward_Claim_Datetime first, so
// the dump does not follow the order of writing. A get prints the bare value while a dump puts
// strings in quotes. A missing key ends with 1, apart from the 2 of a refused command.
TEST_F(Cli, PrefsRoundTripThroughTheStoreFile) {
    EXPECT_EQ(cli(with({"prefs", "set", "TotalCash", "500"})).code, 0);
    EXPECT_EQ(cli(with({"prefs", "set", "Reward_Claim_Datetime", "1/2/2024 10:00", "--string"})).code, 0);
    EXPECT_EQ(cli(with({"prefs", "get", "TotalCash"})).out, "500\n");
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "\"Reward_Claim_Datetime\" = \"1/2/2024 10:00\"\n\"TotalCash\" = 500\n");
    EXPECT_EQ(cli(with({"prefs", "delete", "TotalCash"})).code, 0);
    Result gone = cli(with({"prefs", "get", "TotalCash"}));
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(contains(gone.err, "TotalCash is not set"));
}

// The key decides which kind of value is accepted: TotalCash refuses a string, and
// NextReward_Datetime refuses a number. 4294967296 is 2^32, too large for 32 bits. The empty dump
// at the end shows that none of the refused values reached the store.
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
    EXPECT_TRUE(contains(r.out, "data ok: 8 scenes, 1 template files")) << r.out;
}

// Each fault adds one to the total: two components in Garage, one scene file missing, one file
// that is no scene of the game, one broken template and one bad tour line make 6. The run must
// therefore go on past the first error.
TEST_F(Cli, ValidatePrintsEveryError) {
    writeScene("Garage", R"([{"name": "A", "components": [{"type": "NoSuchComponent"}]},
                             {"name": "B", "components": [{"type": "Text", "text": 5}]}])");
    fs::remove(dir_ / "data/scenes/Gameplay_Stunts.json");
    write("data/scenes/Options.json", "{}");
    // The text is a lone bracket at column 1, so the parser gives up at column 2, as the message
    // says.
    write("data/templates/broken.json", "[");
    write("data/tour.txt", "wait\n");
    Result r = cli(with({"validate"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "Garage.json: A: unknown component 'NoSuchComponent'")) << r.out;
    EXPECT_TRUE(contains(r.out, "Garage.json: B: Text.text: expected a string")) << r.out;
    EXPECT_TRUE(contains(r.out, "Options.json: 'Options' is not one of the game's scenes")) << r.out;
    EXPECT_TRUE(contains(r.out, "no file for scene 'Gameplay_Stunts'")) << r.out;
    EXPECT_TRUE(contains(r.out, "broken.json:1:2: not valid JSON")) << r.out;
    EXPECT_TRUE(contains(r.out, "tour.txt:1: expected: wait SECONDS")) << r.out;
    EXPECT_TRUE(contains(r.out, "6 errors")) << r.out;
}

TEST_F(Cli, ValidateReportsControlsThatOverlapAndWidgetsOffTheScreen) {
    // Both anchors sit at the corner (0, 0), so the offsets are the button's edges. Every button
    // spans y 20 to 80, which leaves x alone to decide whether two of them overlap.
    auto button = [](const char* name, int x0, int x1) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "offsetMin": [)" + std::to_string(x0) + R"(, 20], "offsetMax": [)" + std::to_string(x1) +
               R"(, 80]}, {"type": "Image"}, {"type": "Button"}]})";
    };
    // Play covers x 20 to 220 and Garage 200 to 400, so they share 200 to 220 at both screen
    // widths and are reported twice. Shop ends at 1400, beyond 1280 but within 1560, and is
    // reported once. With the unknown key in looks.json that makes 4 errors.
    writeScene("MainMenu", R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + button("Play", 20, 220) +
                               "," + button("Garage", 200, 400) + "," + button("Shop", 1200, 1400) + "]}]");
    write("data/looks.json", R"({"sprites": {"Spr_X": {"colour": "#fff"}}})");
    Result r = cli(with({"validate"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.out, "MainMenu.json: Canvas: Play and Garage overlap at 1280 \u00d7 720")) << r.out;
    EXPECT_TRUE(contains(r.out, "MainMenu.json: Canvas: Play and Garage overlap at 1560 \u00d7 720")) << r.out;
    EXPECT_TRUE(contains(r.out, "MainMenu.json: Canvas/Shop: outside the 1280 \u00d7 720 screen (x 1200..1400, y 20..80)"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "Canvas/Shop: outside the 1560")) << r.out;  // the phone is wide enough
    EXPECT_TRUE(contains(r.out, "looks.json: sprites.Spr_X: unknown key 'colour'")) << r.out;
    EXPECT_TRUE(contains(r.out, "4 errors")) << r.out;
}

TEST_F(Cli, TourPrintsTheTimelineAndStopsAtAFailedCheck) {
    Result r = cli(with({"tour"}));
    EXPECT_EQ(r.code, 1);
    const std::string failure = (dir_ / "data/tour.txt").string() + ":4: expected to be at MainMenu, got Splash";
    EXPECT_EQ(r.out,
              "   0.00s  scene    Splash\n"
              "   0.50s  step     pref set TotalCash 10\n"
              "   0.50s  pref     TotalCash = 10 (frame 31)\n"
              "tour: failed after 0 checks: " + failure + "\n");
    EXPECT_EQ(r.err, "carsim: " + failure + "\n");
    EXPECT_EQ(cli(with({"prefs", "dump"})).out, "\"TotalCash\" = 10\n");  // --prefs names the store
}

// Starting at MainMenu skips everything before its marker, so only the final expect is left and
// counts as the one check. Garage is a real scene but has no marker in this tour, which is refused
// with 2 and a list of the scenes that could be chosen.
TEST_F(Cli, TourCanStartAtAMarkedScene) {
    Result r = cli(with({"tour", "--scene", "MainMenu"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "   0.00s  scene    MainMenu\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "Splash")) << r.out;
    EXPECT_TRUE(r.out.ends_with("end      MainMenu\ntour: passed, 1 check\n")) << r.out;
    Result off = cli(with({"tour", "--scene", "Garage"}));
    EXPECT_EQ(off.code, 2);
    EXPECT_TRUE(contains(off.err, "the tour does not pass through Garage (it passes through Splash, MainMenu)"))
        << off.err;
}

TEST_F(Cli, ADirectStartStoresWhatItsMarkerNames) {
    write("data/tour.txt", "at Splash\nwait 0.1\nat MainMenu with TotalCash 40 Name \"x\"\nexpect pref TotalCash 40\n");
    // Starting at the marker writes its pairs into the store, so TotalCash is 40 when the next
    // line expects it. No earlier line of the tour sets that value.
    Result direct = cli(with({"tour", "--scene", "MainMenu"}));
    EXPECT_EQ(direct.code, 0) << direct.err;
    EXPECT_TRUE(contains(direct.out, "tour: passed, 1 check")) << direct.out;
    // On the whole road the marker checks them instead.
    Result whole = cli({"--data", (dir_ / "data").string(), "tour"});
    EXPECT_EQ(whole.code, 1);
    EXPECT_TRUE(contains(whole.err, "tour.txt:3: expected to be at MainMenu, got Splash")) << whole.err;
}

TEST_F(Cli, RunReportsTheFailingLineAndExitsOne) {
    write("s.txt", "# check\nexpect scene Splash\nexpect scene Garage\n");
    Result r = cli(with({"run", "--script", (dir_ / "s.txt").string()}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "carsim: " + (dir_ / "s.txt").string() + ":3: expected scene Garage, got Splash\n");
}

TEST_F(Cli, RunTakesTheScriptAsAnArgumentOrFromStandardInput) {
    write("s.txt", "expect scene Splash\n");
    Result plain = cli({"--data", (dir_ / "data").string(), "run", (dir_ / "s.txt").string()});
    EXPECT_EQ(plain.code, 0) << plain.err;
    // The input opens with a UTF-8 byte order mark, which has to be skipped or the first command
    // would not be recognised. The literal is in two pieces because a hex escape takes in every
    // hex digit after it, and the e of expect is one.
    Result piped = cli({"--data", (dir_ / "data").string(), "run", "-"}, "\xEF\xBB\xBF" "expect scene Splash\nwait 0.5\n");
    EXPECT_EQ(piped.code, 0) << piped.err;
    // Standard input has no path, so messages call it <stdin>. The two steps are the expect and
    // the wait.
    EXPECT_EQ(piped.out, "<stdin>: passed (2 steps, 0.50 s of game time)\n");
    Result option = cli({"--data", (dir_ / "data").string(), "run", "--script", "-"}, "expect scene Garage\n");
    EXPECT_EQ(option.code, 1);
    EXPECT_EQ(option.err, "carsim: <stdin>:1: expected scene Garage, got Splash\n");
}

TEST_F(Cli, RunStartsFromAFreshStoreUnlessOneIsNamed) {
    // Wherever the default store is, a run never writes it: the same script
    // passes every time.
    const fs::path home = dir_ / "xdg";
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    write("s.txt", "expect pref TotalCash absent\npref set TotalCash 7\n");
    // The second round is the real test: had the first one saved TotalCash anywhere the default
    // store looks, "absent" would fail.
    for (int i = 0; i < 2; ++i) {
        Result r = cli({"--data", (dir_ / "data").string(), "run", (dir_ / "s.txt").string()});
        EXPECT_EQ(r.code, 0) << r.err;
    }
    EXPECT_FALSE(fs::exists(home));
    // The environment belongs to the whole process, so later tests would otherwise look for the
    // store in a deleted directory. The checks above are EXPECTs, which do not return early and
    // skip this.
    if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// The first line is valid and would set TotalCash. An empty dump proves that the bad second line
// stopped the script before that step ran.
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

// Here --prefs and --data come after the command and its own options. Reading the value back
// through the same file shows that the late --prefs was obeyed and not merely accepted.
TEST_F(Cli, GlobalOptionsMayFollowTheCommand) {
    write("s.txt", "pref set TotalCash 9\n");
    std::string prefs = (dir_ / "other.db").string();
    Result r = cli({"run", "--script", (dir_ / "s.txt").string(), "--prefs", prefs, "--data", (dir_ / "data").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(cli({"prefs", "get", "TotalCash", "--prefs", prefs}).out, "9\n");
}

// A stream whose every write fails, as standard output on a full disk.
class FullBuffer : public std::streambuf {
protected:
    // The buffer has no space of its own, so each character written arrives here, and returning
    // end-of-file puts the stream into its failed state.
    int overflow(int) override { return traits_type::eof(); }
};

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    // Gives the store one entry, because a dump of an empty store would write nothing and so could
    // not fail.
    EXPECT_EQ(cli(with({"prefs", "set", "TotalCash", "5"})).code, 0);
    write("s.txt", "wait 0.1\n");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"tour", "--scene", "MainMenu"}, {"run", (dir_ / "s.txt").string()}, {"prefs", "dump"}, {"validate"}}) {
        FullBuffer full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        // Calls runCli directly, since cli() supplies string streams that do not fail. A run that
        // would otherwise pass must still end with 3.
        EXPECT_EQ(runCli(with(args), in, out, err), 3) << args.front();
        EXPECT_EQ(err.str(), "carsim: the output could not be written\n") << args.front();
    }
}

// Covers the real standard output, which the in-process tests never touch. Writes to /dev/full
// fail for lack of space, but buffered text meets that only when flushed, so the flush has to come
// before the exit status is settled. The second command is the same but for its output and shows
// that the data is not the cause.
TEST_F(Cli, StandardOutputOnAFullDeviceIsAFailure) {
    ASSERT_TRUE(fs::exists("/dev/full"));
    std::string program = CARSIM_PROGRAM;
    std::string data = (dir_ / "data").string();
    EXPECT_EQ(shell(program + " --data " + data + " validate > /dev/full 2>/dev/null"), 3);
    EXPECT_EQ(shell(program + " --data " + data + " validate > /dev/null 2>/dev/null"), 0);
}

// Exact text, so a new field on Button or Text, or a changed default, shows up here. Fields that
// the scene leaves out appear with their defaults, such as fontSize 24, and inactive objects are
// listed like active ones.
TEST_F(Cli, InspectListsObjectsWithTheirComponentsFieldsAndOperations) {
    writeScene("Garage", R"([{"name": "Canvas", "children": [
        {"name": "Buy", "active": false, "components": [{"type": "Button", "interactable": false}]},
        {"name": "Price", "position": [1, 2, 0], "components": [{"type": "Text", "text": "500"}]}]}])");
    Result r = cli(with({"inspect", "Garage"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Canvas  (active)\n"
              "  Transform  position (0, 0, 0)  rotation (0, 0, 0)  scale (1, 1, 1)\n"
              "Canvas/Buy  (inactive)\n"
              "  Transform  position (0, 0, 0)  rotation (0, 0, 0)  scale (1, 1, 1)\n"
              "  Button\n"
              "    enabled = true\n"
              "    interactable = false\n"
              "    colors = {disabledColor: [0.784, 0.784, 0.784, 0.502], normalColor: [1, 1, 1, 1]}\n"
              "    onClick = []\n"
              "    shortcut = \"\"\n"
              "    operations: Click\n"
              "Canvas/Price  (active)\n"
              "  Transform  position (1, 2, 0)  rotation (0, 0, 0)  scale (1, 1, 1)\n"
              "  Text\n"
              "    enabled = true\n"
              "    text = \"500\"\n"
              "    color = [1, 1, 1, 1]\n"
              "    fontSize = 24\n"
              "    alignment = \"MiddleCenter\"\n"
              "    fontStyle = \"Normal\"\n");
    Result one = cli(with({"inspect", "Garage", "Canvas/Price"}));
    EXPECT_TRUE(one.out.starts_with("Canvas/Price  (active)\n")) << one.out;
    // The path is wrong but the scene is right, so the error lists the top-level objects as a
    // place to start.
    Result none = cli(with({"inspect", "Garage", "Canvas/Sell"}));
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.err, "carsim: no object at 'Canvas/Sell' in Garage (its top-level objects: Canvas)\n");
}

// The first candidate is found by going up from bin and down into share/carsim/data; the source
// tree comes second, so installed data wins over it. When neither exists, lookedIn() joins the
// paths in the order they were tried.
TEST(CliData, TheProgramLooksBesideItselfThenInTheSourceTree) {
    auto candidates = dataDirCandidates("/opt/carsim/bin/carsim");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], fs::path("/opt/carsim/share/carsim/data"));
    EXPECT_EQ(candidates[1], fs::path(CARSIM_SOURCE_DATA_DIR));
    DataDirSearch none = findDataDir({"/nonexistent/a", "/nonexistent/b"});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.lookedIn(), "/nonexistent/a, /nonexistent/b");
}

TEST_F(Cli, AnInstalledProgramFindsItsDataWhereverItIsInstalled) {
    // The layout `cmake --install . --prefix DIR` makes, under a prefix the
    // build never heard of, with data of its own.
    fs::path prefix = dir_ / "somewhere" / "else";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "carsim");
    fs::copy_file(CARSIM_PROGRAM, prefix / "bin" / "carsim");
    fs::copy(dir_ / "data", prefix / "share" / "carsim" / "data", fs::copy_options::recursive);
    std::string program = (prefix / "bin" / "carsim").string();
    // The copy has to run as its own process: within the test, the program path would be that of
    // the test executable. No --data is given, so the data can only be found through the search.
    EXPECT_EQ(shell(program + " validate > " + (dir_ / "out.txt").string() + " 2>&1"), 0);
    EXPECT_EQ(readFile(dir_ / "out.txt"), "data ok: 8 scenes, 1 template files\n");
    EXPECT_EQ(shell(program + " --help > " + (dir_ / "out.txt").string() + " 2>&1"), 0);
    EXPECT_TRUE(contains(readFile(dir_ / "out.txt"), "default " + (prefix / "share/carsim/data").string()));
}

// A script that cannot be read is refused with 2, unlike a script that runs and fails a check,
// which gives 1.
TEST_F(Cli, RunOfAMissingScriptIsAnError) {
    Result r = cli(with({"run", "--script", (dir_ / "none.txt").string()}));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "cannot read")) << r.err;
}

// The shipped menu's daily reward, claimed at 10:00 in the culture the command line names.
TEST_F(Cli, DatesAreWrittenInTheCultureTheCommandLineNames) {
    // The clock is set before the button is pressed, so the claim is stamped with exactly 10:00:00
    // whatever the machine's own time.
    write("s.txt", "start MainMenu\nframes 1\nclock set 2025-03-10T10:00:00\n"
                   "press MainMenuUI/Canvas/DailyRewards/RewardsPanel/ClaimBtn\n");
    auto run = [&](const std::string& culture) {
        // Without a fresh store the second culture would start with the first one's claim already
        // recorded.
        fs::remove(dir_ / "prefs.db");
        Result r = cli({"--data", CARSIM_SOURCE_DATA_DIR, "--prefs", (dir_ / "prefs.db").string(), "--culture", culture,
                        "run", "--script", (dir_ / "s.txt").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        // Replaces the run's output with the stored date, while err still holds the run's warnings
        // for the last check. This read uses the scratch data but the same prefs.db.
        r.out = cli(with({"prefs", "get", "Reward_Claim_Datetime"})).out;
        return r;
    };
    EXPECT_EQ(run("de_DE").out, "10.03.2025, 10:00:00\n");
    EXPECT_EQ(run("fr_FR").out, "10/03/2025 10:00:00\n");
    // An unknown culture is not an error: the run still ends with 0, warns once on the error
    // stream and stores the date in the invariant form.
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
    // Measured after both runs, so neither the run that names the file nor the one that does not
    // may have written an event into it.
    EXPECT_EQ(fs::file_size(events), 0u);
}

}  // namespace
}  // namespace carsim::app
