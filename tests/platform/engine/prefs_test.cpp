/*
 * Checks PrefStore from two sides: the values its calls return, and the bytes and file names it
 * leaves on disk. The usual path is to prepare a directory, open a store on it with a captured
 * log, write, then close or wait for durability before looking at the files, because a read
 * returns a new value before the file holds it. Before-and-after snapshots show that a refused
 * path or a read-only look changed nothing. The table-driven suites share recipes that build an
 * awkward path or a damaged store, and the expectations are the same for every recipe in a table.
 * Cases needing a read-only or full disk run inside a private mount namespace.
 */
#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/prefs_test_support.h"

namespace {

using namespace prefstest;
using engine::PrefAccess;
using engine::PrefChange;
using engine::PrefEntry;
using engine::PrefSource;
using engine::PrefStore;

// Compares position by position, so it relies on both lists being in the same order, which dump()
// gives by sorting on the key. Both value fields are compared whatever isString says, so a stale
// value in the field not in use counts as a difference too.
bool sameEntries(const std::vector<PrefEntry>& a, const std::vector<PrefEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].isString != b[i].isString || a[i].intValue != b[i].intValue ||
            a[i].stringValue != b[i].stringValue)
            return false;
    }
    return true;
}

// A journal set aside carries the name of its store plus "-wal" or "-shm", so it matches here as
// well. One damaged store with its log therefore gives two entries, in the order entriesOf lists
// them.
std::vector<std::string> asideFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& n : entriesOf(dir))
        if (n.find(".corrupt-") != std::string::npos) out.push_back(n);
    return out;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// ---- Behaviour shared by the in-memory and the file-backed store ----------

class PrefStoreContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter picks the backing: true opens a file in the temporary directory, false
        // opens ":memory:". Neither may log anything, since a fresh store is an ordinary start.
        store = PrefStore::open(GetParam() ? dir / "prefs.sqlite3" : ":memory:", log.fn());
        ASSERT_TRUE(log.lines.empty());
    }
    // Members are destroyed in reverse order, so the store closes first, while the log it may call
    // and the directory it writes to still exist. Moving store above these two would break that.
    TempDir dir;
    Logged log;
    std::unique_ptr<PrefStore> store;
};

TEST_P(PrefStoreContract, AbsentKeysReadAsDefaults) {
    EXPECT_EQ(store->GetInt("TotalCash"), 0);
    EXPECT_EQ(store->GetString("Reward_Claim_Datetime"), "");
    EXPECT_FALSE(store->HasKey("TotalCash"));
    EXPECT_TRUE(store->dump().empty());
}

TEST_P(PrefStoreContract, AKeyReadAsTheOtherKindGivesTheAbsentValue) {
    store->SetString("Colour", "FF0000");
    store->SetInt("Cash", 0);
    // The text is not parsed as a number. A kind mismatch reads exactly like an absent key, and
    // HasKey is the way to tell the two apart.
    EXPECT_EQ(store->GetInt("Colour"), 0);
    EXPECT_EQ(store->GetString("Cash"), "");
    EXPECT_TRUE(store->HasKey("Colour"));
    EXPECT_TRUE(store->HasKey("Cash"));  // present although it holds the absent value
    EXPECT_EQ(store->GetString("Colour"), "FF0000");
}

TEST_P(PrefStoreContract, SettingTheOtherKindReplacesTheValue) {
    store->SetInt("K", 42);
    store->SetString("K", "text");
    EXPECT_EQ(store->GetInt("K"), 0);
    EXPECT_EQ(store->GetString("K"), "text");
    store->SetInt("K", -7);
    EXPECT_EQ(store->GetString("K"), "");
    EXPECT_EQ(store->GetInt("K"), -7);
    auto d = store->dump();
    // One entry shows that a key has a single slot shared by both kinds. Separate integer and
    // string tables would give two entries here, one of them stale.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0].isString);
}

TEST_P(PrefStoreContract, DeletedKeysReadAbsent) {
    store->SetInt("Spoiler", 0);
    store->SetString("Paint", "00FF00");
    store->DeleteKey("Spoiler");
    store->DeleteKey("Paint");
    // Deleting a key that was never set is a harmless no-op: it must neither log nor make the wait
    // below report a failure.
    store->DeleteKey("NeverThere");
    EXPECT_FALSE(store->HasKey("Spoiler"));
    EXPECT_FALSE(store->HasKey("Paint"));
    EXPECT_EQ(store->GetString("Paint"), "");
    EXPECT_TRUE(store->dump().empty());
    // This holds for the in-memory variant too: a store asked for as ":memory:" counts as saved. A
    // store that fell back to memory because its path was refused reports saved as false instead.
    EXPECT_TRUE(store->waitDurable().saved);
    EXPECT_TRUE(log.lines.empty());
}

TEST_P(PrefStoreContract, DumpIsSortedByKeyBytes) {
    // The keys are inserted out of order and include the empty key. Byte order puts "" first and
    // capitals before small letters, and "Car10" before "Car2" because '1' is less than '2'; a
    // natural or case-blind sort would fail.
    for (const char* k : {"b", "B", "a", "Car10", "Car2", ""}) store->SetInt(k, 1);
    store->SetString("c", "x");
    std::vector<std::string> keys;
    for (const auto& e : store->dump()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "Car10", "Car2", "a", "b", "c"}));
}

