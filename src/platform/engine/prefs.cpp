#include "platform/engine/prefs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Marks a database file as ours ("CSPF"), so that some other program's SQLite
// file at our path is recognised as foreign instead of being written into.
constexpr int32_t kApplicationId = 0x43535046;
constexpr int kFormatVersion = 1;

// No declared type on `value`: SQLite then keeps integers as integers and text
// as text, and the column's storage class is the key's kind.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";

// Opening may have to wait for another process's checkpoint; a write that is
// still blocked after a fifth of a second is logged rather than stalling play.
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr int kWriteBusyTimeoutMs = 200;

// Files SQLite keeps beside a database. They travel with it when it is moved aside.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// ---- The read cache -------------------------------------------------------

struct Value {
    bool isString = false;
    int32_t i = 0;
    std::string s;
};

// Open addressing with linear probing and backward-shift deletion: one probe
// sequence in one array, looked up by string_view without building a string.
class FlatMap {
public:
    FlatMap() : slots_(kInitialCapacity) {}

    const Value* find(std::string_view key) const {
        size_t h = hashOf(key);
        for (size_t i = h & mask(); slots_[i].used; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.hash == h && s.key == key) return &s.value;
        }
        return nullptr;
    }

    Value& upsert(std::string_view key) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t h = hashOf(key);
        size_t i = h & mask();
        for (; slots_[i].used; i = (i + 1) & mask()) {
            if (slots_[i].hash == h && slots_[i].key == key) return slots_[i].value;
        }
        Slot& s = slots_[i];
        s.used = true;
        s.hash = h;
        s.key.assign(key.data(), key.size());
        s.value = Value{};
        ++size_;
        return s.value;
    }

    void erase(std::string_view key) {
        size_t h = hashOf(key);
        size_t i = h & mask();
        for (;; i = (i + 1) & mask()) {
            if (!slots_[i].used) return;
            if (slots_[i].hash == h && slots_[i].key == key) break;
        }
        // Pull later entries of the probe run back so no lookup stops early at the hole.
        for (size_t j = (i + 1) & mask(); slots_[j].used; j = (j + 1) & mask()) {
            size_t home = slots_[j].hash & mask();
            bool staysPut = (i < j) ? (home > i && home <= j) : (home > i || home <= j);
            if (staysPut) continue;
            slots_[i] = std::move(slots_[j]);
            i = j;
        }
        slots_[i] = Slot{};
        --size_;
    }

    void clear() {
        slots_.assign(kInitialCapacity, Slot{});
        size_ = 0;
    }

    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.used) f(s.key, s.value);
    }

    size_t size() const { return size_; }

private:
    static constexpr size_t kInitialCapacity = 64;  // a power of two

    struct Slot {
        std::string key;
        size_t hash = 0;
        Value value;
        bool used = false;
    };

    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    size_t mask() const { return slots_.size() - 1; }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot& s : old) {
            if (!s.used) continue;
            size_t i = s.hash & mask();
            while (slots_[i].used) i = (i + 1) & mask();
            slots_[i] = std::move(s);
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

// ---- SQLite helpers -------------------------------------------------------

// sqlite3_bind_text treats a null pointer as SQL NULL, and an empty
// string_view may well have one.
const char* textPtr(std::string_view s) { return s.data() ? s.data() : ""; }

struct Db {
    sqlite3* h = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() { close(); }
    int close() {
        int rc = h ? sqlite3_close_v2(h) : SQLITE_OK;
        h = nullptr;
        return rc;
    }
    std::string error() const { return h ? sqlite3_errmsg(h) : "out of memory"; }
};

// Opens `path`; on failure the message is left in `err` and the handle closed.
int openDb(Db& db, const std::string& path, int flags, std::string& err) {
    int rc = sqlite3_open_v2(path.c_str(), &db.h, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        err = db.error();
        db.close();
        return rc;
    }
    sqlite3_extended_result_codes(db.h, 1);
    sqlite3_busy_timeout(db.h, kOpenBusyTimeoutMs);
    return rc;
}

int exec(sqlite3* db, const char* sql, std::string& err) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) err = sqlite3_errmsg(db);
    return rc;
}

