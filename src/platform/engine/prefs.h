// The preference store: 32-bit integers and strings under string keys, the only
// state the game keeps between launches.
//
// Reads never touch the file: they are served from a cache loaded when the
// store opens, and see every write at once. Writes go to the cache and join the
// current frame; at the end of the frame (commitFrame) the frame's writes are
// handed to a writer thread, which commits them in one SQLite transaction (WAL
// journal, synchronous=FULL). The file therefore always holds the state at the
// end of some frame: a reward and the unlock it pays for land together or not
// at all, and no frame waits for the disk. While the file is busy (another
// program holds its lock) or cannot be written, the frames wait in order and
// are retried with back-off, so the file always holds a prefix of the game's
// writes; waitDurable() tells whether everything reached the disk.
//
// Only a regular file that is a carsim store, or a damaged one, is ever used or
// moved aside. Anything else at the path (a directory, a device, a FIFO, a text
// file, another program's database) is refused and left exactly as it is; the
// store then keeps this run's progress in memory.
//
// The main thread owns the store: every operation here is called from it.
// Never throws for bad files or failed writes; those are logged and reported.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind of value a key holds.
enum class PrefKind : uint8_t { Int, String };

// A key of the store with the kind the game keeps under it. The absent value
// is 0 for Int keys and "" for String keys.
struct PrefKey {
    std::string_view name;
    PrefKind kind;

    // Lets a named key be passed straight to the store's operations.
    constexpr operator std::string_view() const { return name; }
};

// One write, reported to the observer after it has been applied to the cache.
struct PrefChange {
    enum Op { SetInt, SetString, Delete } op;
    std::string key;
    int32_t intValue = 0;      // SetInt only
    std::string stringValue;   // SetString only
    uint64_t frame = 0;        // the frame whose end commits it
    bool unsaved = false;      // already known never to reach the file (the store lives in memory)
};

struct PrefEntry {
    std::string key;
    bool isString = false;
    int32_t intValue = 0;      // when !isString
    std::string stringValue;   // when isString
};

// What the store reads and writes.
enum class PrefSource : uint8_t {
    Memory,    // ":memory:", as asked: nothing is expected on disk
    File,      // the store file: writes become durable
    ReadOnly,  // a store file read as it is; this run's writes stay in memory
    Absent,    // opened for reading only, and there is no store at the path yet
    Unusable,  // nothing at the path could be used; this run's writes stay in memory
};

// How a store is opened.
enum class PrefAccess : uint8_t {
    Play,      // as the game: creates the store, sets a damaged one aside, writes
    ReadOnly,  // for looking only: creates, moves and changes nothing on disk
};

// Writes that did not reach the file, reported on the main thread.
struct PrefLoss {
    uint64_t firstFrame = 0, lastFrame = 0;
    std::vector<PrefChange> changes;  // the writes concerned, each reported once
    std::string reason;               // "database or disk is full", ...
};

// The answer of waitDurable().
struct PrefSaveResult {
    bool saved = true;         // every write made so far is on disk (or none was expected to be)
    size_t unsavedKeys = 0;    // keys whose last write is not
    uint64_t firstFrame = 0;   // the earliest frame among them
    bool inMemoryOnly = false; // the store never had a file to write them to
    std::string path;          // the file they are missing from
    std::string reason;        // "database or disk is full", or why the store lives in memory
    // "changes to 12 keys from frame 40 on are not in \"/x/prefs.sqlite3\" (database or disk is full)"
    std::string message() const;
};

class PrefStore {
public:
    using LogFn = std::function<void(const std::string&)>;

    // How long a quitting program waits for its writes to become durable.
    static constexpr std::chrono::milliseconds kQuitWait{5000};

    // Opens the store at `path`; ":memory:" gives a store that lives only as
    // long as the object. A symbolic link is followed (the link itself is never
    // replaced); "file:..." is a file name like any other.
    //
    // With Play access, missing directories and a missing store are created,
    // and a damaged store (a regular file with SQLite's header or our schema
    // that cannot be read as a store, or an empty file whose -wal holds data)
    // is renamed to "<path>.corrupt-<UTC stamp>" with its -wal/-shm files, and
    // one line is logged. A store that cannot be written (read-only file or
    // file system, no room for SQLite's shared-memory file) is read as it is.
    // Anything else is refused, left untouched, and logged, and the store keeps
    // this run's changes in memory.
    static std::unique_ptr<PrefStore> open(const std::string& path, LogFn log,
                                           PrefAccess access = PrefAccess::Play);

    // $XDG_DATA_HOME/carsim/prefs.sqlite3, else $HOME/.local/share/carsim/prefs.sqlite3.
    static std::string defaultPath();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    // Waits up to kQuitWait for the writer (unless a waitDurable() already
    // failed), then logs any writes that did not reach the file.
    ~PrefStore();

    // Reads. A key holding the other kind reads as the absent value.
    int32_t GetInt(std::string_view key) const;        // 0 when absent
    std::string GetString(std::string_view key) const;  // "" when absent
    bool HasKey(std::string_view key) const;             // either kind

    // Writes: applied to the cache at once, committed with the current frame.
    // Setting a key of the other kind replaces it.
    void SetInt(std::string_view key, int32_t v);
    void SetString(std::string_view key, std::string_view v);
    void DeleteKey(std::string_view key);

    // Ends frame `frame`: the writes made since the last call go to the writer
    // as one transaction, and later writes belong to frame + 1. Also delivers
    // the writer's news (losses to the loss observer, recoveries to the log).
    // Cheap when nothing was written. The engine calls it at the end of every frame.
    void commitFrame(uint64_t frame);

    // Commits the open frame and blocks until every write made so far is on
    // disk, the writer fails in a way that waiting will not mend (a full disk,
    // an I/O error), or `timeout` passes while the file stays busy. Writes that
    // did not make it are reported to the loss observer before it returns.
    PrefSaveResult waitDurable(std::chrono::milliseconds timeout = kQuitWait);

    // The last frame known to be on disk; 0 before the first commit.
    uint64_t durableFrame() const;

    // Called after every write (the timeline records them). One observer; an
    // empty function removes it.
    void setObserver(std::function<void(const PrefChange&)> observer);
    // Called on the main thread when writes failed to reach the file.
    void setLossObserver(std::function<void(const PrefLoss&)> observer);

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> dump() const;

    // The file the store writes to, or "" when it keeps its writes in memory.
    const std::string& filePath() const;
    PrefSource source() const;
    // Why the store is not writing to the path it was given ("" when it is, or
    // when it was asked to live in memory): one line naming the path and the cause.
    const std::string& problem() const;

private:
    struct Impl;
    PrefStore();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