TEST_P(PrefStoreContract, ObserverSeesEveryWriteAfterItIsAppliedWithItsFrame) {
    std::vector<PrefChange> seen;
    store->setObserver([&](const PrefChange& c) {
        // Applied before the call: the store already reads the new state.
        if (c.op == PrefChange::Delete) EXPECT_FALSE(store->HasKey(c.key));
        else EXPECT_TRUE(store->HasKey(c.key));
        seen.push_back(c);
    });
    store->SetInt("TotalCash", 1000);
    // Ends frame 1, so the SetInt above is reported with frame 1 and the two writes below with
    // frame 2.
    store->commitFrame(1);
    store->SetString("NextReward_Datetime", "1/2/2026 10:00:00 AM");
    store->DeleteKey("TotalCash");
    // The observer refers to the local vector, so it is removed while that vector is alive. The
    // write after it must not add a fourth entry to seen.
    store->setObserver(nullptr);
    store->SetInt("Unobserved", 1);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].op, PrefChange::SetInt);
    EXPECT_EQ(seen[0].key, "TotalCash");
    EXPECT_EQ(seen[0].intValue, 1000);
    EXPECT_EQ(seen[0].frame, 1u);
    EXPECT_EQ(seen[1].op, PrefChange::SetString);
    EXPECT_EQ(seen[1].stringValue, "1/2/2026 10:00:00 AM");
    EXPECT_EQ(seen[1].frame, 2u);
    EXPECT_EQ(seen[2].op, PrefChange::Delete);
    EXPECT_EQ(seen[2].key, "TotalCash");
    // Nothing failed to save in either variant, so no change may be flagged as unsaved.
    for (const auto& c : seen) EXPECT_FALSE(c.unsaved);
}

// Bool() runs each contract test twice, and the name function turns the flag into "Memory" or
// "File" so that a failure shows which backing broke.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, PrefStoreContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// The cache against a plain map, through enough inserts and deletes to grow
// the table and shift probe runs many times.
TEST(PrefStoreCache, AgreesWithAMapUnderRandomWrites) {
    auto store = PrefStore::open(":memory:", nullptr);
    // Integers are kept as decimal text, so one string comparison at the end serves both kinds.
    std::map<std::string, std::pair<bool, std::string>> model;  // isString, value
    // The seed is fixed and the output of mt19937 is set by the C++ standard, so a failure repeats
    // with the same sequence of operations.
    std::mt19937 rng(7);
    for (int i = 0; i < 50000; ++i) {
        // 50000 steps over 700 keys touch a key about 71 times on average. Roughly a third of the
        // steps are deletes, so keys come and go while their neighbours stay.
        std::string key = std::to_string(rng() % 700);
        key.insert(0, 1, 'k');
        switch (rng() % 3) {
        case 0: {
            // Uses the full 32-bit output, so negative values and large magnitudes turn up as well
            // as small ones.
            int32_t v = static_cast<int32_t>(rng());
            store->SetInt(key, v);
            model[key] = {false, std::to_string(v)};
            break;
        }
        case 1:
            // The value is built from its own key, so an entry that ends up under another key when
            // slots move shows as a mismatch.
            store->SetString(key, key + "!");
            model[key] = {true, key + "!"};
            break;
        default:
            store->DeleteKey(key);
            model.erase(key);
        }
    }
    // std::map orders std::string keys by unsigned bytes, the same order dump() promises, so the
    // two can be walked side by side. The size check comes first and is fatal, because d[i] below
    // would otherwise run past the end.
    auto d = store->dump();
    ASSERT_EQ(d.size(), model.size());
    size_t i = 0;
    for (const auto& [k, v] : model) {
        EXPECT_EQ(d[i].key, k);
        EXPECT_EQ(d[i].isString, v.first);
        // Each value is also fetched by key, which tests lookup apart from the listing: an entry
        // can appear in dump() and still be unreachable by a probe.
        EXPECT_EQ(v.first ? store->GetString(k) : std::to_string(store->GetInt(k)), v.second);
        ++i;
    }
}

// ---- Files ----------------------------------------------------------------

TEST(PrefStoreFile, ReopenedStoreHoldsEveryWriteByteForByte) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    // The length is given because construction from a plain C string would stop at the zero byte
    // and yield "a". The store has to bind and read text by length for the three bytes to survive.
    const std::string nul("a\0b", 3);
    // Longer than SQLite's largest page of 65536 bytes, so the value has to be spread over several
    // pages.
    const std::string big(200000, 'x');
    Logged log;
    std::vector<PrefEntry> before;
    {
        auto s = PrefStore::open(path, log.fn());
        // The two ends of the 32-bit range, where a narrowing or sign mistake in the round trip
        // would show first.
        s->SetInt("TotalCash", INT32_MAX);
        s->SetInt("TotalDiamond", INT32_MIN);
        s->SetInt("x'); DROP TABLE prefs; --", 5);  // keys are data, never SQL
        s->SetString("\"quoted\" 'key'", "it's \"fine\"");
        s->SetString("Ünïcödé CurrentColor_index", "ß≈ç√");
        s->SetString(nul, nul);
        s->SetString("Empty", "");
        s->SetInt("", 3);
        s->SetString("Big", big);
        // Changes kind before the file is closed, so the reopened store must hold the string alone
        // and no leftover integer.
        s->SetInt("Replaced", 1);
        s->SetString("Replaced", "now a string");
        s->SetInt("Deleted", 9);
        s->DeleteKey("Deleted");
        // Taken before the block ends. There is no explicit wait, so closing the store must itself
        // write out whatever is still pending.
        before = s->dump();
    }
    auto s = PrefStore::open(path, log.fn());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(sameEntries(s->dump(), before));
    EXPECT_EQ(s->GetInt("TotalDiamond"), INT32_MIN);
    EXPECT_EQ(s->GetString(nul), nul);
    EXPECT_TRUE(s->HasKey("Empty"));
    EXPECT_EQ(s->GetString("Big"), big);
    EXPECT_FALSE(s->HasKey("Deleted"));
    EXPECT_EQ(s->filePath(), path);
    EXPECT_EQ(s->source(), PrefSource::File);
}

