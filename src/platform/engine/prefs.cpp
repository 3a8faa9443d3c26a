/*
 * Answers preference reads from an in-memory map and passes writes on to a background writer in
 * per-frame batches. Opening a store resolves the path, classifies what lies there, and ends with
 * a writer on a WAL database, a map loaded read-only, or a map with no file behind it. A set or
 * delete changes the map first, then goes through `record`, which queues it for the writer or
 * notes it as unsaved. `commitFrame` closes the queue into a batch and delivers the writer's news;
 * `waitDurable` does the same and then blocks until the writer is idle or time runs out.
 */
#include "platform/engine/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "platform/engine/prefs_cache.h"
#include "platform/engine/prefs_file.h"
#include "platform/engine/prefs_writer.h"

namespace engine {

using namespace prefs_detail;

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxBytes = 1'000'000'000;  // SQLite's own limit on one text

std::string ignoredLine(size_t ignored, const std::string& path) {
    return "prefs: ignored " + std::to_string(ignored) + " entries of " + inQuotes(path) +
           " that hold neither a 32-bit integer nor a text";
}

// A range of one frame reads in the singular: 7, 7 gives "frame 7", while 7, 9 gives "frames 7 to
// 9".
std::string framesText(uint64_t first, uint64_t last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

// Empty when everything was saved. Otherwise one key first lost in frame 7 reads "changes to 1 key
// from frame 7 on", followed by the reason; the in-memory form leaves out the path, because
// nothing was being written there.
std::string PrefSaveResult::message() const {
    if (saved) return {};
    std::string what = "changes to " + std::to_string(unsavedKeys) + (unsavedKeys == 1 ? " key" : " keys") +
                       " from frame " + std::to_string(firstFrame) + " on";
    if (inMemoryOnly) return what + " were kept in memory only: " + reason;
    return what + " are not in " + inQuotes(path) + " (" + reason + ")";
}

// ---- The store ------------------------------------------------------------

struct PrefStore::Impl {
    std::string path;     // the file written to; "" while in memory
    std::string problem;  // why the path given is not written to
    PrefSource source = PrefSource::Memory;
    LogFn log;
    std::function<void(const PrefChange&)> observer;
    std::function<void(const PrefLoss&)> lossObserver;
    FlatMap cache;

    // Writes of the open frame, handed to the writer at its end.
    std::vector<PrefChange> pending;
    // Number given to writes as they are recorded. `commitFrame` may replace it in the queued
    // ones, and moves it to one past the frame just closed.
    uint64_t openFrame = 1;
    // Set only once a store has been opened for writing, so a non-null writer is the test for
    // whether changes go to disk.
    std::unique_ptr<PrefWriter> writer;
    bool lastWaitFailed = false;  // and nothing written since: the loss has been told

    // Keys written while the store keeps them in memory although a file was named.
    std::unordered_set<std::string> unsavedKeys;
    // Meaningful only while `unsavedKeys` is not empty. Keys are not taken out of that set again,
    // so this stays the first frame for the rest of the run.
    uint64_t firstUnsavedFrame = 0;

    // Ends the writer while all other members still exist; left to member destruction, those
    // declared after it would already be gone.
    ~Impl() { writer.reset(); }

    void say(const std::string& line) const {
        if (log) log(line);
    }

    // Memory and Absent are left out: no file was being kept from its changes, so writes there do
    // not count as unsaved.
    bool keepsInMemoryOnly() const { return source == PrefSource::ReadOnly || source == PrefSource::Unusable; }

    // The path cannot be used at all; `why` names it and the cause.
    void unusable(const std::string& why) {
        // A load that failed midway may have left some rows behind; the store must not show part
        // of a file.
        cache.clear();
        path.clear();
        source = PrefSource::Unusable;
        problem = why;
    }

    void attach(const std::string& given, PrefAccess access);
    void attachForPlay(const std::string& target, const Look& found);
    void openWritable(const std::string& target);
    bool loadReadOnly(const std::string& target);
    void record(PrefChange change);
    void deliverNews();
    void reportLoss(PrefLoss loss);
};

// Foreign and unreadable files end the same way for either access. The rest depends on it: Play
// may create, move aside and write, while other access only looks and leaves the disk as it found
// it.
void PrefStore::Impl::attach(const std::string& given, PrefAccess access) {
    std::string target, err;
    if (!followLinks(given, target, err)) {
        unusable("cannot follow the link " + inQuotes(given) + " (" + err + ")");
        return;
    }
    const Look found = look(target);
    // A path reached through a link is reported under both names, so the message also tells which
    // file was really examined.
    const std::string named = target == given ? inQuotes(given) : inQuotes(given) + " (" + inQuotes(target) + ")";
    switch (found.found) {
    case Found::Foreign:
        unusable(named + " is " + found.detail + ", not a preference store; left it as it is");
        return;
    case Found::Unreadable:
        unusable("cannot read " + named + " (" + found.detail + ")");
        return;
    default: break;
    }
    if (access == PrefAccess::Play) {
        attachForPlay(target, found);
        return;
    }
    switch (found.found) {
    case Found::Missing:
    case Found::Empty:
        source = PrefSource::Absent;
        problem = "no store at " + named + " yet";
        return;
    case Found::Damaged:
        unusable(named + " is a damaged preference store (" + found.detail + "); the game will move it aside");
        return;
    default:
        // On failure the load has already set the source and the problem through `unusable`, so
        // there is nothing left to fill in.
        if (!loadReadOnly(target)) return;
        source = PrefSource::ReadOnly;
        problem.clear();  // read as asked
    }
}

// Brings `target` to the point where a store exists, then opens it. An existing store goes
// straight to opening; a missing, empty or damaged one first gets a fresh store, after leftovers
// worth keeping have been moved away. Any failure on the way ends in `unusable` and opens nothing.
void PrefStore::Impl::attachForPlay(const std::string& target, const Look& found) {
    std::string err;
    std::vector<std::string> moved;
    // Reads `moved` when called, so it is of use only after `moveAside` has filled in the new
    // names.
    auto movedText = [&] {
        std::string s;
        for (const auto& m : moved) s += (s.empty() ? "" : ", ") + inQuotes(m);
        return s;
    };
    switch (found.found) {
    case Found::Missing: {
        fs::path dir = fs::path(target).parent_path();
        std::error_code ec;
        // A bare file name has an empty parent and needs no directory. An existing directory is no
        // error, and `ec` stays clear in both cases.
        if (!dir.empty()) fs::create_directories(dir, ec);
        if (ec) {
            unusable("cannot create the directory " + inQuotes(dir.string()) + " (" + ec.message() + ")");
            return;
        }
        // A log without its store still holds somebody's writes: keep it, but
        // never let it be replayed into a new store.
        if (journalHoldsData(target)) {
            if (!moveAside(target, false, moved, err)) {
                unusable("the journal files of the missing store " + inQuotes(target) + " " + err);
                return;
            }
            say("prefs: " + inQuotes(target) + " is missing but its journal holds writes; moved it to " +
                movedText() + " and started a fresh store");
        }
        break;
    }
    case Found::Damaged:
        // Must come before `createFresh`: if the damaged file cannot be moved, the function
        // returns and no new store is put in its place.
        if (!moveAside(target, true, moved, err)) {
            unusable(inQuotes(target) + " is a damaged preference store (" + found.detail + ") and " + err);
            return;
        }
        say("prefs: " + inQuotes(target) + " is a damaged preference store (" + found.detail + "); moved it to " +
            movedText() + " and started a fresh store");
        break;
    default: break;
    }
    // An empty file also comes through here: it holds nothing to keep, so it is filled in without
    // being moved.
    if (found.found != Found::Store && !createFresh(target, err)) {
        unusable("cannot create a store at " + inQuotes(target) + " (" + err + ")");
        return;
    }
    openWritable(target);
}

// Ends in one of three states: File with a writer, ReadOnly with the rows loaded and `problem`
// saying why, or Unusable when even reading fails.
void PrefStore::Impl::openWritable(const std::string& target) {
    std::string err;
    // A file we may not write is read as it is: SQLite would otherwise leave
    // its journal files behind, as read-only as the store.
    if (!canWrite(target, err)) {
        if (loadReadOnly(target)) problem = "cannot write to " + inQuotes(target) + " (" + err + ")";
        return;
    }
    // Taken before SQLite opens the file, because opening in WAL mode can create journal files.
    // The failure path compares against this and removes just the ones that were added.
    const Sidecars before = Sidecars::at(target);
    Db db;
    size_t ignored = 0;
    std::vector<std::string> mode;
    // A small log that is checkpointed often is soon written over in place
    // instead of growing: syncing a file that does not grow costs half as much.
    bool ok = openDb(db, target, SQLITE_OPEN_READWRITE, err) == SQLITE_OK &&
              loadRows(db.h, cache, ignored, err) &&
              queryColumn(db.h, "PRAGMA journal_mode=WAL", mode, err) == SQLITE_OK &&
              exec(db.h, "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=256", err) == SQLITE_OK;
    // SQLite may fall back to a read-only connection although read-write was asked for, and
    // reports success; without this check the first sign would be a failed write.
    if (ok && sqlite3_db_readonly(db.h, "main") == 1) {
        ok = false;
        err = "the file is read-only";
    } else if (ok && (mode.empty() || mode.front() != "wal")) {
        ok = false;
        err = "the file system does not support a write-ahead log";
    }
    if (!ok) {
        // No room for the shared-memory index, a directory we may not write
        // to, ...: read the file alone, and undo what the attempt created.
        db.close();
        // The connection is closed first, so that no journal file is removed while it is still in
        // use.
        Sidecars::removeAdded(target, before);
        // The rows may have loaded before a later step failed; `loadReadOnly` has to start from an
        // empty map.
        cache.clear();
        // `problem` is set only when the load worked. Otherwise `unusable` has already stored the
        // cause of the read failure, which must not be overwritten.
        if (loadReadOnly(target)) problem = "cannot write to " + inQuotes(target) + " (" + err + ")";
        return;
    }
    if (ignored > 0) say(ignoredLine(ignored, target));
    path = target;
    source = PrefSource::File;
    // The exchange leaves `db` without a handle, so the connection belongs to the writer alone
    // when `db` goes out of scope.
    writer = std::make_unique<PrefWriter>(std::exchange(db.h, nullptr));
}

// The player's progress is shown even when this run's changes cannot be kept.
bool PrefStore::Impl::loadReadOnly(const std::string& target) {
    // Fills the map through a `Reader` and keeps no connection for later writes. Returns false
    // after marking the store unusable.
    Reader reader(target);
    std::string err;
    size_t ignored = 0;
    if (reader.open(err) != SQLITE_OK || !loadRows(reader.db(), cache, ignored, err)) {
        unusable("cannot read " + inQuotes(target) + " (" + err + ")");
        return false;
    }
    if (ignored > 0) say(ignoredLine(ignored, target));
    source = PrefSource::ReadOnly;
    return true;
}

// Runs after the map has been changed, so an observer that reads the key back sees the new value.
// With a writer the change is queued; when a named file cannot be written it is marked unsaved and
// its key remembered; otherwise it just goes to the observer.
void PrefStore::Impl::record(PrefChange change) {
    change.frame = openFrame;
    // A new write makes an earlier failed wait out of date, so the destructor will wait again.
    lastWaitFailed = false;
    if (writer) {
        // Key and text are measured separately: a text of 1,000,000,000 bytes passes, one byte
        // more does not. An entry that is too long never enters the queue, so it cannot fail the
        // batch around it.
        if (change.key.size() > kMaxBytes || change.stringValue.size() > kMaxBytes) {
            say("prefs: could not store an entry of " + std::to_string(change.key.size() + change.stringValue.size()) +
                " bytes (too long); the change holds for this run only");
            change.unsaved = true;
        } else {
            pending.push_back(std::move(change));
            // An observer that writes makes `pending` grow, which may reallocate it and would
            // leave a reference to its last element dangling.
            if (observer) observer(PrefChange(pending.back()));  // a copy: the observer may write too
            return;
        }
    } else if (keepsInMemoryOnly()) {
        change.unsaved = true;
        // Has to precede the insert, since the empty set is what marks the first unsaved write.
        if (unsavedKeys.empty()) firstUnsavedFrame = change.frame;
        unsavedKeys.insert(change.key);
    }
    if (observer) observer(change);
}

// A loss without changes is dropped: `waitDurable` can time out when nothing remains that has not
// been reported before.
void PrefStore::Impl::reportLoss(PrefLoss loss) {
    if (lossObserver && !loss.changes.empty()) lossObserver(loss);
}

// Called from `commitFrame` and `waitDurable`, so observers hear of losses on the thread that
// calls those, not from within the writer.
void PrefStore::Impl::deliverNews() {
    if (!writer || !writer->hasNews()) return;
    WriterNews news = writer->takeNews();
    for (PrefLoss& loss : news.losses) {
        say("prefs: could not save " + framesText(loss.firstFrame, loss.lastFrame) + " to " + inQuotes(path) + " (" +
            loss.reason + "); the writes wait in memory and will be tried again");
        // Moves the loss away, so the log line that reads its frames and reason has to come first.
        reportLoss(std::move(loss));
    }
    for (const auto& [first, last] : news.recovered)
        say("prefs: " + framesText(first, last) + " saved to " + inQuotes(path) + " after all");
}

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    Impl& s = *impl_;
    // After a failed wait with no write since, the caller already knows what is missing; waiting
    // again would only delay the exit.
    if (!s.writer || s.lastWaitFailed) return;
    // Only the log hears of what happens now: whatever observes the store may be gone.
    s.observer = nullptr;
    s.lossObserver = nullptr;
    // Also submits the writes of a frame that was never committed.
    PrefSaveResult r = waitDurable(kQuitWait);
    if (!r.saved) s.say("prefs: " + r.message() + "; they are lost");
}

// Returns a store in every case, never null; what went wrong is found in `problem()` and
// `source()`. The ":memory:" path leaves before anything touches the disk and without a warning.
std::unique_ptr<PrefStore> PrefStore::open(const std::string& path, LogFn log, PrefAccess access) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    Impl& s = *store->impl_;
    s.log = std::move(log);
    if (path == ":memory:") return store;
    if (path.empty()) {
        s.unusable("no store path given");
    } else {
        s.attach(path, access);
    }
    // Only a game run is told that its progress will not be kept; other access leaves it to the
    // caller to read `problem()`.
    if (access == PrefAccess::Play && !s.problem.empty()) {
        s.say("prefs: " + s.problem + (s.source == PrefSource::ReadOnly
                                            ? "; loaded it as it is, and this run's changes are kept in memory only"
                                            : "; this run keeps its progress in memory only"));
    }
    return store;
}

