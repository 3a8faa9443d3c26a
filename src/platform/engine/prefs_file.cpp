#include "platform/engine/prefs_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace engine::prefs_detail {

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

// Opening may have to wait for another process's checkpoint.
constexpr int kOpenBusyTimeoutMs = 2000;

// Files SQLite keeps beside a database. They travel with it when it is moved aside.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

uintmax_t sizeOf(const std::string& p) {
    std::error_code ec;
    uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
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

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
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

// "file:" URI of a path, absolute so that no part of it can be taken for an
// authority or a parameter.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    const std::string p = ec ? path : abs.string();
    std::string uri = "file:";
    for (unsigned char c : p) {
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

int queryInt(sqlite3* db, const char* sql, int64_t& out, std::string& err) {
    std::vector<std::string> rows;
    int rc = queryColumn(db, sql, rows, err);
    if (rc != SQLITE_OK) return rc;
    out = rows.empty() ? 0 : std::strtoll(rows.front().c_str(), nullptr, 10);
    return SQLITE_OK;
}

// The first bytes of a file, read through SQLite's own file layer: closing a
// plain descriptor of a database would drop the locks this process's
// connections hold on it (POSIX locks belong to the process, not the descriptor).
bool readHead(const std::string& path, char* buf, int want, int& got, std::string& err) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    sqlite3_filename name = sqlite3_create_filename(path.c_str(), "", "", 0, nullptr);
    auto mem = std::make_unique<char[]>(static_cast<size_t>(vfs->szOsFile));
    std::memset(mem.get(), 0, static_cast<size_t>(vfs->szOsFile));
    auto* f = reinterpret_cast<sqlite3_file*>(mem.get());
    int outFlags = 0;
    int rc = name ? vfs->xOpen(vfs, name, f, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &outFlags) : SQLITE_NOMEM;
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK) rc = f->pMethods->xFileSize(f, &size);
    if (rc == SQLITE_OK) {
        got = static_cast<int>(std::min<sqlite3_int64>(want, size));
        rc = f->pMethods->xRead(f, buf, got, 0);
        if (rc == SQLITE_IOERR_SHORT_READ) rc = SQLITE_OK;  // the file shrank meanwhile: zeros follow
    }
    if (f->pMethods) f->pMethods->xClose(f);
    sqlite3_free_filename(name);
    if (rc != SQLITE_OK) err = sqlite3_errstr(rc);
    return rc == SQLITE_OK;
}

// Reads a few bytes of a file that SQLite never locks (its -wal).
std::string readStart(const std::string& path, size_t n) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    std::string bytes(n, '\0');
    ssize_t got = ::read(fd, bytes.data(), n);
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

// A write-ahead log of SQLite's with at least one frame after its header.
bool isWalWithFrames(const std::string& wal) {
    struct stat st{};
    if (::stat(wal.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 32) return false;
    std::string head = readStart(wal, 4);
    return head.size() == 4 && (head == std::string("\x37\x7f\x06\x82", 4) || head == std::string("\x37\x7f\x06\x83", 4));
}

bool looksLikeText(const char* bytes, int n) {
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') return false;
    }
    return true;
}

uint32_t bigEndian32(const char* p) {
    auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The fields of an SQLite header that have one valid form: a page size that
// is a power of two from 512 to 65536, known format versions, fixed payload fractions.
bool plausibleHeader(const char* h) {
    auto byte = [h](int i) { return static_cast<unsigned>(static_cast<unsigned char>(h[i])); };
    unsigned pageSize = byte(16) << 8 | byte(17);
    bool pageOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    return pageOk && byte(18) >= 1 && byte(18) <= 2 && byte(19) >= 1 && byte(19) <= 2 && byte(21) == 64 &&
           byte(22) == 32 && byte(23) == 32;
}

Found fromSqlite(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // our queries are fixed, so an error comes from the file's contents
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return Found::Damaged;
    default:
        return Found::Unreadable;
    }
}