TEST(PrefStoreFile, CreatesMissingDirectories) {
    TempDir dir;
    const fs::path path = dir.path / "a" / "b" / "carsim" / "prefs.sqlite3";
    Logged log;
    // The store is a temporary that is destroyed at the end of this statement, so the next line
    // opens a closed file and not one still in use.
    PrefStore::open(path.string(), log.fn())->SetInt("SelectedCar", 4);
    EXPECT_EQ(PrefStore::open(path.string(), log.fn())->GetInt("SelectedCar"), 4);
    EXPECT_TRUE(log.lines.empty());
}

TEST(PrefStoreFile, AZeroLengthFileBecomesAStoreInPlace) {
    // Somebody's `touch`: there is nothing in it to keep.
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    writeFile(path, "");
    Logged log;
    PrefStore::open(path.string(), log.fn())->SetInt("Car0", 1);
    EXPECT_EQ(PrefStore::open(path.string(), log.fn())->GetInt("Car0"), 1);
    EXPECT_TRUE(log.lines.empty());
    // An empty file with no log beside it is not treated as damage, so nothing is moved aside.
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

TEST(PrefStoreFile, CreatingAStoreLeavesEveryOtherNameAlone) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    // These are names a store might pick if it were built under a temporary name and then renamed.
    // Both belong to the user here and must come through with their contents intact.
    writeFile(path.string() + ".new", "the user's own file");
    writeFile(path.string() + ".new-wal", "and another");
    const auto before = snapshot(dir.path);
    PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 1);
    auto after = snapshot(dir.path);
    ASSERT_TRUE(after.count("prefs.sqlite3"));
    // With the one expected name removed, the rest must equal the earlier snapshot. That also
    // shows that no journal stays behind once the store has closed.
    after.erase("prefs.sqlite3");
    EXPECT_EQ(after, before);
}

TEST(PrefStoreFile, ASymbolicLinkIsFollowedAndKeptAsALink) {
    TempDir dir;
    fs::create_directory(dir.path / "real");
    const fs::path link = dir.path / "prefs.sqlite3";
    fs::create_symlink("real/store.sqlite3", link);  // dangling: the store is made where it points
    PrefStore::open(link.string(), nullptr)->SetInt("TotalCash", 30);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), "real/store.sqlite3");
    EXPECT_EQ(fileContents(dir.path / "real" / "store.sqlite3"), (Model{{"TotalCash", 30}}));

    Logged log;
    auto again = PrefStore::open(link.string(), log.fn());
    EXPECT_EQ(again->GetInt("TotalCash"), 30);
    // filePath() gives the file the link leads to and not the path that was passed in.
    EXPECT_EQ(again->filePath(), (dir.path / "real" / "store.sqlite3").string());
    EXPECT_TRUE(log.lines.empty());
}

// A name beginning with "file:" is a file name: SQLite must not read it as a
// URI naming some other file (here a database with a table of the same shape).
TEST(PrefStoreFile, AFileColonNameIsAFileNameNotAUri) {
    TempDir dir;
    rawExec(dir.path / "other.db", "CREATE TABLE prefs (key, value); INSERT INTO prefs VALUES ('TotalCash', 1)");
    const std::string other = readFile(dir.path / "other.db");
    const fs::path old = fs::current_path();
    // The names below are relative, so the working directory has to be the one that holds
    // other.db. It is put back before the temporary directory goes away.
    fs::current_path(dir.path);
    {
        // Read as a URI, this name would find other.db. As a plain file name nothing exists under
        // it, hence Absent, and the read-only open does not create it.
        EXPECT_EQ(PrefStore::open("file:other.db", nullptr, PrefAccess::ReadOnly)->source(), PrefSource::Absent);
        auto store = PrefStore::open("file:other.db?mode=rw", nullptr);
        EXPECT_EQ(store->source(), PrefSource::File);
        // The other database holds 1 under this key, so reading 0 shows that a new file was
        // opened.
        EXPECT_EQ(store->GetInt("TotalCash"), 0);
        store->SetInt("TotalCash", 2);
        EXPECT_TRUE(store->waitDurable().saved);
    }
    fs::current_path(old);
    // Compared byte for byte, so even a change to the database header that leaves the rows alone
    // would be caught.
    EXPECT_EQ(readFile(dir.path / "other.db"), other);
    EXPECT_EQ(fileContents(dir.path / "file:other.db?mode=rw"), (Model{{"TotalCash", 2}}));
}

// ---- Frames ----------------------------------------------------------------