std::string PrefStore::defaultPath() {
    // Relative XDG paths are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/carsim/prefs.sqlite3";
    std::string home;
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // With no home at all, the store is a bare name in the working directory.
    if (home.empty()) return "carsim-prefs.sqlite3";
    return home + "/.local/share/carsim/prefs.sqlite3";
}

// A missing key and a key that holds a text both read as 0; `HasKey` tells a stored 0 from a
// missing key.
int32_t PrefStore::GetInt(std::string_view key) const {
    const Value* v = impl_->cache.find(key);
    return v && !v->isString ? v->i : 0;
}

std::string PrefStore::GetString(std::string_view key) const {
    const Value* v = impl_->cache.find(key);
    return v && v->isString ? v->s : std::string();
}

bool PrefStore::HasKey(std::string_view key) const { return impl_->cache.find(key) != nullptr; }

// Replaces the value whatever its type was, so the key of a former text reads as an integer from
// here on.
void PrefStore::SetInt(std::string_view key, int32_t v) {
    Impl& s = *impl_;
    Value& slot = s.cache.upsert(key);
    slot.isString = false;
    slot.i = v;
    slot.s.clear();
    // A plain memory store with no observer skips this, and so builds no change record that nobody
    // would read.
    if (s.writer || s.observer || s.keepsInMemoryOnly()) s.record(PrefChange{PrefChange::SetInt, std::string(key), v, {}});
}

