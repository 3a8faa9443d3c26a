#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PrefChange;
using engine::PrefEntry;
using engine::PrefStore;

struct TempDir {
    fs::path path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/carsim-prefs-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> asideFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& n : entriesOf(dir))
        if (n.find(".corrupt-") != std::string::npos) out.push_back(n);
    return out;
}

// Raw SQL on a file, for building files the store did not write.
void rawExec(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

struct Logged {
    std::vector<std::string> lines;
    PrefStore::LogFn fn() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
};

bool sameEntries(const std::vector<PrefEntry>& a, const std::vector<PrefEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].isString != b[i].isString || a[i].intValue != b[i].intValue ||
            a[i].stringValue != b[i].stringValue)
            return false;
    }
    return true;
}

// ---- Behaviour shared by the in-memory and the file-backed store ----------

class PrefStoreContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        store = PrefStore::open(GetParam() ? (dir.path / "prefs.sqlite3").string() : ":memory:", log.fn());
        ASSERT_TRUE(log.lines.empty());
    }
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
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0].isString);
}

TEST_P(PrefStoreContract, DeletedKeysReadAbsent) {
    store->SetInt("Spoiler", 0);
    store->SetString("Paint", "00FF00");
    store->DeleteKey("Spoiler");
    store->DeleteKey("Paint");
    store->DeleteKey("NeverThere");
    EXPECT_FALSE(store->HasKey("Spoiler"));
    EXPECT_FALSE(store->HasKey("Paint"));
    EXPECT_EQ(store->GetString("Paint"), "");
    EXPECT_TRUE(store->dump().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_P(PrefStoreContract, DumpIsSortedByKeyBytes) {
    for (const char* k : {"b", "B", "a", "Car10", "Car2", ""}) store->SetInt(k, 1);
    store->SetString("c", "x");
    std::vector<std::string> keys;
    for (const auto& e : store->dump()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "Car10", "Car2", "a", "b", "c"}));
}

TEST_P(PrefStoreContract, ObserverSeesEveryWriteAfterItIsApplied) {
    std::vector<PrefChange> seen;
    store->setObserver([&](const PrefChange& c) {
        // Applied before the call: the store already reads the new state.
        if (c.op == PrefChange::Delete) EXPECT_FALSE(store->HasKey(c.key));
        else EXPECT_TRUE(store->HasKey(c.key));
        seen.push_back(c);
    });
    store->SetInt("TotalCash", 1000);
    store->SetString("NextReward_Datetime", "1/2/2026 10:00:00 AM");
    store->DeleteKey("TotalCash");
    store->setObserver(nullptr);
    store->SetInt("Unobserved", 1);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].op, PrefChange::SetInt);
    EXPECT_EQ(seen[0].key, "TotalCash");
    EXPECT_EQ(seen[0].intValue, 1000);
    EXPECT_EQ(seen[1].op, PrefChange::SetString);
    EXPECT_EQ(seen[1].stringValue, "1/2/2026 10:00:00 AM");
    EXPECT_EQ(seen[2].op, PrefChange::Delete);
    EXPECT_EQ(seen[2].key, "TotalCash");
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, PrefStoreContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// The cache against a plain map, through enough inserts and deletes to grow
// the table and shift probe runs many times.
TEST(PrefStoreCache, AgreesWithAMapUnderRandomWrites) {
    auto store = PrefStore::open(":memory:", nullptr);
    std::map<std::string, std::pair<bool, std::string>> model;  // isString, value
    std::mt19937 rng(7);
    for (int i = 0; i < 50000; ++i) {
        std::string key = std::to_string(rng() % 700);
        key.insert(0, 1, 'k');
        switch (rng() % 3) {
        case 0: {
            int32_t v = static_cast<int32_t>(rng());
            store->SetInt(key, v);
            model[key] = {false, std::to_string(v)};
            break;
        }
        case 1:
            store->SetString(key, key + "!");
            model[key] = {true, key + "!"};
            break;
        default:
            store->DeleteKey(key);
            model.erase(key);
        }
    }
    auto d = store->dump();
    ASSERT_EQ(d.size(), model.size());
    size_t i = 0;
    for (const auto& [k, v] : model) {
        EXPECT_EQ(d[i].key, k);
        EXPECT_EQ(d[i].isString, v.first);
        EXPECT_EQ(v.first ? store->GetString(k) : std::to_string(store->GetInt(k)), v.second);
        ++i;
    }
}

// ---- Files ----------------------------------------------------------------