TEST(PrefStoreFrames, AFramesWritesReachTheFileTogetherAfterItsEnd) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    engine::EngineOptions eo;
    eo.prefsPath = path.string();
    engine::Engine e(eo);
    // Uses up frame 1, so the two writes below belong to frame 2, the number durableFrame() must
    // reach at the end.
    e.frame();
    // A mission completion: a reward and the unlock it pays for.
    e.prefs().SetInt("TotalCash", 500);
    e.prefs().SetInt("UnlockedParkingMissions", 3);
    EXPECT_EQ(e.prefs().GetInt("TotalCash"), 500);  // the cache sees it at once
    EXPECT_EQ(fileContents(path), Model{});         // the file only at the end of the frame
    e.frame();
    // The wait has to come before the file is read, and it is fatal on failure because the
    // contents would mean nothing without it.
    ASSERT_TRUE(e.prefs().waitDurable().saved);
    EXPECT_EQ(fileContents(path), (Model{{"TotalCash", 500}, {"UnlockedParkingMissions", 3}}));
    EXPECT_EQ(e.prefs().durableFrame(), 2u);
}

TEST(PrefStoreFrames, WaitingCommitsTheOpenFrame) {
    TempDir dir;
    auto store = PrefStore::open(dir / "prefs.sqlite3", nullptr);
    store->SetInt("TotalCash", 1);
    store->SetInt("TotalCash", 2);
    store->DeleteKey("Gone");
    // No commitFrame was called, so the wait itself must close frame 1; otherwise it would report
    // success with the writes still pending. Of the two values for one key the later wins, and the
    // delete of a missing key adds nothing.
    auto r = store->waitDurable();
    EXPECT_TRUE(r.saved) << r.message();
    EXPECT_EQ(store->durableFrame(), 1u);
    EXPECT_EQ(fileContents(dir / "prefs.sqlite3"), (Model{{"TotalCash", 2}}));
}

// ---- Paths that are not a store: refused, untouched -----------------------

// Each case puts something at `dir/name` (and maybe beside it) and returns the
// path to give the store, relative to `dir`, which is the working directory.
struct Hostile {
    // Becomes the test's name, so it must be unique within the table and made of letters and
    // digits. Names containing "DeviceNode" are also what SetUp checks to skip a case when not run
    // as root.
    const char* name;
    const char* what;  // how the refusal names it
    std::function<std::string(const fs::path& dir)> make;
};

// The seed is fixed, so equal sizes give equal bytes and a test can call this again to get the
// expected contents without keeping a copy. A shorter result is a prefix of a longer one.
std::string garbage(size_t n) {
    std::mt19937 rng(11);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// The target is stored as written and resolves against the directory holding the link, so a bare
// name such as "t" means its neighbour.
std::string linkTo(const fs::path& dir, const std::string& target) {
    fs::create_symlink(target, dir / "prefs.sqlite3");
    return "prefs.sqlite3";
}

void makeDirectory(const fs::path& p) {
    fs::create_directory(p);
    writeFile(p / "inside.txt", "keep me");
}
// ASSERT_ macros need a function returning void, and a failed one leaves this helper but not its
// caller. SetUp therefore checks HasFailure() after running the recipe.
void makeDevice(const fs::path& p) {
    // A node of its own, as /dev/null is: 1,3. Only root may make one.
    ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "mknod needs root";
}
// A plain blocking open of a FIFO for reading waits for a writer, so a store that tried it would
// hang here and not refuse.
void makeFifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }
void makeText(const fs::path& p) { writeFile(p, "at Splash\nwait 0.5\nexpect scene MainMenu\n"); }
// The table has the same name and column names as ours, so recognising a store by its table alone
// would wrongly accept this file.
void makeForeign(const fs::path& p) {
    rawExec(p, "CREATE TABLE prefs (key, value); INSERT INTO prefs VALUES ('TotalCash', 1)");
    writeFile(p.string() + "-wal", garbage(100));  // its journal is not ours either
}
// The inner block closes the store first, so the version is raised on a finished file. The 2 set
// here is the number the refusal must quote as "format 2".
void makeNewer(const fs::path& p) {
    { PrefStore::open(p.string(), nullptr)->SetInt("TotalCash", 5); }
    rawExec(p, "PRAGMA user_version = 2");
}

