// Kill -9, a locked store and a full disk against the preference store.
//
// A forked child plays frames: each frame makes a few writes (a deterministic
// function of the frame number), ends with commitFrame, and then tells the
// parent over a pipe which frame it completed and which frame the store says
// is on disk. The parent kills it with SIGKILL at a random moment (counted
// from the fork, or from the child's second frame), reopens the store and
// checks that it holds exactly the state at the end of one frame,
// no earlier than the last one reported on disk and no later than the one
// after the last completed: never a mix of two frames. The next round's child
// goes on from the frame after the one found, so the store accumulates across
// rounds and is reopened after every kill.
//
// Rounds: 200 by default; set CARSIM_PREFS_CRASH_ROUNDS=<n> for a longer run.
#include "platform/engine/prefs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/prefs_test_support.h"

namespace {

using namespace prefstest;
using engine::PrefStore;

// Operation number n: a pure function of n.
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

// Frame f writes operations 8f .. 8f + f % 6: one to six writes.
constexpr uint64_t kOpsPerFrameSlot = 8;
uint64_t opsIn(uint64_t frame) { return 1 + frame % 6; }

void applyOp(Model& m, const Op& op) {
    switch (op.kind) {
    case Op::Int: m[op.key] = op.i; break;
    case Op::String: m[op.key] = op.s; break;
    case Op::Delete: m.erase(op.key); break;
    }
}

void applyFrame(Model& m, uint64_t frame) {
    for (uint64_t j = 0; j < opsIn(frame); ++j) applyOp(m, opAt(frame * kOpsPerFrameSlot + j));
}

void writeFrame(PrefStore& store, uint64_t frame) {
    for (uint64_t j = 0; j < opsIn(frame); ++j) {
        Op op = opAt(frame * kOpsPerFrameSlot + j);
        switch (op.kind) {
        case Op::Int: store.SetInt(op.key, op.i); break;
        case Op::String: store.SetString(op.key, op.s); break;
        case Op::Delete: store.DeleteKey(op.key); break;
        }
    }
    store.commitFrame(frame);
}

struct Report {
    uint64_t completed = 0;  // frame whose commitFrame returned
    uint64_t durable = 0;    // the store's durableFrame() then
};

[[noreturn]] void runChild(const std::string& path, uint64_t from, int fd) {
    auto store = PrefStore::open(path, nullptr);
    for (uint64_t f = from;; ++f) {
        writeFrame(*store, f);
        Report r{f, store->durableFrame()};
        if (::write(fd, &r, sizeof r) != sizeof r) _exit(3);
        // The rest of a frame's work.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Forks `child(fd)`, which writes Reports to `fd`. Returns the child's pid and
// the read end of the pipe.
std::pair<pid_t, int> spawn(const std::function<void(int)>& child) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {-1, -1};
    }
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return {-1, -1};
    }
    if (pid == 0) {
        // The child must never return into the test runner.
        ::close(fds[0]);
        try {
            child(fds[1]);
        } catch (...) {
        }
        _exit(4);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

struct Round {
    bool reported = false;
    Report last;
    void take(const Report& rep) {
        reported = true;
        last.completed = std::max(last.completed, rep.completed);
        last.durable = std::max(last.durable, rep.durable);
    }
};

// Where the delay before the kill is counted from. A loaded machine may take
// longer than any fixed delay to start the child and open its store, so a
// delay counted from the fork alone could kill every child before its first
// frame: the rounds that must kill during play count from frames the child
// reported (its second frame completed, or its first frame on disk).
enum class KillClock { FromFork, FromSecondFrame, FromFirstFrameOnDisk };

// Reads the child's reports until `clock` has started; false if the child
// ended first or said nothing for a long time.
bool awaitClock(int fd, KillClock clock, uint64_t from, Round& r) {
    if (clock == KillClock::FromFork) return true;
    constexpr int kPatienceMs = 60'000;  // only a hung writer takes this long
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, kPatienceMs);
        if (ready < 0 && errno == EINTR) continue;
        Report rep;
        if (ready <= 0 || ::read(fd, &rep, sizeof rep) != sizeof rep) return false;
        r.take(rep);
        if (clock == KillClock::FromSecondFrame ? rep.completed > from : rep.durable >= from) return true;
    }
}

Round killWriterAfter(const std::string& path, uint64_t from, std::chrono::microseconds delay,
                      KillClock clock = KillClock::FromFork) {
    auto [pid, fd] = spawn([&](int w) { runChild(path, from, w); });
    if (pid < 0) return {};
    Round r;
    const bool started = awaitClock(fd, clock, from, r);
    EXPECT_TRUE(started) << (clock == KillClock::FromSecondFrame ? "the writer did not complete two frames"
                                                                 : "the writer reported no frame on disk");
    if (started) std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own: " << status;
    Report rep;
    while (::read(fd, &rep, sizeof rep) == sizeof rep) r.take(rep);
    ::close(fd);
    return r;
}