// Runs a statement with no parameters and collects the first column of every row as text.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& out, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return rc;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.emplace_back(t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "");
    }
    if (rc != SQLITE_DONE) err = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryInt(sqlite3* db, const char* sql, int64_t& out, std::string& err) {
    std::vector<std::string> rows;
    int rc = queryColumn(db, sql, rows, err);
    if (rc != SQLITE_OK) return rc;
    out = rows.empty() ? 0 : std::strtoll(rows.front().c_str(), nullptr, 10);
    return SQLITE_OK;
}

// ---- Files ----------------------------------------------------------------

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A rename or a new file is only durable once its directory entry is.
void syncDirOf(const std::string& path) {
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// "<path>.corrupt-<UTC stamp>", free together with its sidecar names: a second
// bad file within the same second must not land on the first one.
std::string asideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + utcStamp();
    std::string aside = base;
    for (int n = 2;; ++n) {
        bool taken = exists(aside);
        for (const char* sc : kSidecars) taken = taken || exists(aside + sc);
        if (!taken) return aside;
        aside = base + "-" + std::to_string(n);
    }
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

enum class Verdict {
    Valid,        // our store, intact
    Blank,        // an SQLite file with nothing in it: nothing of the player's to keep
    Invalid,      // not a store of ours: move it aside
    Unavailable,  // cannot be read now (locked, I/O error, permissions): leave it alone
};

Verdict fromSqlite(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // our queries are fixed, so an error comes from the file's contents
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return Verdict::Invalid;
    default:
        return Verdict::Unavailable;
    }
}

// The checks that need no SQLite: what is at the path, and its first bytes.
Verdict inspectFile(const std::string& path, std::string& reason) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec) {
        reason = ec.message();
        return Verdict::Unavailable;
    }
    if (!fs::is_regular_file(st)) {
        reason = "not a regular file";
        return Verdict::Invalid;
    }
    // Checked by hand first, so that SQLite never rebuilds the -shm of a file
    // that is not a database at all. An empty file is a database with no pages.
    if (fs::file_size(path, ec) > 0) {
        char header[16] = {};
        std::ifstream in(path, std::ios::binary);
        in.read(header, sizeof header);
        if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) {
            reason = in ? "not an SQLite database" : "too short for an SQLite database";
            return Verdict::Invalid;
        }
    }
    return Verdict::Valid;
}

Verdict inspectDb(sqlite3* db, std::string& reason) {
    int rc;
    int64_t objects = 0, appId = 0, version = 0;
    // The first query reads the header: that is where a file of garbage fails.
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects, reason)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA application_id", appId, reason)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version, reason)) != SQLITE_OK)
        return fromSqlite(rc);
    if (objects == 0 && (appId == 0 || appId == kApplicationId)) return Verdict::Blank;
    if (appId != kApplicationId) {
        reason = "not a carsim preference store";
        return Verdict::Invalid;
    }
    if (version != kFormatVersion) {
        reason = "store format " + std::to_string(version) + ", expected " + std::to_string(kFormatVersion);
        return Verdict::Invalid;
    }

    std::vector<std::string> check;
    if ((rc = queryColumn(db, "PRAGMA quick_check", check, reason)) != SQLITE_OK) return fromSqlite(rc);
    if (check.size() != 1 || check.front() != "ok") {
        reason = "damaged: " + (check.empty() ? std::string("integrity check gave nothing") : check.front());
        return Verdict::Invalid;
    }

    std::vector<std::string> columns;
    if ((rc = queryColumn(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns, reason)) !=
        SQLITE_OK)
        return fromSqlite(rc);
    if (columns != std::vector<std::string>{"key", "value"}) {
        reason = "unexpected table layout";
        return Verdict::Invalid;
    }
    return Verdict::Valid;
}

// Looks at an existing file through a read-only connection, so that nothing is
// written into a file that may turn out to be set aside (closing a writable
// connection would checkpoint its WAL into it).
Verdict inspect(const std::string& path, std::string& reason) {
    if (Verdict v = inspectFile(path, reason); v != Verdict::Valid) return v;
    Db db;
    int rc = openDb(db, path, SQLITE_OPEN_READONLY, reason);
    if (rc != SQLITE_OK) return fromSqlite(rc);
    return inspectDb(db.h, reason);
}

// "file:" URI of a path, for opening with URI parameters.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Reads every entry into the cache. False with `err` set when the table cannot be read.
bool loadRows(sqlite3* db, FlatMap& cache, size_t& ignored, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string_view key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)),
                                 static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(st, 1);
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                    ++ignored;
                    break;
                }
                Value& slot = cache.upsert(key);
                slot.i = static_cast<int32_t>(v);
                break;
            }
            case SQLITE_TEXT: {
                Value& slot = cache.upsert(key);
                slot.isString = true;
                slot.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                              static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                break;
            }
            default: ++ignored;
            }
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        cache.clear();
    }
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