Look inspectDb(sqlite3* db) {
    int rc;
    std::string err;
    int64_t objects = 0, appId = 0, version = 0;
    // The first query reads the header: that is where a damaged file fails.
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects, err)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA application_id", appId, err)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version, err)) != SQLITE_OK)
        return {fromSqlite(rc), err};
    if (appId != kApplicationId) return {Found::Foreign, "another program's SQLite database"};
    if (version > kFormatVersion)
        return {Found::Foreign, "a store of a newer carsim (format " + std::to_string(version) + ")"};
    if (version != kFormatVersion || objects == 0) return {Found::Damaged, "half-made store"};

    std::vector<std::string> check;
    if ((rc = queryColumn(db, "PRAGMA quick_check", check, err)) != SQLITE_OK) return {fromSqlite(rc), err};
    if (check.size() != 1 || check.front() != "ok")
        return {Found::Damaged, "damaged: " + (check.empty() ? std::string("integrity check gave nothing") : check.front())};

    std::vector<std::string> columns;
    if ((rc = queryColumn(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns, err)) != SQLITE_OK)
        return {fromSqlite(rc), err};
    if (columns != std::vector<std::string>{"key", "value"}) return {Found::Damaged, "unexpected table layout"};
    return {Found::Store, {}};
}

void removeWithSidecars(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* sc : kSidecars) fs::remove(path + sc, ec);
}

}  // namespace

std::string Db::error() const { return h ? errorOf(h) : "out of memory"; }

std::string errorOf(sqlite3* db) {
    std::string msg = sqlite3_errmsg(db);
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    if (const int e = sqlite3_system_errno(db); e != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
        msg += std::string(": ") + std::strerror(e);
    return msg;
}

int openDb(Db& db, const std::string& path, int flags, std::string& err, std::string_view params) {
    std::string uri = fileUri(path);
    if (!params.empty()) uri.append("?").append(params);
    int rc = sqlite3_open_v2(uri.c_str(), &db.h, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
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
    if (rc != SQLITE_OK) err = errorOf(db);
    return rc;
}

// Runs a statement with no parameters and collects the first column of every row as text.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& out, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        err = errorOf(db);
        return rc;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.emplace_back(t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "");
    }
    if (rc != SQLITE_DONE) err = errorOf(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int initStore(sqlite3* db, std::string& err) {
    const std::string init = "PRAGMA synchronous=FULL; BEGIN; " + std::string(kCreateSchema) +
                             "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; COMMIT";
    return exec(db, init.c_str(), err);
}

bool followLinks(const std::string& path, std::string& target, std::string& err) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) {
            target = p.string();
            return true;
        }
        fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            err = ec.message();
            return false;
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    err = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    return false;
}

Look look(const std::string& target) {
    std::error_code ec;
    fs::file_status st = fs::status(target, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return {Found::Missing, {}};
        return {Found::Unreadable, ec.message()};
    }
    switch (st.type()) {
    case fs::file_type::regular: break;
    case fs::file_type::directory: return {Found::Foreign, "a directory"};
    case fs::file_type::character: return {Found::Foreign, "a character device"};
    case fs::file_type::block: return {Found::Foreign, "a block device"};
    case fs::file_type::fifo: return {Found::Foreign, "a FIFO"};
    case fs::file_type::socket: return {Found::Foreign, "a socket"};
    default: return {Found::Foreign, "not a regular file"};
    }
    if (sizeOf(target) == 0) {
        // SQLite writes a new database's first pages into its log: the log is the store.
        if (journalHoldsData(target)) return {Found::Damaged, "an empty file whose journal holds writes"};
        return {Found::Empty, {}};
    }
    char head[512];
    int got = 0;
    std::string err;
    if (!readHead(target, head, sizeof head, got, err)) return {Found::Unreadable, err};
    if (got < 16 || std::memcmp(head, "SQLite format 3", 16) != 0) {
        if (isWalWithFrames(target + "-wal"))
            return {Found::Damaged, "not an SQLite database any more, with its write-ahead log beside it"};
        return {Found::Foreign, looksLikeText(head, got) ? "a text file" : "a binary file"};
    }
    // Whose database it is stands in its header, which SQLite need not open:
    // another program's file and its journal are never touched, not even read by SQLite.
    if (got < 100 || !plausibleHeader(head)) return {Found::Damaged, "its SQLite header is damaged"};
    if (bigEndian32(head + 68) != static_cast<uint32_t>(kApplicationId))
        return {Found::Foreign, "another program's SQLite database"};
    if (int64_t version = static_cast<int32_t>(bigEndian32(head + 60)); version > kFormatVersion)
        return {Found::Foreign, "a store of a newer carsim (format " + std::to_string(version) + ")"};
    Reader reader(target);
    if (int rc = reader.open(err); rc != SQLITE_OK) return {fromSqlite(rc), err};
    return inspectDb(reader.db());
}