// Plain paths come first, then the same kinds of thing behind links, where the refusal must
// describe the target and not the link. EmptyForeignDatabase creates and drops a table so that the
// file has a real SQLite header but no tables; a zero-length file would be taken over as a new
// store instead.
const Hostile kHostile[] = {
    {"Directory", "a directory", [](const fs::path& d) { makeDirectory(d / "prefs.sqlite3"); return std::string("prefs.sqlite3"); }},
    {"DeviceNode", "a character device", [](const fs::path& d) { makeDevice(d / "prefs.sqlite3"); return std::string("prefs.sqlite3"); }},
    {"Fifo", "a FIFO", [](const fs::path& d) { makeFifo(d / "prefs.sqlite3"); return std::string("prefs.sqlite3"); }},
    {"TextFile", "a text file", [](const fs::path& d) { makeText(d / "tour.txt"); return std::string("tour.txt"); }},
    {"BinaryFile", "a binary file", [](const fs::path& d) { writeFile(d / "prefs.sqlite3", garbage(10000)); return std::string("prefs.sqlite3"); }},
    {"ForeignDatabase", "another program's SQLite database",
     [](const fs::path& d) {
         rawExec(d / "places.db", "CREATE TABLE ItemTable (key TEXT UNIQUE, value BLOB)");
         return std::string("places.db");
     }},
    {"ForeignDatabaseWithATableNamedPrefs", "another program's SQLite database",
     [](const fs::path& d) { makeForeign(d / "prefs.sqlite3"); return std::string("prefs.sqlite3"); }},
    {"EmptyForeignDatabase", "another program's SQLite database",
     [](const fs::path& d) { rawExec(d / "prefs.sqlite3", "CREATE TABLE t (x); DROP TABLE t"); return std::string("prefs.sqlite3"); }},
    {"OurStoreFromANewerFormat", "a store of a newer carsim (format 2)",
     [](const fs::path& d) { makeNewer(d / "prefs.sqlite3"); return std::string("prefs.sqlite3"); }},
    {"LinkToADirectory", "a directory", [](const fs::path& d) { makeDirectory(d / "t"); return linkTo(d, "t"); }},
    {"LinkToADeviceNode", "a character device", [](const fs::path& d) { makeDevice(d / "t"); return linkTo(d, "t"); }},
    {"LinkToAFifo", "a FIFO", [](const fs::path& d) { makeFifo(d / "t"); return linkTo(d, "t"); }},
    {"LinkToATextFile", "a text file", [](const fs::path& d) { makeText(d / "t"); return linkTo(d, "t"); }},
    {"LinkToAForeignDatabase", "another program's SQLite database",
     [](const fs::path& d) { makeForeign(d / "t"); return linkTo(d, "t"); }},
    {"LinkToALinkToAFifo", "a FIFO",
     [](const fs::path& d) {
         makeFifo(d / "t");
         // Makes a chain of two links, prefs.sqlite3 to u to t, so stopping after one step would
         // see a link and not the FIFO.
         fs::create_symlink("t", d / "u");
         return linkTo(d, "u");
     }},
    {"FileColonNameOfAForeignDatabase", "another program's SQLite database",
     [](const fs::path& d) {
         makeForeign(d / "file:prefs.sqlite3");
         rawExec(d / "prefs.sqlite3", "CREATE TABLE prefs (key, value)");  // what the URI would name
         return std::string("file:prefs.sqlite3");
     }},
};

class PrefStoreHostilePath : public ::testing::TestWithParam<Hostile> {
protected:
    void SetUp() override {
        // Skipping here returns before old_ is set, and TearDown still runs. That is why TearDown
        // tests old_ for being empty before changing directory.
        if (contains(GetParam().name, "DeviceNode") && geteuid() != 0) GTEST_SKIP() << "only root may make a device node";
        old_ = fs::current_path();
        fs::current_path(dir_.path);
        given_ = GetParam().make(dir_.path);
        ASSERT_FALSE(HasFailure());
        // Taken after the recipe has finished, so it describes the hostile path itself and a later
        // difference comes from the store.
        before_ = snapshot(dir_.path);
    }
    void TearDown() override {
        // Leaves the temporary directory before dir_ is destroyed, so later tests do not start in
        // a directory that no longer exists.
        if (!old_.empty()) fs::current_path(old_);
    }
    TempDir dir_;
    fs::path old_;
    std::string given_;
    std::map<std::string, std::string> before_;
};