std::string ignoredLine(size_t ignored, const std::string& path) {
    return "prefs: ignored " + std::to_string(ignored) + " entries of \"" + path +
           "\" that hold neither a 32-bit integer nor a text";
}

}  // namespace

// ---- The store ------------------------------------------------------------

struct PrefStore::Impl {
    std::string path;  // "" while in memory only
    LogFn log;
    std::function<void(const PrefChange&)> observer;
    FlatMap cache;
    Db db;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;

    ~Impl() { detach(); }

    void say(const std::string& line) const {
        if (log) log(line);
    }

    void detach() {
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        put = del = nullptr;
        db.close();
    }

    void toMemory(const std::string& line) {
        detach();
        path.clear();
        say(line + "; this run keeps its progress in memory only");
    }

    void attach(const std::string& target);
    bool moveAside(const std::string& target, const std::string& reason);
    bool moveOrphanSidecars(const std::string& target);
    bool createFresh(const std::string& target);
    bool connect(const std::string& target);
    void load();
    void loadReadOnly(const std::string& target, const std::string& reason);
    void persist(sqlite3_stmt* st, std::string_view key, const Value* v);
};

void PrefStore::Impl::attach(const std::string& target) {
    std::error_code ec;
    auto st = fs::symlink_status(target, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        toMemory("prefs: cannot reach " + inQuotes(target) + " (" + ec.message() + ")");
        return;
    }

    if (fs::exists(st)) {
        bool hadSidecar[std::size(kSidecars)];
        for (size_t i = 0; i < std::size(kSidecars); ++i) hadSidecar[i] = exists(target + kSidecars[i]);
        std::string reason;
        switch (inspect(target, reason)) {
        case Verdict::Valid: break;
        case Verdict::Blank:
            // Its sidecars were part of what was inspected, so they hold nothing either.
            for (const char* sc : kSidecars) fs::remove(target + sc, ec);
            if (!createFresh(target)) return;
            break;
        case Verdict::Invalid:
            // The look inside may have created an empty WAL and an index; only
            // what was there before belongs to the file being set aside.
            for (size_t i = 0; i < std::size(kSidecars); ++i)
                if (!hadSidecar[i]) fs::remove(target + kSidecars[i], ec);
            if (!moveAside(target, reason) || !createFresh(target)) return;
            break;
        case Verdict::Unavailable:
            loadReadOnly(target, reason);
            return;
        }
    } else {
        fs::path dir = fs::path(target).parent_path();
        if (!dir.empty()) {
            fs::create_directories(dir, ec);
            if (ec) {
                toMemory("prefs: cannot create the directory " + inQuotes(dir.string()) + " (" + ec.message() + ")");
                return;
            }
        }
        if (!moveOrphanSidecars(target) || !createFresh(target)) return;
    }
    if (connect(target)) load();
}

bool PrefStore::Impl::moveAside(const std::string& target, const std::string& reason) {
    const std::string aside = asideName(target);
    std::error_code ec;
    // Sidecars first: a stale WAL left at the path would be replayed into the fresh store.
    for (const char* sc : kSidecars) {
        if (!exists(target + sc)) continue;
        fs::rename(target + sc, aside + sc, ec);
        if (ec) break;
    }
    if (!ec) fs::rename(target, aside, ec);
    if (ec) {
        toMemory("prefs: " + inQuotes(target) + " is not a valid preference store (" + reason +
                 ") and could not be moved aside to " + inQuotes(aside) + " (" + ec.message() + ")");
        return false;
    }
    syncDirOf(target);
    say("prefs: " + inQuotes(target) + " is not a valid preference store (" + reason + "); moved it to " +
        inQuotes(aside) + " and started a fresh store");
    return true;
}

