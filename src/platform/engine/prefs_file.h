// How the preference store meets the file system: what is at a path, how a
// store is read without leaving anything behind, how a damaged one is set
// aside and a fresh one made. Used by prefs.cpp only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/prefs_cache.h"

namespace engine::prefs_detail {

// An SQLite connection, closed with the object.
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
    std::string error() const;
};

// SQLite's message for the last failure on `db`, with the system's reason for
// an I/O failure ("disk I/O error: No space left on device").
std::string errorOf(sqlite3* db);

// Opens `path` through a "file:" URI built from it (so that a name beginning
// with "file:" is never read as one), with `params` ("immutable=1") appended.
// On failure the message is left in `err` and the handle closed.
int openDb(Db& db, const std::string& path, int flags, std::string& err, std::string_view params = {});
int exec(sqlite3* db, const char* sql, std::string& err);
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& out, std::string& err);

// Creates the store's table and marks the file as ours, in one transaction.
int initStore(sqlite3* db, std::string& err);

// The file a path names once its symbolic links are followed; false with
// `err` set for a loop. A dangling link gives the path it points to.
bool followLinks(const std::string& path, std::string& target, std::string& err);

// What is at a (link-free) path.
enum class Found {
    Missing,     // nothing
    Empty,       // a zero-length file with no journal data beside it
    Store,       // one of our stores, intact
    Damaged,     // a regular file that is a store of ours, or was, and cannot be read as one
    Foreign,     // anything else: never used, never moved
    Unreadable,  // cannot be looked at now (permissions, I/O error)
};
struct Look {
    Found found;
    std::string detail;  // Foreign: what it is ("a directory"); Damaged, Unreadable: why
};
Look look(const std::string& target);

// Which of SQLite's files beside the store exist now, to undo what a failed
// open added.
struct Sidecars {
    bool wal = false, shm = false;
    static Sidecars at(const std::string& target);
    // Removes the -shm and an empty -wal that were not there in `before`.
    static void removeAdded(const std::string& target, const Sidecars& before);
};

// A read-only connection that leaves nothing behind. With no -wal or -shm
// beside the store the file alone is the store, and it is opened immutable:
// SQLite then creates no shared-memory file and no log. Otherwise the journal
// files are read where they are, and any of them SQLite had to add is removed
// on close.
class Reader {
public:
    explicit Reader(std::string target) : target_(std::move(target)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();
    int open(std::string& err);
    sqlite3* db() const { return db_.h; }

private:
    std::string target_;
    Db db_;
    Sidecars before_;
    bool mayAdd_ = false;  // opened beside journal files: SQLite may have added the missing one
};

// Reads every entry into the cache. False with `err` set when the table
// cannot be read; `ignored` counts values that are neither a 32-bit integer
// nor a text.
bool loadRows(sqlite3* db, FlatMap& cache, size_t& ignored, std::string& err);

// True when a -wal or -journal beside `target` holds bytes: writes that are
// somebody's progress.
bool journalHoldsData(const std::string& target);

// Renames the store (unless `withStore` is false) and every journal file
// beside it to "<target>.corrupt-<UTC stamp>[-n]<suffix>". `moved` lists the
// new names; false with `err` set if something could not be moved.
bool moveAside(const std::string& target, bool withStore, std::vector<std::string>& moved, std::string& err);

// Builds an empty store under a fresh temporary name beside `target` and
// renames it into place, so the path only ever holds nothing or a whole store.
bool createFresh(const std::string& target, std::string& err);

// Whether this process may write the file (a read-only file or file system says no).
bool canWrite(const std::string& target, std::string& err);

std::string inQuotes(const std::string& s);

}  // namespace engine::prefs_detail
