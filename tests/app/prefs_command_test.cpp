// carsim prefs, tour and run against the store: what they refuse, what they
// leave alone, and how they end when progress does not reach the disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/cli_support.h"
#include "app/game_keys.h"
#include "platform/engine/prefs_test_support.h"

namespace carsim::app {
namespace {

using namespace prefstest;

using Result = CliResult;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

// Counts newline characters, so a last line without one is not counted. A test that asks for one
// line of error thereby also asks for its closing newline.
size_t lines(const std::string& s) { return count(s, "\n"); }

// The shipped data and a scratch store.
class PrefsCommand : public testing::Test {
protected:
    // `input` is what the program reads on standard input.
    Result cli(const std::vector<std::string>& args, const std::string& prefs = "", const std::string& input = "") {
        // The data and store options go in front of the command's own arguments. An empty `prefs`
        // stands for the fixture's store, so a test cannot pass an empty path through here.
        std::vector<std::string> a = {"--data", CARSIM_SOURCE_DATA_DIR, "--prefs", prefs.empty() ? store_ : prefs};
        a.insert(a.end(), args.begin(), args.end());
        // The qualification matters: a plain cli(a, input) would find this member again, take
        // `input` as the store's path and recurse without end.
        return app::cli(a, input);
    }
    // Must stay declared ahead of store_, whose initializer reads it; members are initialized in
    // the order of declaration.
    TempDir dir_;
    std::string store_ = dir_ / "prefs.sqlite3";
};

TEST_F(PrefsCommand, SetRefusesAKeyTheGameNeverUsesUnlessForced) {
    Result typo = cli({"prefs", "set", "TotalCahs", "500"});
    EXPECT_EQ(typo.code, 2);
    EXPECT_TRUE(contains(typo.err, "\"TotalCahs\" is not one of the game's keys")) << typo.err;
    EXPECT_TRUE(contains(typo.err, "--force")) << typo.err;
    // The key is checked before the store is created, so a refusal leaves no file behind.
    EXPECT_FALSE(fs::exists(store_));

    // The key table, a vehicle's keys and the shipped pick-ups are the game's.
    for (auto args : {std::vector<std::string>{"TotalCash", "500"}, {"Car2", "1"}, {"UnlockedRim_index0", "1"},
                      {"Car_SedanCurrentRim_index", "2"}, {"Car_SportCurrentColor_index", "FF0000FF", "--string"},
                      {"Cash_City_0", "1"}, {"Diamond_City_1", "1"}, {"Next_Reward_Index", "3"},
                      {"Reward_Claim_Datetime", "10.03.2025, 10:00:00", "--string"},
                      {"NextReward_Datetime", "11.03.2025, 10:00:00", "--string"}}) {
        // With the two words put in front, the key sits at args[2], which the failure message
        // below relies on.
        args.insert(args.begin(), {"prefs", "set"});
        Result r = cli(args);
        EXPECT_EQ(r.code, 0) << args[2] << ": " << r.err;
    }
    // Near misses of accepted forms: a leading zero, a negative index, a vehicle the data lacks
    // and a pick-up number that is in no scene. Car2 passes above, Car02 does not.
    for (const char* key : {"Car02", "Car-1", "NoSuchCarCurrentRim_index", "Cash_City_99"})
        EXPECT_EQ(cli({"prefs", "set", key, "1"}).code, 2) << key;

    Result forced = cli({"prefs", "set", "TotalCahs", "500", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    // Only storing an unknown key takes --force; reading it back does not.
    EXPECT_EQ(cli({"prefs", "get", "TotalCahs"}).out, "500\n");
}

TEST(GameKeys, AreReadFromEverySceneSoANewSceneOrPayerIsCovered) {
    TempDir dir;
    // The scene and the template are edited below, so the test works on a copy and the source data
    // stays as it is.
    fs::copy(CARSIM_SOURCE_DATA_DIR, dir.path / "data", fs::copy_options::recursive);
    std::vector<std::string> errors;
    GameKeys shipped = GameKeys::load(dir.path / "data", errors);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(shipped.vehicleNames().count("Car_Sedan"));
    EXPECT_TRUE(shipped.objectKeys().count("Cash_City_0"));
    // The baseline for the end of the test: the name is unknown until the scene is edited, so
    // finding it later can only come from the edit.
    EXPECT_FALSE(shipped.kindOf("Cash_Harbour_0"));

    // A pick-up added to a scene by a level designer.
    const fs::path menu = dir.path / "data" / "scenes" / "MainMenu.json";
    std::string text = readFile(menu);
    const std::string at = "\"objects\": [";
    // Without this stop a missing marker would go unnoticed: npos plus the marker's 12 characters
    // wraps round to 11, and the object would be inserted at that offset. The inserted text ends
    // in a comma because it goes in front of the array's existing first object.
    ASSERT_NE(text.find(at), std::string::npos);
    text.insert(text.find(at) + at.size(),
                R"({"name": "Cash_Harbour_0", "components": [{"type": "BoxCollider", "isTrigger": true},)"
                R"( {"type": "CashCollect_Trigger"}]},)");
    writeFile(menu, text);
    // The daily reward paying its cash into a key of the designer's naming.
    EXPECT_EQ(shipped.namedKeys(), (std::set<std::string, std::less<>>{"TotalCash", "TotalDiamond"}));
    const fs::path rewards = dir.path / "data" / "templates" / "daily_rewards.json";
    text = readFile(rewards);
    const std::string payer = "\"cashRewardID\": \"TotalCash\"";
    ASSERT_NE(text.find(payer), std::string::npos);
    text.replace(text.find(payer), payer.size(), "\"cashRewardID\": \"BonusCash\"");
    writeFile(rewards, text);
    // `shipped` was loaded before the edits and does not follow the files; it takes the second
    // load to see the new names.
    EXPECT_FALSE(shipped.kindOf("BonusCash"));
    GameKeys more = GameKeys::load(dir.path / "data", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(more.kindOf("Cash_Harbour_0"), engine::PrefKind::Int);
    EXPECT_EQ(more.kindOf("BonusCash"), engine::PrefKind::Int);
}

TEST_F(PrefsCommand, DumpQuotesEveryKeyAndValueAndLoadReadsItBack) {
    // The third pair is the hard one: its key contains a quote, what looks like an assignment, and
    // a newline, and its value mixes a backslash, a tab, quotes, a carriage return and a control
    // byte. The fourth checks that text outside ASCII comes out unescaped.
    const std::vector<std::vector<std::string>> writes = {
        {"TotalCash", "1200"},
        {"Reward_Claim_Datetime", "1/2/2024 10:00:00 AM", "--string"},
        {"a \" = 5\nb", "x\\y\t\"z\"\r\x01", "--string", "--force"},
        {"Ünïcödé", "ß", "--string", "--force"},
    };
    for (auto w : writes) {
        w.insert(w.begin(), {"prefs", "set"});
        ASSERT_EQ(cli(w).code, 0) << cli(w).err;
    }
    Result dump = cli({"prefs", "dump"});
    ASSERT_EQ(dump.code, 0) << dump.err;
    // The order is by the keys' bytes, not by time of writing: R, T, a, then the lead byte of Ü,
    // which is above ASCII. Integers stand bare and strings in quotes, so the text keeps the two
    // kinds apart.
    EXPECT_EQ(dump.out,
              "\"Reward_Claim_Datetime\" = \"1/2/2024 10:00:00 AM\"\n"
              "\"TotalCash\" = 1200\n"
              "\"a \\\" = 5\\nb\" = \"x\\\\y\\t\\\"z\\\"\\r\\x01\"\n"
              "\"Ünïcödé\" = \"ß\"\n");

    writeFile(dir_.path / "dump.txt", dump.out);
    const std::string copy = dir_ / "copy.sqlite3";
    Result refused = cli({"prefs", "load", (dir_.path / "dump.txt").string()}, copy);
    EXPECT_EQ(refused.code, 2);  // two keys the game never uses, and nothing stored
    EXPECT_TRUE(contains(refused.err, "dump.txt:3: \"a \\\" = 5\\nb\" is not one of the game's keys")) << refused.err;
    EXPECT_EQ(lines(refused.err), 3u) << refused.err;
    EXPECT_FALSE(fs::exists(copy));
    Result loaded = cli({"prefs", "load", (dir_.path / "dump.txt").string(), "--force"}, copy);
    EXPECT_EQ(loaded.code, 0) << loaded.err;
    // Compares what the two stores hold, so a number that came back as a string, or a lost control
    // byte, would show here.
    EXPECT_EQ(fileContents(copy), fileContents(store_));
    EXPECT_EQ(cli({"prefs", "dump"}, copy).out, dump.out);
    const std::string piped = dir_ / "piped.sqlite3";
    Result fromStdin = cli({"prefs", "load", "-", "--force"}, piped, dump.out);
    EXPECT_EQ(fromStdin.code, 0) << fromStdin.err;
    EXPECT_EQ(fileContents(piped), fileContents(store_));

    writeFile(dir_.path / "bad.txt", "\"TotalCash\" = 7\nTotalDiamond = 3\n");
    // `copy` still holds 1200 from the forced load, so a 7 read back below would mean the file was
    // applied line by line up to the error.
    Result bad = cli({"prefs", "load", (dir_.path / "bad.txt").string()}, copy);
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(contains(bad.err, "bad.txt:2: expected a quoted string")) << bad.err;
    EXPECT_EQ(cli({"prefs", "get", "TotalCash"}, copy).out, "1200\n");  // line 1 was not applied either
}

TEST_F(PrefsCommand, LookingCreatesNothing) {
    // The parent folder is missing as well, so creating either the folder or the store would show
    // up in the listing below. Dumping a missing store succeeds with empty output and a note on
    // standard error, while get exits 1 because it has no value to print.
    const fs::path nowhere = dir_.path / "nonexist" / "x";
    Result dump = cli({"prefs", "dump"}, nowhere.string());
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(dump.out, "");
    EXPECT_TRUE(contains(dump.err, "no store at")) << dump.err;
    EXPECT_EQ(cli({"prefs", "get", "TotalCash"}, nowhere.string()).code, 1);
    EXPECT_TRUE(entriesOf(dir_.path).empty());

    ASSERT_EQ(cli({"prefs", "set", "TotalCash", "3"}).code, 0);
    // Taken after the set, so the store itself is part of it and any change made by the two reads,
    // such as a side file left by SQLite, breaks the comparison.
    const auto before = snapshot(dir_.path);
    EXPECT_EQ(cli({"prefs", "get", "TotalCash"}).out, "3\n");
    EXPECT_EQ(cli({"prefs", "dump"}).out, "\"TotalCash\" = 3\n");
    EXPECT_EQ(snapshot(dir_.path), before);
}

TEST_F(PrefsCommand, APathThatIsNotAStoreIsRefusedInOneLineAndLeftAlone) {
    fs::create_directory(dir_.path / "folder");
    writeFile(dir_.path / "tour.txt", "at Splash\n");
    for (const auto& [name, what] : {std::pair<std::string, std::string>{"folder", "a directory"}, {"tour.txt", "a text file"}}) {
        const std::string path = dir_ / name;
        // One snapshot covers all four commands, the two that read and the two that write. They
        // exit 1 here, unlike a refused key or a malformed load file, which exits 2.
        const auto before = snapshot(dir_.path);
        for (auto args : {std::vector<std::string>{"prefs", "dump"}, {"prefs", "get", "TotalCash"},
                          {"prefs", "set", "TotalCash", "1"}, {"prefs", "delete", "TotalCash"}}) {
            Result r = cli(args, path);
            EXPECT_EQ(r.code, 1) << args[1] << " " << name;
            EXPECT_EQ(lines(r.err), 1u) << r.err;
            EXPECT_TRUE(contains(r.err, path) && contains(r.err, what)) << r.err;
        }
        EXPECT_EQ(snapshot(dir_.path), before);
    }
}

TEST_F(PrefsCommand, AReadOnlyStoreCanBeReadButNotWritten) {
    // The store has to exist before the folder turns read-only, since it could not be created
    // afterwards.
    ASSERT_EQ(cli({"prefs", "set", "TotalCash", "42"}).code, 0);
    inMountNamespace([&] {
        // A read-only mount refuses writes even from root, which permission bits would not.
        bindReadOnly(dir_.path);
        Result get = cli({"prefs", "get", "TotalCash"});
        EXPECT_EQ(get.code, 0) << get.err;
        EXPECT_EQ(get.out, "42\n");
        Result set = cli({"prefs", "set", "TotalCash", "43"});
        EXPECT_EQ(set.code, 1);
        EXPECT_TRUE(contains(set.err, "cannot write")) << set.err;
    });
    // Neither the read nor the failed write may leave a journal or other side file next to the
    // store.
    EXPECT_EQ(entriesOf(dir_.path), std::vector<std::string>{"prefs.sqlite3"});
}

TEST_F(PrefsCommand, AWriteThatCannotBeMadeDurableExitsOneWithOneLine) {
    ASSERT_EQ(cli({"prefs", "set", "TotalCash", "1"}).code, 0);
    // Another tool holds the store's write lock for longer than a command waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would hold no lock until its first
    // statement needed one, and the command below would succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Result locked = cli({"prefs", "set", "TotalCash", "2"});
    EXPECT_EQ(locked.code, 1);
    EXPECT_EQ(lines(locked.err), 1u) << locked.err;
    EXPECT_TRUE(contains(locked.err, "carsim: progress not saved: changes to 1 key from frame 1 on")) << locked.err;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The other connection changed nothing and the lock is gone, so reading 1 shows that the 2 was
    // dropped, not stored late.
    EXPECT_EQ(cli({"prefs", "get", "TotalCash"}).out, "1\n");
}

// The disk fills up: the tour, a run and prefs set say so and exit 1, and
// the timeline shows each write that did not make it as unsaved. With no
// room at all the store is read as it is and every write is unsaved as it
// is made; with room for SQLite's index only, the commits fail.
TEST_F(PrefsCommand, AFullDiskMakesEveryCommandThatWritesExitOne) {
    // The first wait covers 30 frames, so the write falls in frame 31, the number the messages
    // below must give.
    writeFile(dir_.path / "s.txt", "wait 0.5\npref set TotalCash 77\nwait 0.5\n");
    inMountNamespace([&] {
        const fs::path disk = dir_.path / "disk";
        fs::create_directory(disk);
        // A small file system of its own can be filled quickly and without touching the real disk.
        mountTmpfs(disk, 512 * 1024);
        const std::string store = (disk / "prefs.sqlite3").string();
        for (size_t room : {size_t(0), size_t(32 * 1024)}) {
            SCOPED_TRACE(room == 0 ? "no room at all" : "room for the index only");
            // Run before each command so that it starts from TotalCash 5 and a full disk, whatever
            // the last one left. The fillers go first, or the set would fail for lack of room; on
            // the first round there are none, and remove accepts that. A failed ASSERT in here
            // leaves only the lambda, not the test.
            auto fullDisk = [&] {
                fs::remove(disk / "filler");
                fs::remove(disk / "filler2");
                ASSERT_EQ(cli({"prefs", "set", "TotalCash", "5"}, store).code, 0);
                fillDisk(disk, room);
            };
            fullDisk();
            Result tour = cli({"tour"}, store);
            EXPECT_EQ(tour.code, 1);
            // Several writes may fail during a tour, but the summary on standard error comes once;
            // the single writes are listed on standard output.
            EXPECT_EQ(count(tour.err, "progress not saved: "), 1u) << tour.err;
            EXPECT_TRUE(contains(tour.out, "unsaved  ")) << tour.out;
            EXPECT_TRUE(contains(tour.out, "  end  ")) << tour.out;  // the road itself passed

            fullDisk();
            Result run = cli({"run", "--script", (dir_.path / "s.txt").string(), "--trace"}, store);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(contains(run.err, "carsim: progress not saved: changes to 1 key from frame 31 on")) << run.err;
            EXPECT_TRUE(contains(run.out, "unsaved  TotalCash = 77 (frame 31): ")) << run.out;
            // Written into memory only, the write is never shown as a store write.
            if (room == 0) {
                EXPECT_FALSE(contains(run.out, "pref     TotalCash = 77")) << run.out;
            }

            fullDisk();
            Result set = cli({"prefs", "set", "TotalCash", "6"}, store);
            EXPECT_EQ(set.code, 1);
            EXPECT_EQ(lines(set.err), 1u) << set.err;
            EXPECT_TRUE(contains(set.err, "carsim: progress not saved: ")) << set.err;
            // The whole content is compared, so the failed 6 may leave neither a changed value nor
            // an extra key.
            EXPECT_EQ(fileContents(store), (Model{{"TotalCash", 5}}));
        }
    });
}

}  // namespace
}  // namespace carsim::app