Reader::~Reader() {
    db_.close();
    if (mayAdd_) Sidecars::removeAdded(target_, before_);
}

int Reader::open(std::string& err) {
    before_ = Sidecars::at(target_);
    // Immutable only when nothing but the file exists: a live writer always has both.
    bool fileAlone = !before_.wal && !before_.shm;
    mayAdd_ = !fileAlone;
    return openDb(db_, target_, SQLITE_OPEN_READONLY, err, fileAlone ? "immutable=1" : "");
}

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
        err = errorOf(db);
        cache.clear();
    }
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

Sidecars Sidecars::at(const std::string& target) { return {exists(target + "-wal"), exists(target + "-shm")}; }

void Sidecars::removeAdded(const std::string& target, const Sidecars& before) {
    // Only while no log data is in them: then they are an index and an empty
    // log that this process made and nobody else has used.
    std::error_code ec;
    const std::string wal = target + "-wal";
    bool walEmpty = !exists(wal) || sizeOf(wal) == 0;
    if (!walEmpty) return;
    if (!before.wal && exists(wal)) fs::remove(wal, ec);
    if (!before.shm && exists(target + "-shm")) fs::remove(target + "-shm", ec);
}

bool journalHoldsData(const std::string& target) {
    for (const char* sc : {"-wal", "-journal"}) {
        std::error_code ec;
        const std::string p = target + sc;
        if (fs::is_regular_file(p, ec) && sizeOf(p) > 0) return true;
    }
    return false;
}

bool moveAside(const std::string& target, bool withStore, std::vector<std::string>& moved, std::string& err) {
    const std::string aside = asideName(target);
    std::error_code ec;
    // Sidecars first: a stale log left at the path would be replayed into the fresh store.
    for (const char* sc : kSidecars) {
        if (!exists(target + sc)) continue;
        fs::rename(target + sc, aside + sc, ec);
        if (ec) break;
        moved.push_back(aside + sc);
    }
    if (!ec && withStore) {
        fs::rename(target, aside, ec);
        if (!ec) moved.insert(moved.begin(), aside);
    }
    if (ec) {
        err = "could not be moved aside to " + inQuotes(aside) + ": " + ec.message();
        return false;
    }
    syncDirOf(target);
    return true;
}

bool createFresh(const std::string& target, std::string& err) {
    // A name of our own: whatever else lies beside the store is somebody's.
    std::string tmp = target + ".new-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    ::close(fd);  // a new file of ours: no connection holds a lock on it

    bool ok = [&] {
        Db db;
        if (openDb(db, tmp, SQLITE_OPEN_READWRITE, err) != SQLITE_OK) return false;
        std::vector<std::string> mode;
        if (queryColumn(db.h, "PRAGMA journal_mode=WAL", mode, err) != SQLITE_OK) return false;
        if (mode.empty() || mode.front() != "wal") {
            err = "the file system does not support a write-ahead log";
            return false;
        }
        if (initStore(db.h, err) != SQLITE_OK) return false;
        // Closing checkpoints the log into the file and syncs it.
        if (int rc = db.close(); rc != SQLITE_OK) {
            err = sqlite3_errstr(rc);
            return false;
        }
        if (exists(tmp + "-wal") && sizeOf(tmp + "-wal") > 0) {
            err = "the new store's log could not be written into it";
            return false;
        }
        std::error_code ec;
        fs::rename(tmp, target, ec);
        if (ec) {
            err = ec.message();
            return false;
        }
        return true;
    }();
    removeWithSidecars(tmp);  // after the rename only its empty -shm is left, if anything
    if (ok) syncDirOf(target);
    return ok;
}

bool canWrite(const std::string& target, std::string& err) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return true;
    err = std::strerror(errno);
    return false;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

}  // namespace engine::prefs_detail