void PrefStore::SetString(std::string_view key, std::string_view v) {
    Impl& s = *impl_;
    Value& slot = s.cache.upsert(key);
    slot.isString = true;
    slot.i = 0;
    slot.s.assign(v.data(), v.size());
    if (s.writer || s.observer || s.keepsInMemoryOnly())
        s.record(PrefChange{PrefChange::SetString, std::string(key), 0, std::string(v)});
}

// Deleting a key that does not exist is still recorded and shown to the observer.
void PrefStore::DeleteKey(std::string_view key) {
    Impl& s = *impl_;
    s.cache.erase(key);
    if (s.writer || s.observer || s.keepsInMemoryOnly()) s.record(PrefChange{PrefChange::Delete, std::string(key), 0, {}});
}

// Ends the open frame under the caller's number: `commitFrame(7)` submits the queued writes as
// frame 7, and later writes are recorded as frame 8. A frame without writes submits nothing but
// still delivers news.
void PrefStore::commitFrame(uint64_t frame) {
    Impl& s = *impl_;
    if (s.writer && !s.pending.empty()) {
        // The changes were stamped with the expected number; the caller's may differ, and the
        // batch and its changes must agree.
        for (PrefChange& c : s.pending) c.frame = frame;
        s.writer->submit(PrefBatch{frame, frame, std::exchange(s.pending, {})});
    }
    s.openFrame = frame + 1;
    s.deliverNews();
}

