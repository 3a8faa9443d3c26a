// The preference store's writer thread. It commits whole frames of writes in
// the order they were made, all that are waiting in one transaction, so the
// file always holds the state at the end of some frame. While the file is busy
// or a commit fails, the waiting frames are merged (the last write of each key
// wins) and retried with back-off; nothing later is ever committed ahead of
// something earlier. Used by prefs.cpp only.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/prefs.h"

namespace engine::prefs_detail {

// The writes of one or more consecutive frames.
struct PrefBatch {
    uint64_t firstFrame = 0, lastFrame = 0;
    std::vector<PrefChange> writes;  // `unsaved` marks a write already reported lost
};

// What the writer learned since the main thread last asked.
struct WriterNews {
    std::vector<PrefLoss> losses;
    std::vector<std::pair<uint64_t, uint64_t>> recovered;  // frames saved after all, after a failure
};

// What is still waiting when a wait gives up.
struct WriterBacklog {
    size_t keys = 0;  // keys whose last write waits
    uint64_t firstFrame = 0;
    std::string reason;
    std::vector<PrefChange> unreported;  // waiting writes not reported lost before (now they are)
};

class PrefWriter {
public:
    using Clock = std::chrono::steady_clock;

    // Takes over `db`, an open connection in WAL mode with synchronous=FULL,
    // and closes it when done.
    explicit PrefWriter(sqlite3* db);
    // Stops the thread; whatever is still waiting is dropped (wait first).
    ~PrefWriter();
    PrefWriter(const PrefWriter&) = delete;
    PrefWriter& operator=(const PrefWriter&) = delete;

    void submit(PrefBatch batch);

    // Retries at once and waits until everything submitted is committed
    // (true), or until `deadline`, or until an attempt begun after the call
    // fails for a reason other than a busy file (false, with `left` filled in).
    bool waitIdle(Clock::time_point deadline, WriterBacklog& left);

    bool hasNews() const { return hasNews_.load(std::memory_order_acquire); }
    WriterNews takeNews();

    uint64_t durableFrame() const { return durable_.load(std::memory_order_acquire); }

private:
    void run();
    int commit(const PrefBatch& batch, std::string& err);
    PrefBatch takeQueue();  // under mu_

    sqlite3* db_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;

    std::mutex mu_;
    std::condition_variable wake_;  // the thread: work, a retry, or stop
    std::condition_variable idle_;  // waiters: an attempt ended
    std::deque<PrefBatch> queue_;
    bool stop_ = false;
    bool retryNow_ = false;
    bool inFlight_ = false;
    size_t inFlightWrites_ = 0;
    uint64_t inFlightFirst_ = 0;
    bool failing_ = false;               // the last attempt failed for a reason other than busy
    uint64_t attempts_ = 0;
    uint64_t hardFailedAttempt_ = 0;     // number of the last attempt that failed other than busy
    uint64_t failingSince_ = 0;          // first frame of the failing run of attempts
    std::string reason_;                 // why the last attempt failed
    Clock::duration backoff_{};
    Clock::time_point retryAt_{};
    WriterNews news_;
    std::atomic<bool> hasNews_{false};
    std::atomic<uint64_t> durable_{0};
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace engine::prefs_detail