TEST_P(PrefStoreHostilePath, IsRefusedAndLeftUntouched) {
    // Both modes run on the same directory without rebuilding it, so the second also depends on
    // the first having changed nothing.
    for (PrefAccess access : {PrefAccess::Play, PrefAccess::ReadOnly}) {
        SCOPED_TRACE(access == PrefAccess::Play ? "play" : "read only");
        Logged log;
        {
            auto store = PrefStore::open(given_, log.fn(), access);
            EXPECT_EQ(store->source(), PrefSource::Unusable);
            EXPECT_EQ(store->filePath(), "");
            EXPECT_TRUE(contains(store->problem(), given_) && contains(store->problem(), GetParam().what))
                << store->problem();
            // The game plays on in memory, and says that nothing it does is kept.
            store->SetInt("TotalCash", 100);
            EXPECT_EQ(store->GetInt("TotalCash"), 100);
            auto r = store->waitDurable();
            EXPECT_FALSE(r.saved);
            EXPECT_TRUE(r.inMemoryOnly);
            EXPECT_EQ(r.unsavedKeys, 1u);
        }
        // Checked after the store has closed, so a line logged on closing would count. Play mode
        // warns exactly once; a read-only look stays silent and leaves the reason in problem() for
        // its caller.
        if (access == PrefAccess::Play) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(contains(log.lines[0], given_) && contains(log.lines[0], "in memory")) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
        EXPECT_EQ(snapshot(dir_.path), before_);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreHostilePath, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged stores: set aside, never lost --------------------------------

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;  // leaves a damaged store at the path
};

// 400 values of 60 bytes come to 24000 bytes before keys and overhead, which makes a file of many
// pages. The truncation case asserts the size it needs.
void storeWithProgress(const fs::path& p) {
    auto s = PrefStore::open(p.string(), nullptr);
    for (int i = 0; i < 400; ++i) s->SetString("Key" + std::to_string(i), std::string(60, 'v'));
}

const Damage kDamage[] = {
    {"TruncatedStore",
     [](const fs::path& p) {
         storeWithProgress(p);
         std::string bytes = readFile(p);
         ASSERT_GT(bytes.size(), 8u * 4096);
         // Half the file plus 100 bytes ends inside a page. With 4096-byte pages, a 40960-byte
         // file is cut to 20580, which is five whole pages and 100 bytes of the sixth.
         writeFile(p, bytes.substr(0, bytes.size() / 2 + 100));
     }},
    {"TruncatedToPartOfItsHeader",
     [](const fs::path& p) {
         { PrefStore::open(p.string(), nullptr)->SetInt("TotalCash", 5); }
         // A SQLite header is 100 bytes long, so 50 keep the opening signature but lose the rest
         // of it.
         writeFile(p, readFile(p).substr(0, 50));
     }},
    {"HeaderFollowedByGarbage", [](const fs::path& p) { writeFile(p, std::string("SQLite format 3", 16) + garbage(9000)); }},
    {"OurStoreWithAnotherTableLayout",
     [](const fs::path& p) {
         { PrefStore::open(p.string(), nullptr); }
         // Replaces just the table. Other marks of a carsim store in the file stay, so this counts
         // as our store damaged and not as another program's database.
         rawExec(p, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, kind INT, value)");
     }},
    {"GarbageOverOurStoreWithItsLogBeside",
     [](const fs::path& p) {
         // A store killed with its log uncheckpointed, then overwritten.
         rawExec(p, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); PRAGMA wal_autocheckpoint=0");
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // The autocheckpoint setting belongs to a connection and is not stored in the file, so it
         // is set again here to keep the insert in the log.
         sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
         // The copy must be made while the connection is open, because closing the last one
         // checkpoints the log and deletes it. The rename below then puts the log back as a killed
         // process would have left it.
         fs::copy_file(p.string() + "-wal", p.string() + "-saved-wal");
         sqlite3_close(db);
         fs::rename(p.string() + "-saved-wal", p.string() + "-wal");
         writeFile(p, garbage(8192));
     }},
    {"EmptyFileWhoseLogHoldsWrites",
     [](const fs::path& p) {
         // An empty file alone would be turned into a store in place. The log beside it makes the
         // difference: it may hold writes, so both must be kept.
         writeFile(p, "");
         writeFile(p.string() + "-wal", garbage(4000));
     }},
};

class PrefStoreDamaged : public ::testing::TestWithParam<Damage> {};

// "prefs.sqlite3.corrupt-" and a UTC stamp such as 20261223T053100Z.
bool isAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite3.corrupt-";
    // A pattern in which d stands for a digit and other characters for themselves: eight digits,
    // T, six digits, Z.
    const std::string shape = "ddddddddTddddddZ";
    // The length must match exactly, 22 for the prefix plus 16 for the stamp. A journal's name,
    // with "-wal" at the end, is therefore rejected.
    if (name.size() != prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return true;
}

TEST_P(PrefStoreDamaged, IsMovedAsideWithItsJournalAndAFreshStoreStarts) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    GetParam().make(path);
    ASSERT_FALSE(HasFailure());
    // The damaged bytes are read before the open, since afterwards the same path holds the fresh
    // store.
    const std::string original = readFile(path);
    const bool hadWal = fs::exists(path.string() + "-wal");
    const std::string wal = hadWal ? readFile(path.string() + "-wal") : "";

    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());

    auto aside = asideFiles(dir.path);
    ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(entriesOf(dir.path));
    // The store's own name is a prefix of its journals' names and so sorts ahead of them, which
    // makes entry 0 the store itself.
    EXPECT_TRUE(isAsideName(aside[0])) << aside[0];
    const fs::path asidePath = dir.path / aside[0];
    EXPECT_EQ(readFile(asidePath), original);
    if (hadWal) {
        EXPECT_EQ(readFile(asidePath.string() + "-wal"), wal);
    }

    // A single line must carry everything a player needs to find the old progress: the original
    // path, the new one and the log's new one.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(contains(log.lines[0], path.string())) << log.lines[0];
    EXPECT_TRUE(contains(log.lines[0], asidePath.string())) << log.lines[0];
    if (hadWal) {
        EXPECT_TRUE(contains(log.lines[0], asidePath.string() + "-wal")) << log.lines[0];
    }

    EXPECT_TRUE(store->dump().empty());
    EXPECT_EQ(store->filePath(), path.string());

    // The fresh store is a real one: it keeps writes and opens without complaint.
    store->SetInt("TotalCash", 250);
    // Closes the store so that the value below is read back from the file.
    store.reset();
    Logged again;
    EXPECT_EQ(PrefStore::open(path.string(), again.fn())->GetInt("TotalCash"), 250);
    EXPECT_TRUE(again.lines.empty());
    // The second open must find nothing wrong; an additional name here would mean the fresh store
    // was itself taken for a damaged one.
    EXPECT_EQ(asideFiles(dir.path), aside);
}