int roundsToRun() {
    if (const char* env = std::getenv("CARSIM_PREFS_CRASH_ROUNDS")) {
        int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 200;
}

// The frame among lo..hi whose end state `got` is, given `model` = state(lo);
// `model` becomes that state. nullopt when there is none: a mix.
std::optional<uint64_t> frameOf(const Model& got, Model& model, uint64_t lo, uint64_t hi) {
    for (uint64_t f = lo;; ++f) {
        if (got == model) return f;
        if (f == hi) return std::nullopt;
        applyFrame(model, f + 1);
    }
}

TEST(PrefStoreCrash, AfterSigkillTheStoreHoldsTheEndOfOneFrame) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    const int rounds = roundsToRun();
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    Model model;       // the state at the end of frame `base`
    uint64_t base = 0;  // frame 0: nothing written
    uint64_t completed = 0;
    int laterThanReported = 0;  // rounds whose store went past the last frame reported on disk
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        const uint64_t from = base + 1;
        // One round in four may kill while the store opens or before the
        // first frame; the others kill during play, however slow the machine.
        const KillClock clock = round % 4 == 3 ? KillClock::FromFork : KillClock::FromSecondFrame;
        Round r = killWriterAfter(path, from, std::chrono::microseconds(delayUs(rng)), clock);
        const uint64_t lo = std::max(base, r.last.durable);
        const uint64_t hi = (r.reported ? r.last.completed : from - 1) + 1;
        if (r.reported) completed += r.last.completed + 1 - from;

        std::vector<std::string> log;
        auto store = PrefStore::open(path, [&](const std::string& l) { log.push_back(l); });
        EXPECT_TRUE(log.empty()) << "round " << round << ": " << log.front();
        EXPECT_EQ(store->filePath(), path);
        for (uint64_t f = base + 1; f <= lo; ++f) applyFrame(model, f);
        std::optional<uint64_t> found = frameOf(contentsOf(*store), model, lo, hi);
        ASSERT_TRUE(found) << "round " << round << ": the store holds the end of no frame from " << lo << " to " << hi;
        if (*found > r.last.durable) ++laterThanReported;
        base = *found;
    }
    // Kills that always land before the first frame would test nothing (the
    // rounds that kill during play complete two frames or more each).
    EXPECT_GT(completed, static_cast<uint64_t>(rounds));
    RecordProperty("frames_completed", static_cast<int>(completed));
    RecordProperty("rounds_past_the_last_reported_durable_frame", laterThanReported);
}

