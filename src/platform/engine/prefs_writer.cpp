#include "platform/engine/prefs_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "platform/engine/prefs_file.h"

namespace engine::prefs_detail {

namespace {

// Another program holding the lock lets go soon; a failing disk is asked less often.
constexpr auto kFirstBusyRetry = std::chrono::milliseconds(2);
constexpr auto kMaxBusyRetry = std::chrono::milliseconds(100);
constexpr auto kFirstFailedRetry = std::chrono::milliseconds(20);
constexpr auto kMaxFailedRetry = std::chrono::milliseconds(1000);
// How long a wait that gives up still lets a commit under way finish.
constexpr auto kInFlightGrace = std::chrono::milliseconds(1000);

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// sqlite3_bind_text treats a null pointer as SQL NULL, and an empty
// string_view may well have one.
const char* textPtr(std::string_view s) { return s.data() ? s.data() : ""; }

// Keeps the last write of each key, in the order of those last writes.
void keepLastOfEachKey(std::vector<PrefChange>& writes) {
    std::unordered_set<std::string_view> seen;
    std::vector<bool> keep(writes.size());
    for (size_t i = writes.size(); i-- > 0;) keep[i] = seen.insert(writes[i].key).second;
    size_t out = 0;
    for (size_t i = 0; i < writes.size(); ++i)
        if (keep[i]) {
            if (out != i) writes[out] = std::move(writes[i]);
            ++out;
        }
    writes.resize(out);
}

// Runs a prepared statement without parameters once.
int stepOnce(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

PrefWriter::PrefWriter(sqlite3* db) : db_(db) {
    // Waits happen here, with back-off, so that a stop is never held up by SQLite's own sleeping.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
    sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr);
    thread_ = std::thread([this] { run(); });
}

PrefWriter::~PrefWriter() {
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (sqlite3_stmt* st : {begin_, commit_, put_, del_}) sqlite3_finalize(st);
    // Closing the last connection checkpoints the log into the file.
    sqlite3_close_v2(db_);
}

void PrefWriter::submit(PrefBatch batch) {
    bool wake;
    {
        std::lock_guard lk(mu_);
        // An attempt in progress, or a back-off, picks the batch up by itself.
        wake = queue_.empty() && !inFlight_;
        queue_.push_back(std::move(batch));
    }
    if (wake) wake_.notify_one();
}

PrefBatch PrefWriter::takeQueue() {
    PrefBatch all = std::move(queue_.front());
    queue_.pop_front();
    for (PrefBatch& b : queue_) {
        all.lastFrame = b.lastFrame;
        all.writes.insert(all.writes.end(), std::make_move_iterator(b.writes.begin()),
                          std::make_move_iterator(b.writes.end()));
    }
    queue_.clear();
    keepLastOfEachKey(all.writes);
    return all;
}

void PrefWriter::run() {
    std::unique_lock lk(mu_);
    for (;;) {
        if (stop_) return;
        if (queue_.empty()) {
            wake_.wait(lk);
            continue;
        }
        if (!retryNow_ && Clock::now() < retryAt_) {
            wake_.wait_until(lk, retryAt_);
            continue;
        }
        retryNow_ = false;
        PrefBatch work = takeQueue();
        const uint64_t attempt = ++attempts_;
        inFlight_ = true;
        inFlightWrites_ = work.writes.size();
        inFlightFirst_ = work.firstFrame;
        lk.unlock();

        std::string err;
        int rc = commit(work, err);

        lk.lock();
        inFlight_ = false;
        if (rc == SQLITE_OK) {
            durable_.store(work.lastFrame, std::memory_order_release);
            if (failing_) {
                news_.recovered.emplace_back(failingSince_, work.lastFrame);
                hasNews_.store(true, std::memory_order_release);
            }
            failing_ = false;
            reason_.clear();
            backoff_ = {};
        } else {
            const bool busy = isBusy(rc);
            reason_ = busy ? "another program holds the store's lock" : err;
            if (!busy) {
                PrefLoss loss{work.firstFrame, work.lastFrame, {}, reason_};
                for (PrefChange& w : work.writes)
                    if (!w.unsaved) {
                        w.unsaved = true;
                        loss.changes.push_back(w);
                    }
                if (!loss.changes.empty()) {
                    news_.losses.push_back(std::move(loss));
                    hasNews_.store(true, std::memory_order_release);
                }
                if (!failing_) failingSince_ = work.firstFrame;
                failing_ = true;
                hardFailedAttempt_ = attempt;
            }
            const auto first = busy ? Clock::duration(kFirstBusyRetry) : Clock::duration(kFirstFailedRetry);
            const auto most = busy ? Clock::duration(kMaxBusyRetry) : Clock::duration(kMaxFailedRetry);
            backoff_ = backoff_ == Clock::duration{} ? first : std::min(backoff_ * 2, most);
            retryAt_ = Clock::now() + backoff_;
            queue_.push_front(std::move(work));
        }
        idle_.notify_all();
    }
}

int PrefWriter::commit(const PrefBatch& batch, std::string& err) {
    int rc = stepOnce(begin_);
    for (size_t i = 0; rc == SQLITE_OK && i < batch.writes.size(); ++i) {
        const PrefChange& w = batch.writes[i];
        sqlite3_stmt* st = w.op == PrefChange::Delete ? del_ : put_;
        sqlite3_bind_text(st, 1, textPtr(w.key), static_cast<int>(w.key.size()), SQLITE_STATIC);
        if (w.op == PrefChange::SetInt) sqlite3_bind_int(st, 2, w.intValue);
        else if (w.op == PrefChange::SetString)
            sqlite3_bind_text(st, 2, textPtr(w.stringValue), static_cast<int>(w.stringValue.size()), SQLITE_STATIC);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);  // the bound buffers belong to the batch
    }
    // With synchronous=FULL the commit returns once the log is synced.
    if (rc == SQLITE_OK) rc = stepOnce(commit_);
    if (rc != SQLITE_OK) {
        err = errorOf(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

bool PrefWriter::waitIdle(Clock::time_point deadline, WriterBacklog& left) {
    std::unique_lock lk(mu_);
    const uint64_t from = attempts_;
    retryNow_ = true;
    wake_.notify_one();
    auto settled = [&] { return (queue_.empty() && !inFlight_) || hardFailedAttempt_ > from; };
    idle_.wait_until(lk, deadline, settled);
    // An attempt under way ends soon (a busy file answers at once): its
    // outcome tells what is left, and its writes can be named.
    idle_.wait_for(lk, kInFlightGrace, [&] { return !inFlight_; });
    if (queue_.empty() && !inFlight_) return true;

    left = {};
    left.reason = reason_.empty() ? "the disk did not finish writing in time" : reason_;
    if (inFlight_) {
        left.keys += inFlightWrites_;
        left.firstFrame = inFlightFirst_;
    }
    std::unordered_set<std::string_view> keys;
    for (PrefBatch& b : queue_) {
        if (left.firstFrame == 0 || b.firstFrame < left.firstFrame) left.firstFrame = b.firstFrame;
        for (PrefChange& w : b.writes) {
            keys.insert(w.key);
            if (!w.unsaved) {
                w.unsaved = true;
                left.unreported.push_back(w);
            }
        }
    }
    left.keys += keys.size();
    return false;
}

WriterNews PrefWriter::takeNews() {
    std::lock_guard lk(mu_);
    hasNews_.store(false, std::memory_order_relaxed);
    return std::exchange(news_, {});
}

}  // namespace engine::prefs_detail