// Blocks for at most about `timeout` when there is a writer, and returns at once otherwise.
// Without a writer, the result is a failure only if unsaved keys were noted.
PrefSaveResult PrefStore::waitDurable(std::chrono::milliseconds timeout) {
    Impl& s = *impl_;
    // Writes of the open frame count too. With `openFrame` at 8 they go out as frame 8 and
    // `openFrame` becomes 9, which is why the loss below ends at `openFrame - 1`.
    if (!s.pending.empty()) commitFrame(s.openFrame);
    PrefSaveResult r;
    if (s.writer) {
        WriterBacklog left;
        bool idle = s.writer->waitIdle(PrefWriter::Clock::now() + timeout, left);
        // Losses the writer found during the wait are told before the remainder reported below.
        s.deliverNews();
        s.lastWaitFailed = !idle;
        if (idle) return r;
        r.saved = false;
        r.unsavedKeys = left.keys;
        r.firstFrame = left.firstFrame;
        r.path = s.path;
        r.reason = left.reason;
        // Hands over just the changes no earlier loss has covered, whereas `r` describes the whole
        // backlog.
        s.reportLoss(PrefLoss{left.firstFrame, s.openFrame - 1, std::move(left.unreported), left.reason});
    } else if (!s.unsavedKeys.empty()) {
        r.saved = false;
        r.unsavedKeys = s.unsavedKeys.size();
        r.firstFrame = s.firstUnsavedFrame;
        r.inMemoryOnly = true;
        r.reason = s.problem;
    }
    return r;
}

// 0 also when there is no writer.
uint64_t PrefStore::durableFrame() const { return impl_->writer ? impl_->writer->durableFrame() : 0; }

void PrefStore::setObserver(std::function<void(const PrefChange&)> observer) {
    impl_->observer = std::move(observer);
}

void PrefStore::setLossObserver(std::function<void(const PrefLoss&)> observer) {
    impl_->lossObserver = std::move(observer);
}

// Sorted by key, so the result does not depend on the map's own order.
std::vector<PrefEntry> PrefStore::dump() const {
    std::vector<PrefEntry> out;
    out.reserve(impl_->cache.size());
    impl_->cache.forEach([&](const std::string& k, const Value& v) {
        out.push_back(PrefEntry{k, v.isString, v.isString ? 0 : v.i, v.isString ? v.s : std::string()});
    });
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

// Empty unless the store is being written to, even when a file was loaded read-only.
const std::string& PrefStore::filePath() const { return impl_->path; }
PrefSource PrefStore::source() const { return impl_->source; }
const std::string& PrefStore::problem() const { return impl_->problem; }

}  // namespace engine
