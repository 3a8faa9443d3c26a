// The preference store: 32-bit integers and strings under string keys, the only
// state the game keeps between launches.
//
// Every write is committed and fsynced to an SQLite file (WAL journal,
// synchronous=FULL) before it returns, so progress survives a killed process or
// a power cut. Reads never touch the file: they are served from a cache loaded
// when the store opens. A file that is not a valid store is moved aside, never
// overwritten; if no file can be used at all the store keeps working in memory.
//
// Single-threaded: the game calls it from the main thread only. Never throws
// for bad files or failed writes; those are logged.
#pragma once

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

// One write, reported to the observer after it has been applied.
struct PrefChange {
    enum Op { SetInt, SetString, Delete } op;
    std::string key;
    int32_t intValue = 0;      // SetInt only
    std::string stringValue;   // SetString only
};

struct PrefEntry {
    std::string key;
    bool isString = false;
    int32_t intValue = 0;      // when !isString
    std::string stringValue;   // when isString
};

class PrefStore {
public:
    using LogFn = std::function<void(const std::string&)>;

    // Opens (or creates) the store at `path`; ":memory:" gives a store that
    // lives only as long as the object. Missing directories are created. A file
    // that is not a valid store is renamed to "<path>.corrupt-<UTC stamp>" with
    // its -wal/-shm files and one line is logged; a store that cannot be opened
    // or created at all is logged and replaced by an in-memory one.
    static std::unique_ptr<PrefStore> open(const std::string& path, LogFn log);

    // $XDG_DATA_HOME/carsim/prefs.sqlite3, else $HOME/.local/share/carsim/prefs.sqlite3.
    static std::string defaultPath();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();

    // Reads. A key holding the other kind reads as the absent value.
    int32_t GetInt(std::string_view key) const;        // 0 when absent
    std::string GetString(std::string_view key) const;  // "" when absent
    bool HasKey(std::string_view key) const;             // either kind

    // Writes: durable when they return. Setting a key of the other kind replaces it.
    void SetInt(std::string_view key, int32_t v);
    void SetString(std::string_view key, std::string_view v);
    void DeleteKey(std::string_view key);

    // Called after every write (the timeline records them). One observer; an
    // empty function removes it.
    void setObserver(std::function<void(const PrefChange&)> observer);

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> dump() const;

    // The file behind the store, or "" when it lives in memory only (asked
    // for, or fallen back to).
    const std::string& filePath() const;

private:
    struct Impl;
    PrefStore();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