TEST(PrefStoreFile, ReopenedStoreHoldsEveryWriteByteForByte) {
    TempDir dir;
    const std::string path = (dir.path / "prefs.sqlite3").string();
    const std::string nul("a\0b", 3);
    const std::string big(200000, 'x');
    Logged log;
    std::vector<PrefEntry> before;
    {
        auto s = PrefStore::open(path, log.fn());
        s->SetInt("TotalCash", INT32_MAX);
        s->SetInt("TotalDiamond", INT32_MIN);
        s->SetInt("x'); DROP TABLE prefs; --", 5);  // keys are data, never SQL
        s->SetString("\"quoted\" 'key'", "it's \"fine\"");
        s->SetString("Ünïcödé CurrentColor_index", "ß≈ç√");
        s->SetString(nul, nul);
        s->SetString("Empty", "");
        s->SetInt("", 3);
        s->SetString("Big", big);
        s->SetInt("Replaced", 1);
        s->SetString("Replaced", "now a string");
        s->SetInt("Deleted", 9);
        s->DeleteKey("Deleted");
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
}

TEST(PrefStoreFile, CreatesMissingDirectories) {
    TempDir dir;
    const fs::path path = dir.path / "a" / "b" / "carsim" / "prefs.sqlite3";
    Logged log;
    PrefStore::open(path.string(), log.fn())->SetInt("SelectedCar", 4);
    EXPECT_EQ(PrefStore::open(path.string(), log.fn())->GetInt("SelectedCar"), 4);
    EXPECT_TRUE(log.lines.empty());
}

TEST(PrefStoreFile, AZeroLengthFileBecomesAStoreInPlace) {
    // What an interrupted first launch can leave; there is nothing in it to keep.
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    writeFile(path, "");
    Logged log;
    PrefStore::open(path.string(), log.fn())->SetInt("Car0", 1);
    EXPECT_EQ(PrefStore::open(path.string(), log.fn())->GetInt("Car0"), 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// ---- Files that are not a store -------------------------------------------

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;  // leaves something that is not a store at the path
};

std::string garbage(size_t n) {
    std::mt19937 rng(11);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

const BadFile kBadFiles[] = {
    {"GarbageBytes", [](const fs::path& p) { writeFile(p, garbage(10000)); }},
    {"TextFile", [](const fs::path& p) { writeFile(p, "TotalCash=100\nSelectedCar=2\n"); }},
    {"TruncatedStore",
     [](const fs::path& p) {
         {
             auto s = PrefStore::open(p.string(), nullptr);
             for (int i = 0; i < 400; ++i) s->SetString("Key" + std::to_string(i), std::string(60, 'v'));
         }
         std::string bytes = readFile(p);
         ASSERT_GT(bytes.size(), 8u * 4096);
         writeFile(p, bytes.substr(0, bytes.size() / 2 + 100));
     }},
    {"TruncatedToPartOfItsHeader",
     [](const fs::path& p) {
         { PrefStore::open(p.string(), nullptr)->SetInt("TotalCash", 5); }
         writeFile(p, readFile(p).substr(0, 50));
     }},
    {"ForeignDatabaseWithoutRows",
     [](const fs::path& p) { rawExec(p, "CREATE TABLE ItemTable (key TEXT UNIQUE, value BLOB)"); }},
    {"ForeignDatabaseWithATableNamedPrefs",
     [](const fs::path& p) { rawExec(p, "CREATE TABLE prefs (key, value); INSERT INTO prefs VALUES ('a', 1)"); }},
    {"OurStoreFromANewerFormat",
     [](const fs::path& p) {
         { PrefStore::open(p.string(), nullptr)->SetInt("TotalCash", 5); }
         rawExec(p, "PRAGMA user_version = 2");
     }},
    {"OurStoreWithAnotherTableLayout",
     [](const fs::path& p) {
         { PrefStore::open(p.string(), nullptr); }
         rawExec(p, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, kind INT, value)");
     }},
    {"Directory",
     [](const fs::path& p) {
         fs::create_directory(p);
         writeFile(p / "inside.txt", "keep me");
     }},
};

// "prefs.sqlite3.corrupt-" and a UTC stamp such as 20261223T053100Z.
bool isAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite3.corrupt-";
    const std::string shape = "ddddddddTddddddZ";
    if (name.size() != prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return true;
}

class PrefStoreBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(PrefStoreBadFile, IsMovedAsideUntouchedAndAFreshStoreStarts) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    GetParam().make(path);
    ASSERT_FALSE(HasFailure());
    const bool isDir = fs::is_directory(path);
    const std::string original = isDir ? readFile(path / "inside.txt") : readFile(path);

    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());

    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(entriesOf(dir.path));
    EXPECT_TRUE(isAsideName(aside[0])) << aside[0];
    const fs::path asidePath = dir.path / aside[0];
    EXPECT_EQ(isDir ? readFile(asidePath / "inside.txt") : readFile(asidePath), original);

    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(path.string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(asidePath.string()), std::string::npos) << log.lines[0];

    EXPECT_TRUE(store->dump().empty());
    EXPECT_EQ(store->GetInt("TotalCash"), 0);
    EXPECT_EQ(store->filePath(), path.string());

    // The fresh store is a real one: it keeps writes and opens without complaint.
    store->SetInt("TotalCash", 250);
    store.reset();
    Logged again;
    EXPECT_EQ(PrefStore::open(path.string(), again.fn())->GetInt("TotalCash"), 250);
    EXPECT_TRUE(again.lines.empty());
    EXPECT_EQ(asideFiles(dir.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreBadFile, JournalFilesTravelWithTheFile) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    writeFile(path, garbage(8192));
    writeFile(path.string() + "-wal", "wal bytes");
    writeFile(path.string() + "-shm", "shm bytes");
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);

    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 3u) << ::testing::PrintToString(entriesOf(dir.path));
    const std::string base = (dir.path / aside[0]).string();  // sorts first: no suffix
    EXPECT_EQ(readFile(base), garbage(8192));
    EXPECT_EQ(readFile(base + "-wal"), "wal bytes");
    EXPECT_EQ(readFile(base + "-shm"), "shm bytes");  // not even the WAL index is rebuilt
    store->SetInt("TotalCash", 1);
    EXPECT_EQ(PrefStore::open(path.string(), nullptr)->GetInt("TotalCash"), 1);
}