// A WAL without its database still is somebody's data: keep it, but never let
// it be replayed into a new store.
bool PrefStore::Impl::moveOrphanSidecars(const std::string& target) {
    bool any = false;
    for (const char* sc : kSidecars) any = any || exists(target + sc);
    if (!any) return true;
    const std::string aside = asideName(target);
    std::error_code ec;
    for (const char* sc : kSidecars) {
        if (!exists(target + sc)) continue;
        fs::rename(target + sc, aside + sc, ec);
        if (ec) {
            toMemory("prefs: " + inQuotes(target + sc) + " has no store beside it and could not be moved aside (" +
                     ec.message() + ")");
            return false;
        }
    }
    syncDirOf(target);
    say("prefs: " + inQuotes(target) + " was missing but its journal files were not; moved them to " +
        inQuotes(aside) + "-* and started a fresh store");
    return true;
}

// Builds the empty store beside the path and renames it into place, so the path
// only ever holds nothing or a complete store, even if the process dies here.
bool PrefStore::Impl::createFresh(const std::string& target) {
    const std::string tmp = target + ".new";
    std::error_code ec;
    fs::remove(tmp, ec);
    for (const char* sc : kSidecars) fs::remove(tmp + sc, ec);

    std::string err;
    bool ok = [&] {
        Db db;
        if (openDb(db, tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, err) != SQLITE_OK) return false;
        std::vector<std::string> mode;
        if (queryColumn(db.h, "PRAGMA journal_mode=WAL", mode, err) != SQLITE_OK) return false;
        if (mode.empty() || mode.front() != "wal") {
            err = "the file system does not support a write-ahead log";
            return false;
        }
        const std::string init = "PRAGMA synchronous=FULL; BEGIN; " + std::string(kCreateSchema) +
                                 "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                                 "; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; COMMIT";
        if (exec(db.h, init.c_str(), err) != SQLITE_OK) return false;
        // Closing checkpoints the WAL into the file and fsyncs it.
        if (int rc = db.close(); rc != SQLITE_OK) {
            err = sqlite3_errstr(rc);
            return false;
        }
        fs::rename(tmp, target, ec);
        if (ec) {
            err = ec.message();
            return false;
        }
        return true;
    }();
    if (!ok) {
        fs::remove(tmp, ec);
        for (const char* sc : kSidecars) fs::remove(tmp + sc, ec);
        toMemory("prefs: cannot create a store at " + inQuotes(target) + " (" + err + ")");
        return false;
    }
    syncDirOf(target);
    return true;
}

bool PrefStore::Impl::connect(const std::string& target) {
    std::string err;
    if (openDb(db, target, SQLITE_OPEN_READWRITE, err) != SQLITE_OK) {
        toMemory("prefs: cannot open " + inQuotes(target) + " (" + err + ")");
        return false;
    }
    path = target;
    return true;
}

