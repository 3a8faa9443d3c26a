// Kill -9 against the preference store.
//
// A forked child opens the store and writes a deterministic sequence of
// operations, sending the number of each one to the parent over a pipe only
// after the write has returned. The parent kills it with SIGKILL at a random
// moment, reopens the store and checks that it holds exactly the effect of
// every acknowledged operation (plus, possibly, the one in flight). The next
// round's child goes on from the first unacknowledged operation, so the store
// accumulates across rounds and is reopened after every kill.
//
// Rounds: 200 by default; set CARSIM_PREFS_CRASH_ROUNDS=<n> for a longer run.
#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;

struct TempDir {
    fs::path path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/carsim-prefs-crash-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Operation number i of the sequence: a pure function of i, so a child that
// repeats an operation whose acknowledgement was lost does no harm.
struct Op {
    enum Kind { Int, String, Delete } kind;
    std::string key;
    int32_t i = 0;
    std::string s;
};

Op opAt(uint64_t n) {
    std::string key = (n % 11 == 0) ? "TotalCash" : "Key" + std::to_string((n * 7) % 37);
    switch (n % 5) {
    case 0:
    case 1:
    case 2: return {Op::Int, key, static_cast<int32_t>(n * 2654435761u), {}};
    case 3: return {Op::String, key, 0, "value-" + std::to_string(n) + std::string(n % 1000, '#')};
    default: return {Op::Delete, key, 0, {}};
    }
}

using Model = std::map<std::string, std::variant<int32_t, std::string>>;

void applyOp(Model& m, const Op& op) {
    switch (op.kind) {
    case Op::Int: m[op.key] = op.i; break;
    case Op::String: m[op.key] = op.s; break;
    case Op::Delete: m.erase(op.key); break;
    }
}

Model contentsOf(const PrefStore& store) {
    Model m;
    for (const auto& e : store.dump()) {
        if (e.isString) m[e.key] = e.stringValue;
        else m[e.key] = e.intValue;
    }
    return m;
}

[[noreturn]] void runChild(const std::string& path, uint64_t from, int ackFd) {
    auto store = PrefStore::open(path, nullptr);
    for (uint64_t n = from;; ++n) {
        Op op = opAt(n);
        switch (op.kind) {
        case Op::Int: store->SetInt(op.key, op.i); break;
        case Op::String: store->SetString(op.key, op.s); break;
        case Op::Delete: store->DeleteKey(op.key); break;
        }
        if (::write(ackFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

struct Round {
    bool acked = false;
    uint64_t last = 0;  // last acknowledged operation
};

// Starts a writer, kills it after `delay`, and returns what it acknowledged.
Round killWriterAfter(const std::string& path, uint64_t from, std::chrono::microseconds delay) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        // The child must never return into the test runner.
        ::close(fds[0]);
        try {
            runChild(path, from, fds[1]);
        } catch (...) {
        }
        _exit(4);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own: " << status;

    Round r;
    uint64_t n;
    while (::read(fds[0], &n, sizeof n) == sizeof n) {
        r.acked = true;
        r.last = n;
    }
    ::close(fds[0]);
    return r;
}

int roundsToRun() {
    if (const char* env = std::getenv("CARSIM_PREFS_CRASH_ROUNDS")) {
        int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 200;
}

TEST(PrefStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    TempDir dir;
    const std::string path = (dir.path / "prefs.sqlite3").string();
    const int rounds = roundsToRun();
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    Model model;        // effect of operations 0 .. next-1
    uint64_t next = 0;  // first operation not yet acknowledged
    uint64_t totalAcked = 0;
    int inFlightLanded = 0;  // rounds where the unacknowledged write had reached the disk
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        Round r = killWriterAfter(path, next, std::chrono::microseconds(delayUs(rng)));
        if (r.acked) {
            for (uint64_t n = next; n <= r.last; ++n) applyOp(model, opAt(n));
            totalAcked += r.last + 1 - next;
            next = r.last + 1;
        }

        std::vector<std::string> log;
        auto store = PrefStore::open(path, [&](const std::string& l) { log.push_back(l); });
        EXPECT_TRUE(log.empty()) << "round " << round << ": " << log.front();
        EXPECT_EQ(store->filePath(), path);
        Model got = contentsOf(*store);
        if (got != model) {
            ++inFlightLanded;
            // The operation in flight at the kill may have reached the disk.
            Model withInFlight = model;
            applyOp(withInFlight, opAt(next));
            EXPECT_EQ(got, withInFlight) << "round " << round << ", " << next << " operations acknowledged";
        }
    }
    // Kills that always land before the first write would test nothing.
    EXPECT_GT(totalAcked, static_cast<uint64_t>(rounds));
    RecordProperty("acknowledged_writes", static_cast<int>(totalAcked));
    RecordProperty("rounds_with_the_write_in_flight_stored", inFlightLanded);
}

// After a kill the file is damaged by something outside the store (a full
// disk, a bad sector, a user's editor): it is set aside, not replayed.
void damageAfterKill(const std::function<void(const std::string&)>& damage) {
    TempDir dir;
    const std::string path = (dir.path / "prefs.sqlite3").string();
    {
        // Enough progress that the file spans many pages.
        auto store = PrefStore::open(path, nullptr);
        for (int i = 0; i < 100; ++i) store->SetString("Pickup" + std::to_string(i), std::string(100, 'p'));
    }
    // Several rounds so that the file holds checkpointed pages and a live WAL.
    // A loaded machine (sanitizers, parallel tests) may start the writer too
    // late to acknowledge anything before the kill: such a round waits longer.
    uint64_t next = 0;
    auto delay = std::chrono::milliseconds(15);
    for (int i = 0; i < 4 || (next == 0 && i < 12); ++i) {
        if (i > 0) PrefStore::open(path, nullptr);  // reopening checkpoints the WAL
        Round r = killWriterAfter(path, next, delay);
        if (r.acked) next = r.last + 1;
        else delay *= 2;
    }
    ASSERT_GT(next, 0u);
    damage(path);

    std::vector<std::string> log;
    auto store = PrefStore::open(path, [&](const std::string& l) { log.push_back(l); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(".corrupt-"), std::string::npos) << log[0];
    EXPECT_TRUE(store->dump().empty());
    EXPECT_EQ(store->filePath(), path);
    size_t aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++aside;
    EXPECT_GE(aside, 1u);

    store->SetInt("TotalCash", 1);
    store.reset();
    log.clear();
    EXPECT_EQ(PrefStore::open(path, [&](const std::string& l) { log.push_back(l); })->GetInt("TotalCash"), 1);
    EXPECT_TRUE(log.empty());
}

TEST(PrefStoreCrash, AFileFilledWithGarbageAfterAKillIsSetAside) {
    damageAfterKill([](const std::string& path) {
        std::mt19937 rng(3);
        size_t size = fs::file_size(path);
        std::string bytes(std::max<size_t>(size, 4096), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    });
}

TEST(PrefStoreCrash, AFileTruncatedAfterAKillIsSetAside) {
    damageAfterKill([](const std::string& path) {
        // Reopening recovers the WAL and checkpoints it, so every page is in
        // the file and the cut removes some of them for good.
        PrefStore::open(path, nullptr);
        size_t size = fs::file_size(path);
        ASSERT_GE(size, 3u * 4096) << "the store should span a few pages by now";
        fs::resize_file(path, size / 2 + 17);
    });
}

}  // namespace