TEST_P(PrefStoreDamaged, IsNeitherMovedNorReadByALookingCommand) {
    TempDir dir;
    GetParam().make(dir.path / "prefs.sqlite3");
    const auto before = snapshot(dir.path);
    auto store = PrefStore::open(dir / "prefs.sqlite3", nullptr, PrefAccess::ReadOnly);
    EXPECT_EQ(store->source(), PrefSource::Unusable);
    // In this mode the damage is reported through problem(), with the files left where they are
    // for a later run that may move them.
    EXPECT_TRUE(contains(store->problem(), "damaged")) << store->problem();
    store.reset();
    EXPECT_EQ(snapshot(dir.path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreDamaged, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreDamagedFile, TheIndexTravelsUnchangedWithTheStoreAndItsLog) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    // The explicit 16 takes in the literal's terminating zero, which is the last byte of SQLite's
    // signature. The rest is noise, so the file claims to be a database and fails on reading.
    writeFile(path, std::string("SQLite format 3", 16) + garbage(8000));
    writeFile(path.string() + "-wal", "wal bytes");
    writeFile(path.string() + "-shm", "shm bytes");
    auto store = PrefStore::open(path.string(), nullptr);
    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 3u) << ::testing::PrintToString(entriesOf(dir.path));
    const std::string base = (dir.path / aside[0]).string();  // sorts first: no suffix
    EXPECT_EQ(readFile(base + "-wal"), "wal bytes");
    EXPECT_EQ(readFile(base + "-shm"), "shm bytes");  // not even the index is rebuilt
    store->SetInt("TotalCash", 1);
    store.reset();
    EXPECT_EQ(PrefStore::open(path.string(), nullptr)->GetInt("TotalCash"), 1);
}

TEST(PrefStoreDamagedFile, ASecondDamagedStoreDoesNotReplaceTheFirstOneSetAside) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    // Both rounds usually fall within one second, and the stamp in the name goes no finer than
    // that. The second store must then get a different name and not overwrite the first.
    for (const char* content : {"first", "second"}) {
        writeFile(path, std::string("SQLite format 3", 16) + content);
        PrefStore::open(path.string(), nullptr);
    }
    std::vector<std::string> contents;
    // Drops the 16-byte signature to leave the word that tells the two files apart. They are
    // sorted afterwards because their names need not follow the order in which they were made.
    for (const auto& n : asideFiles(dir.path)) contents.push_back(readFile(dir.path / n).substr(16));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// A log without its store holds committed writes: kept, never replayed into
// a new store, never deleted.
TEST(PrefStoreDamagedFile, ALogWithoutItsStoreIsKeptAndNamed) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    writeFile(path.string() + "-wal", garbage(5000));
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 1u);
    // Calling garbage with the same size rebuilds the bytes written above, so this compares the
    // whole log.
    EXPECT_EQ(readFile(dir.path / aside[0]), garbage(5000));
    EXPECT_TRUE(contains(log.lines[0], (dir.path / aside[0]).string())) << log.lines[0];
    EXPECT_TRUE(store->dump().empty());
    EXPECT_EQ(store->filePath(), path.string());
}

TEST(PrefStoreDamagedFile, StoredIntegersOutsideThirtyTwoBitsAreIgnored) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 10); }
    // The first is 2 to the power 40, whose low 32 bits are 0; the second is one below INT32_MIN
    // and would wrap to 2147483647. Truncating would turn both into believable values, so the rows
    // are dropped and counted.
    rawExec(path, "INSERT INTO prefs VALUES ('Huge', 1099511627776), ('Low', -2147483649)");
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(contains(log.lines[0], "ignored 2")) << log.lines[0];
    EXPECT_FALSE(store->HasKey("Huge"));
    EXPECT_EQ(store->GetInt("TotalCash"), 10);
    // Rows out of range are not treated as damage: the store stays in place and its good values
    // are still read.
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// ---- Looking only ---------------------------------------------------------

TEST(PrefStoreReadOnly, ALookChangesNothingOnDisk) {
    TempDir dir;
    // Where nothing exists yet, not even the directories.
    const fs::path nowhere = dir.path / "nonexist" / "carsim" / "prefs.sqlite3";
    auto none = PrefStore::open(nowhere.string(), nullptr, PrefAccess::ReadOnly);
    EXPECT_EQ(none->source(), PrefSource::Absent);
    EXPECT_TRUE(entriesOf(dir.path).empty());

    // A closed store: the file alone, read without a -wal or -shm appearing.
    const fs::path path = dir.path / "prefs.sqlite3";
    { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 70); }
    auto before = snapshot(dir.path);
    {
        auto look = PrefStore::open(path.string(), nullptr, PrefAccess::ReadOnly);
        EXPECT_EQ(look->source(), PrefSource::ReadOnly);
        EXPECT_EQ(look->GetInt("TotalCash"), 70);
        // Compared while the store is still open as well as after it closes, since a journal
        // created for reading could be gone again by the time of the second check.
        EXPECT_EQ(snapshot(dir.path), before);
    }
    EXPECT_EQ(snapshot(dir.path), before);

    // A store in use by a running game: its log is read where it is.
    auto game = PrefStore::open(path.string(), nullptr);
    game->SetInt("TotalCash", 80);
    // The game stays open after the wait, so the new value may be in the log and not yet in the
    // main file. A look that skipped the log could read the old 70.
    ASSERT_TRUE(game->waitDurable().saved);
    before = snapshot(dir.path);
    EXPECT_EQ(PrefStore::open(path.string(), nullptr, PrefAccess::ReadOnly)->GetInt("TotalCash"), 80);
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"prefs.sqlite3", "prefs.sqlite3-shm", "prefs.sqlite3-wal"}));
}

// ---- When the file cannot be used at all ----------------------------------