void PrefStore::Impl::load() {
    const std::string target = path;
    std::string err;
    size_t ignored = 0;
    if (!loadRows(db.h, cache, ignored, err)) {
        toMemory("prefs: cannot read " + inQuotes(target) + " (" + err + ")");
        return;
    }
    if (ignored > 0) say(ignoredLine(ignored, target));

    std::vector<std::string> mode;
    if (sqlite3_db_readonly(db.h, "main") == 1) {
        err = "the file is read-only";
    } else if (queryColumn(db.h, "PRAGMA journal_mode=WAL", mode, err) == SQLITE_OK &&
               exec(db.h, "PRAGMA synchronous=FULL", err) == SQLITE_OK &&
               sqlite3_prepare_v2(db.h, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put,
                                  nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db.h, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK) {
        if (!mode.empty() && mode.front() == "wal") {
            sqlite3_busy_timeout(db.h, kWriteBusyTimeoutMs);
            return;
        }
        err = "the file system does not support a write-ahead log";
    } else if (err.empty()) {
        err = db.error();
    }
    // The player's progress is loaded; only this run's changes will not be kept.
    detach();
    path.clear();
    say("prefs: cannot write to " + inQuotes(target) + " (" + err + "); this run's changes are kept in memory only");
}

// A store in a directory we may not write to cannot even be read the normal
// way (SQLite needs to create its -shm). With no WAL beside it the file alone
// is the whole store, and can be read as an immutable file: the player sees
// their progress, and this run's changes live in memory.
void PrefStore::Impl::loadReadOnly(const std::string& target, const std::string& reason) {
    std::error_code ec;
    auto walSize = fs::file_size(target + "-wal", ec);
    bool walHoldsData = !ec && walSize > 0;
    // Anywhere else the failure is something else (a lock, an I/O error), and
    // another process may be changing the file under an immutable reader.
    fs::path dir = fs::path(target).parent_path();
    bool dirWritable = ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
    std::string err;
    size_t ignored = 0;
    Db ro;
    if (walHoldsData || dirWritable ||
        openDb(ro, fileUri(target) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, err) !=
                            SQLITE_OK ||
        inspectDb(ro.h, err) != Verdict::Valid || !loadRows(ro.h, cache, ignored, err)) {
        cache.clear();
        toMemory("prefs: cannot read " + inQuotes(target) + " (" + reason + ")");
        return;
    }
    if (ignored > 0) say(ignoredLine(ignored, target));
    detach();
    path.clear();
    say("prefs: cannot write to " + inQuotes(target) + " (" + reason +
        "); loaded it as it is, and this run's changes are kept in memory only");
}

void PrefStore::Impl::persist(sqlite3_stmt* st, std::string_view key, const Value* v) {
    if (!st) return;
    constexpr size_t kMaxBytes = 1'000'000'000;  // SQLite's own limit on one text
    if (key.size() > kMaxBytes || (v && v->s.size() > kMaxBytes)) {
        say("prefs: could not store an entry of " + std::to_string(key.size() + (v ? v->s.size() : 0)) +
            " bytes (too long); the change holds for this run only");
        return;
    }
    sqlite3_bind_text(st, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (v) {
        if (v->isString)
            sqlite3_bind_text(st, 2, textPtr(v->s), static_cast<int>(v->s.size()), SQLITE_STATIC);
        else
            sqlite3_bind_int(st, 2, v->i);
    }
    // Autocommit: the step is a whole transaction, fsynced before it returns.
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        say(std::string("prefs: could not ") + (v ? "store " : "delete ") + inQuotes(std::string(key)) + " in " +
            inQuotes(path) + " (" + db.error() + "); the change holds for this run only");
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);  // the bound buffers are the caller's
}

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::open(const std::string& path, LogFn log) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    store->impl_->log = std::move(log);
    if (path == ":memory:") return store;
    if (path.empty()) {
        store->impl_->say("prefs: no store path given; this run keeps its progress in memory only");
        return store;
    }
    store->impl_->attach(path);
    return store;
}

std::string PrefStore::defaultPath() {
    // Relative XDG paths are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/carsim/prefs.sqlite3";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return "carsim-prefs.sqlite3";
    return home + "/.local/share/carsim/prefs.sqlite3";
}

int32_t PrefStore::GetInt(std::string_view key) const {
    const Value* v = impl_->cache.find(key);
    return v && !v->isString ? v->i : 0;
}

std::string PrefStore::GetString(std::string_view key) const {
    const Value* v = impl_->cache.find(key);
    return v && v->isString ? v->s : std::string();
}

bool PrefStore::HasKey(std::string_view key) const { return impl_->cache.find(key) != nullptr; }

void PrefStore::SetInt(std::string_view key, int32_t v) {
    Value& slot = impl_->cache.upsert(key);
    slot.isString = false;
    slot.i = v;
    slot.s.clear();
    impl_->persist(impl_->put, key, &slot);
    if (impl_->observer) impl_->observer(PrefChange{PrefChange::SetInt, std::string(key), v, {}});
}

void PrefStore::SetString(std::string_view key, std::string_view v) {
    Value& slot = impl_->cache.upsert(key);
    slot.isString = true;
    slot.i = 0;
    slot.s.assign(v.data(), v.size());
    impl_->persist(impl_->put, key, &slot);
    if (impl_->observer) impl_->observer(PrefChange{PrefChange::SetString, std::string(key), 0, slot.s});
}

void PrefStore::DeleteKey(std::string_view key) {
    impl_->cache.erase(key);
    impl_->persist(impl_->del, key, nullptr);
    if (impl_->observer) impl_->observer(PrefChange{PrefChange::Delete, std::string(key), 0, {}});
}

void PrefStore::setObserver(std::function<void(const PrefChange&)> observer) {
    impl_->observer = std::move(observer);
}

std::vector<PrefEntry> PrefStore::dump() const {
    std::vector<PrefEntry> out;
    out.reserve(impl_->cache.size());
    impl_->cache.forEach([&](const std::string& k, const Value& v) {
        out.push_back(PrefEntry{k, v.isString, v.isString ? 0 : v.i, v.isString ? v.s : std::string()});
    });
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

const std::string& PrefStore::filePath() const { return impl_->path; }

}  // namespace engine