TEST(PrefStoreBadFile, ASecondBadFileDoesNotReplaceTheFirstOneSetAside) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    for (const char* content : {"first bad file", "second bad file"}) {
        writeFile(path, content);
        PrefStore::open(path.string(), nullptr);
    }
    std::vector<std::string> contents;
    for (const auto& n : asideFiles(dir.path)) contents.push_back(readFile(dir.path / n));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first bad file", "second bad file"}));
}

TEST(PrefStoreBadFile, AJournalWithoutItsStoreIsKeptButNotReplayed) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    writeFile(path.string() + "-wal", garbage(5000));
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    EXPECT_EQ(log.lines.size(), 1u);
    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(dir.path / aside[0]), garbage(5000));
    EXPECT_TRUE(store->dump().empty());
    EXPECT_EQ(store->filePath(), path.string());
}

TEST(PrefStoreBadFile, StoredIntegersOutsideThirtyTwoBitsAreIgnored) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 10); }
    rawExec(path, "INSERT INTO prefs VALUES ('Huge', 1099511627776), ('Low', -2147483649)");
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("ignored 2"), std::string::npos) << log.lines[0];
    EXPECT_FALSE(store->HasKey("Huge"));
    EXPECT_EQ(store->GetInt("TotalCash"), 10);
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// ---- When the file cannot be used at all ----------------------------------

TEST(PrefStoreFallback, AStoreThatCannotBeCreatedPlaysOnInMemory) {
    TempDir dir;
    writeFile(dir.path / "not-a-dir", "x");
    const fs::path path = dir.path / "not-a-dir" / "prefs.sqlite3";  // even root cannot create this
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("in memory"), std::string::npos) << log.lines[0];
    EXPECT_EQ(store->filePath(), "");
    store->SetInt("TotalCash", 7);
    EXPECT_EQ(store->GetInt("TotalCash"), 7);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PrefStoreFallback, AReadOnlyDirectoryPlaysOnInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    Logged log;
    auto store = PrefStore::open((dir.path / "prefs.sqlite3").string(), log.fn());
    EXPECT_EQ(log.lines.size(), 1u);
    store->SetInt("TotalCash", 7);
    EXPECT_EQ(store->GetInt("TotalCash"), 7);
}

TEST(PrefStoreFallback, AStoreThatCannotBeWrittenIsReadAndPlaysOnInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    for (bool lockDirectory : {false, true}) {
        TempDir dir;
        const fs::path path = dir.path / "prefs.sqlite3";
        { PrefStore::open(path.string(), nullptr)->SetInt("TotalCash", 900); }
        fs::permissions(path, fs::perms::owner_read);
        if (lockDirectory) fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        Logged log;
        auto store = PrefStore::open(path.string(), log.fn());
        EXPECT_EQ(store->GetInt("TotalCash"), 900) << "directory locked: " << lockDirectory;
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("in memory"), std::string::npos) << log.lines[0];
        store->SetInt("TotalCash", 1000);
        EXPECT_EQ(store->GetInt("TotalCash"), 1000);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(asideFiles(dir.path).empty());
    }
}

TEST(PrefStoreFallback, AFailedWriteIsLoggedAndTheRunStaysConsistent) {
    TempDir dir;
    const fs::path path = dir.path / "prefs.sqlite3";
    Logged log;
    auto store = PrefStore::open(path.string(), log.fn());

    // Another connection holds the write lock for longer than a write may wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("TotalCash", 500);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("TotalCash"), std::string::npos) << log.lines[0];
    EXPECT_EQ(store->GetInt("TotalCash"), 500);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->SetInt("TotalDiamond", 3);
    EXPECT_EQ(log.lines.size(), 1u);
    store.reset();

    auto reopened = PrefStore::open(path.string(), nullptr);
    EXPECT_EQ(reopened->GetInt("TotalDiamond"), 3);
    EXPECT_FALSE(reopened->HasKey("TotalCash"));  // that one held for its run only
}

// ---- Default location -----------------------------------------------------

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefStoreDefaultPath, FollowsTheDataHomeOfTheUser) {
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