TEST(PrefStoreFallback, AStoreThatCannotBeCreatedPlaysOnInMemory) {
    TempDir dir;
    writeFile(dir.path / "not-a-dir", "x");
    // A parent that is a regular file makes creation fail whatever the user's rights, unlike
    // permission bits, which root bypasses.
    const fs::path path = dir.path / "not-a-dir" / "prefs.sqlite3";  // even root cannot create this
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(contains(log.lines[0], "in memory")) << log.lines[0];
    EXPECT_EQ(store->filePath(), "");
    store->SetInt("TotalCash", 7);
    EXPECT_EQ(store->GetInt("TotalCash"), 7);
    // Still one line after a write: the fallback is announced at the open and not repeated as the
    // game plays on.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PrefStoreFallback, AReadOnlyDirectoryPlaysOnInMemory) {
    TempDir dir;
    inMountNamespace([&] {
        // A read-only mount stops root as well, which clearing the write permission would not.
        bindReadOnly(dir.path);
        Logged log;
        auto store = PrefStore::open(dir / "prefs.sqlite3", log.fn());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(contains(log.lines[0], "in memory")) << log.lines[0];
        EXPECT_EQ(store->source(), PrefSource::Unusable);
        store->SetInt("TotalCash", 7);
        EXPECT_EQ(store->GetInt("TotalCash"), 7);
        EXPECT_FALSE(store->waitDurable().saved);
    });
    // Checked outside the namespace, on the directory itself, so a file created there during the
    // attempt would be seen.
    EXPECT_TRUE(entriesOf(dir.path).empty());
}

// Read-only file or directory: the player sees their progress, this run's
// changes live in memory, nothing is left behind, and a later writable run works.
TEST(PrefStoreFallback, AStoreThatCannotBeWrittenIsReadAndPlaysOnInMemory) {
    for (bool lockDirectory : {false, true}) {
        SCOPED_TRACE(lockDirectory ? "read-only directory" : "read-only file");
        TempDir dir;
        const fs::path path = dir.path / "prefs.sqlite3";
        { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 900); }
        const auto before = snapshot(dir.path);
        inMountNamespace([&] {
            // The two rounds differ in what is still possible: with just the file locked, journals
            // could be created beside it, while a locked directory rules that out too. The
            // snapshot below must match either way.
            bindReadOnly(lockDirectory ? dir.path : path);
            Logged log;
            {
                auto store = PrefStore::open(path.string(), log.fn());
                EXPECT_EQ(store->source(), PrefSource::ReadOnly);
                EXPECT_EQ(store->GetInt("TotalCash"), 900);
                ASSERT_EQ(log.lines.size(), 1u);
                EXPECT_TRUE(contains(log.lines[0], "in memory")) << log.lines[0];
                store->SetInt("TotalCash", 1000);
                EXPECT_EQ(store->GetInt("TotalCash"), 1000);
                auto r = store->waitDurable();
                EXPECT_FALSE(r.saved);
                EXPECT_TRUE(contains(r.message(), "kept in memory only")) << r.message();
            }
            EXPECT_EQ(log.lines.size(), 1u);
            // The store has closed by now, so this also covers anything it might leave behind on
            // closing.
            EXPECT_EQ(snapshot(dir.path), before);
            unmount(lockDirectory ? dir.path : path);
            {
                auto store = PrefStore::open(path.string(), log.fn());
                EXPECT_EQ(store->source(), PrefSource::File);
                store->SetInt("TotalCash", 1100);
                EXPECT_TRUE(store->waitDurable().saved);
            }
            // 1100 and not 1000 or 900: the change made in memory was dropped with its store, and
            // the writable run reached the file.
            EXPECT_EQ(fileContents(path), (Model{{"TotalCash", 1100}}));
        });
    }
}

// No room for SQLite's shared-memory index: the store is still shown, read-only.
TEST(PrefStoreFallback, AFullDiskAtStartShowsTheProgressReadOnly) {
    TempDir dir;
    inMountNamespace([&] {
        // A small file system of its own, so filling it is quick and takes no space from the real
        // disk. The store is written before the fill because afterwards there is no room for it.
        mountTmpfs(dir.path, 256 * 1024);
        const fs::path path = dir.path / "prefs.sqlite3";
        { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 4321); }
        fillDisk(dir.path);
        // Taken after the fill, so whatever fillDisk left in the directory is part of both
        // snapshots.
        const auto before = snapshot(dir.path);
        Logged log;
        {
            auto store = PrefStore::open(path.string(), log.fn());
            EXPECT_EQ(store->GetInt("TotalCash"), 4321);
            EXPECT_EQ(store->source(), PrefSource::ReadOnly);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(contains(log.lines[0], "in memory")) << log.lines[0];
        }
        EXPECT_EQ(snapshot(dir.path), before);
    });
}

// ---- Default location -----------------------------------------------------

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may stop
        // being valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was unset is removed again and not left as an empty string, which getenv
        // would report as present.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Keeps the pointer and not a copy, so the name has to outlive this object; string literals
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefStoreDefaultPath, FollowsTheDataHomeOfTheUser) {
    // Stays in force for all three blocks, so they differ in XDG_DATA_HOME alone. Fixing HOME also
    // keeps the expected paths independent of the user running the test.
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(PrefStore::defaultPath(), "/data/xdg/carsim/prefs.sqlite3");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(PrefStore::defaultPath(), "/home/player/.local/share/carsim/prefs.sqlite3");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(PrefStore::defaultPath(), "/home/player/.local/share/carsim/prefs.sqlite3");
    }
}

}  // namespace