// Frames go on while another program holds the store's lock: the file keeps
// the state before the lock, then gets every frame in order once it is free.
TEST(PrefStoreCrash, ALockedStoreHoldsAPrefixAndCatchesUp) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    { PrefStore::open(path, nullptr); }

    // Another tool, started before this process opens the store (a process
    // must not fork with SQLite connections open): it takes the write lock
    // when told, and lets go when told.
    int command[2];
    ASSERT_EQ(pipe(command), 0);
    auto [pid, fd] = spawn([&](int w) {
        ::close(command[1]);
        auto next = [&] {
            char c = 0;
            while (::read(command[0], &c, 1) < 0 && errno == EINTR) {
            }
            return c;
        };
        if (next() != 'L') _exit(5);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        Report ready{locked ? 1u : 0u, 0};
        if (::write(w, &ready, sizeof ready) != sizeof ready) _exit(3);
        next();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    });
    ::close(command[0]);
    ASSERT_GT(pid, 0);
    auto tell = [&](char c) { ASSERT_EQ(::write(command[1], &c, 1), 1); };

    auto store = PrefStore::open(path, nullptr);
    Model model;
    for (uint64_t f = 1; f <= 5; ++f) {
        writeFrame(*store, f);
        applyFrame(model, f);
    }
    ASSERT_TRUE(store->waitDurable().saved);
    const Model before = model;

    tell('L');
    Report ready;
    ASSERT_EQ(::read(fd, &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
    ASSERT_EQ(ready.completed, 1u) << "the other program could not take the lock";
    for (uint64_t f = 6; f <= 40; ++f) {
        writeFrame(*store, f);
        applyFrame(model, f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fileContents(path), before);
    EXPECT_EQ(store->durableFrame(), 5u);
    // Waiting while the lock is held is not enough: the writes are reported, not dropped.
    std::vector<engine::PrefLoss> losses;
    store->setLossObserver([&](const engine::PrefLoss& l) { losses.push_back(l); });
    auto r = store->waitDurable(std::chrono::milliseconds(100));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.firstFrame, 6u);
    EXPECT_TRUE(r.message().find("lock") != std::string::npos) << r.message();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_FALSE(losses[0].changes.empty());

    tell('R');
    ::close(command[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(fd);
    r = store->waitDurable();
    EXPECT_TRUE(r.saved) << r.message();
    EXPECT_EQ(store->durableFrame(), 40u);
    EXPECT_EQ(fileContents(path), model);
}

// Two games writing one store lose nothing: every write of each is in the file.
TEST(PrefStoreCrash, TwoProcessesWritingOneStoreLoseNoWrite) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    { PrefStore::open(path, nullptr); }
    constexpr int kFrames = 500, kPerFrame = 3;
    std::vector<std::pair<pid_t, int>> writers;
    for (int w = 0; w < 2; ++w) {
        writers.push_back(spawn([&, w](int fd) {
            auto store = PrefStore::open(path, nullptr);
            for (int f = 1; f <= kFrames; ++f) {
                for (int j = 0; j < kPerFrame; ++j)
                    store->SetInt(fmt::format("P{}_{}", w, f * kPerFrame + j), f);
                store->commitFrame(static_cast<uint64_t>(f));
            }
            Report done{store->waitDurable().saved ? 1u : 0u, 0};
            if (::write(fd, &done, sizeof done) != sizeof done) _exit(3);
            _exit(0);
        }));
    }
    for (auto [pid, fd] : writers) {
        Report done;
        EXPECT_EQ(::read(fd, &done, sizeof done), static_cast<ssize_t>(sizeof done));
        EXPECT_EQ(done.completed, 1u) << "a writer says its progress was not saved";
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(fd);
    }
    EXPECT_EQ(fileContents(path).size(), static_cast<size_t>(2 * kFrames * kPerFrame));
}

// The disk fills up during play: every frame that did not fit is reported
// lost, the wait says so, and the file holds the end of a frame no earlier
// than the last one the store had on disk.
TEST(PrefStoreCrash, AFullDiskKeepsAPrefixAndReportsTheRest) {
    TempDir dir;
    inMountNamespace([&] {
        mountTmpfs(dir.path, 192 * 1024);
        const std::string path = dir / "prefs.sqlite3";
        uint64_t durable = 0, last = 0;
        size_t lost = 0;
        {
            auto store = PrefStore::open(path, nullptr);
            store->setLossObserver([&](const engine::PrefLoss& l) {
                lost += l.changes.size();
                EXPECT_TRUE(l.reason.find("full") != std::string::npos) << l.reason;
            });
            engine::PrefSaveResult r;
            for (uint64_t f = 1; f <= 400 && r.saved; ++f) {
                writeFrame(*store, f);
                last = f;
                if (f % 20 == 0) r = store->waitDurable();
            }
            if (r.saved) r = store->waitDurable();
            ASSERT_FALSE(r.saved) << "the disk never filled up";
            EXPECT_TRUE(r.message().find("full") != std::string::npos) << r.message();
            EXPECT_GT(lost, 0u);
            durable = store->durableFrame();
        }
        auto reopened = PrefStore::open(path, nullptr);
        Model model;
        for (uint64_t f = 1; f <= durable; ++f) applyFrame(model, f);
        EXPECT_TRUE(frameOf(contentsOf(*reopened), model, durable, last))
            << "the file holds the end of no frame from " << durable << " to " << last;
    });
}

// After a kill the file is damaged by something outside the store (a bad
// sector, a user's editor): it is set aside with its log, not replayed.
void damageAfterKill(const std::function<void(const std::string&)>& damage) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    {
        // Enough progress that the file spans many pages.
        auto store = PrefStore::open(path, nullptr);
        for (int i = 0; i < 100; ++i) store->SetString("Pickup" + std::to_string(i), std::string(100, 'p'));
    }
    // Several rounds so that the file holds checkpointed pages and a live log.
    // Each kill comes a while after a frame of its round reached the log, so
    // the last one leaves a log with frames in it however slow the machine.
    uint64_t next = 1;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) PrefStore::open(path, nullptr);  // reopening checkpoints the log
        Round r = killWriterAfter(path, next, std::chrono::milliseconds(15), KillClock::FromFirstFrameOnDisk);
        ASSERT_TRUE(r.reported);
        next = r.last.completed + 1;
    }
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

TEST(PrefStoreCrash, AFileFilledWithGarbageAfterAKillIsSetAsideWithItsLog) {
    damageAfterKill([](const std::string& path) {
        ASSERT_GT(fs::file_size(path + "-wal"), 32u) << "the killed writer left its log";
        std::mt19937 rng(3);
        size_t size = fs::file_size(path);
        std::string bytes(std::max<size_t>(size, 4096), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    });
}

TEST(PrefStoreCrash, AFileTruncatedAfterAKillIsSetAside) {
    damageAfterKill([](const std::string& path) {
        // Reopening recovers the log and checkpoints it, so every page is in
        // the file and the cut removes some of them for good.
        PrefStore::open(path, nullptr);
        size_t size = fs::file_size(path);
        ASSERT_GE(size, 3u * 4096) << "the store should span a few pages by now";
        fs::resize_file(path, size / 2 + 17);
    });
}

}  // namespace
