// Helpers for the preference store's tests: scratch directories, files written
// behind the store's back, a model of its contents, and file-system faults.
//
// Faults are made the way CI can make them as root, where permissions bind
// nobody: inside a private mount namespace of a forked child, a read-only bind
// mount stands for a read-only file or directory, and a small tmpfs for a full
// disk. Nothing is mounted outside the child.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/prefs.h"

namespace prefstest {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/carsim-prefs-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Everything under `dir`: each entry's kind and its bytes or link target, to
// show that nothing was created, moved or changed.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir).string();
        const auto type = it->symlink_status(ec).type();
        switch (type) {
        case fs::file_type::symlink: out[rel] = "link to " + fs::read_symlink(it->path(), ec).string(); break;
        case fs::file_type::regular: out[rel] = "file " + readFile(it->path()); break;
        case fs::file_type::directory: out[rel] = "directory"; break;
        default: out[rel] = "special " + std::to_string(static_cast<int>(type));
        }
    }
    return out;
}

// Raw SQL on a file, for building files the store did not write.
inline void rawExec(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

struct Logged {
    std::vector<std::string> lines;
    engine::PrefStore::LogFn fn() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
};

// The store's contents as a map, to compare with what a test expects.
using Model = std::map<std::string, std::variant<int32_t, std::string>>;

inline Model contentsOf(const engine::PrefStore& store) {
    Model m;
    for (const auto& e : store.dump()) {
        if (e.isString) m[e.key] = e.stringValue;
        else m[e.key] = e.intValue;
    }
    return m;
}

// What the file itself holds, read through a connection of its own.
inline Model fileContents(const fs::path& p) {
    Model m;
    sqlite3* db = nullptr;
    // Immutable when the file is alone, so that reading leaves no journal files behind.
    std::error_code ec;
    bool alone = !fs::exists(p.string() + "-wal", ec) && !fs::exists(p.string() + "-shm", ec);
    std::string uri = "file:";
    for (char c : fs::absolute(p).string()) {
        if (c == '?' || c == '#' || c == '%') uri += c == '?' ? "%3F" : c == '#' ? "%23" : "%25";
        else uri += c;
    }
    if (alone) uri += "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(st, 0)));
                if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) m[key] = sqlite3_column_int(st, 1);
                else
                    m[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                         static_cast<size_t>(sqlite3_column_bytes(st, 1)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return m;
}

// ---- File-system faults ---------------------------------------------------

// Exit status of a child that could not get a mount namespace.
constexpr int kNoNamespace = 77;

inline bool enterMountNamespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return false;
    } else {
        // Unprivileged: a user namespace of our own grants the mount.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto put = [](const char* file, const std::string& text) {
            std::ofstream f(file);
            f << text;
            return static_cast<bool>(f.flush());
        };
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Nothing mounted here may reach the rest of the machine.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `body` in a forked child with a mount namespace of its own. The
// child's failures are printed as they happen; the test fails if there were any.
inline void inMountNamespace(const std::function<void()>& body) {
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        if (!enterMountNamespace()) _exit(kNoNamespace);
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
        // CI runs as root: there a missing namespace is a fault, not a reason to skip.
        ASSERT_NE(geteuid(), 0u) << "cannot create a mount namespace as root";
        GTEST_SKIP() << "this user may not create a mount namespace";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed (status " << status << ")";
}

// In inMountNamespace only: a tmpfs of `bytes` over `dir`.
inline void mountTmpfs(const fs::path& dir, size_t bytes) {
    const std::string opts = "size=" + std::to_string(bytes) + ",mode=0777";
    ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()), 0) << std::strerror(errno);
}

// In inMountNamespace only: `path` (a file or a directory) becomes read-only.
inline void bindReadOnly(const fs::path& path) {
    ASSERT_EQ(mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    // A remount must keep the flags the mount already has locked.
    struct statvfs sv{};
    ASSERT_EQ(statvfs(path.c_str(), &sv), 0);
    unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
    if (sv.f_flag & ST_NOSUID) flags |= MS_NOSUID;
    if (sv.f_flag & ST_NODEV) flags |= MS_NODEV;
    if (sv.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
    if (sv.f_flag & ST_NOATIME) flags |= MS_NOATIME;
    if (sv.f_flag & ST_RELATIME) flags |= MS_RELATIME;
    ASSERT_EQ(mount(nullptr, path.c_str(), nullptr, flags, nullptr), 0) << std::strerror(errno);
}

inline void unmount(const fs::path& path) { ASSERT_EQ(umount2(path.c_str(), MNT_DETACH), 0) << std::strerror(errno); }

// Takes every free byte of the file system under `dir` but `leave` (a whole
// number of pages).
inline void fillDisk(const fs::path& dir, size_t leave = 0) {
    {
        std::ofstream f(dir / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (f.write(block.data(), block.size())) f.flush();
        // Smaller pieces for what a block does not fill.
        std::ofstream g(dir / "filler2", std::ios::binary);
        while (g.put('f')) g.flush();
    }
    if (leave > 0) fs::resize_file(dir / "filler", fs::file_size(dir / "filler") - leave);
}

}  // namespace prefstest
