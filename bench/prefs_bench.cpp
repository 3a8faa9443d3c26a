// Preference store costs. Files live under $TMPDIR (or /tmp).
//
// BM_PrefsGetCached: one GetInt of a present key among a few hundred, the read
// every display and every pick-up does (goal: at most 50 ns).
// BM_PrefsSet: the main thread's cost of one SetInt on a file-backed store,
// in frames of five writes each ended by commitFrame (goal: at most 1 us).
// BM_PrefsFrameCommit/N: N keys written in one frame, then the wait from the
// frame's end until they are durable: the lag from frame end to disk, as
// median_us and p99_us (goal for N = 5: within 1.5x one raw fdatasync; the
// counter x_fdatasync is the median lag over the median of BM_RawFdatasync's
// measure, taken beside the store between the frames).
// BM_RawFdatasync: one 4 KB pwrite and fdatasync, the floor for any durable write.
#include "platform/engine/prefs.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using Clock = std::chrono::steady_clock;

void fillLikeAPlayer(PrefStore& s) {
    // About what a player who has bought a lot owns: flags, unlocks, per-vehicle keys.
    for (int i = 0; i < 300; ++i) s.SetInt("UnlockedRim_index" + std::to_string(i), 1);
    for (int i = 0; i < 20; ++i) s.SetString("Car_" + std::to_string(i) + "CurrentColor_index", "FF8800FF");
    s.SetInt("TotalCash", 123456);
}

void BM_PrefsGetCached(benchmark::State& state) {
    auto store = PrefStore::open(":memory:", nullptr);
    fillLikeAPlayer(*store);
    std::string_view key = "TotalCash";
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(store->GetInt(key));
    }
}
BENCHMARK(BM_PrefsGetCached);

// A scratch directory, removed with the object.
struct BenchDir {
    std::string path;
    BenchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/carsim-prefs-bench-XXXXXX";
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

double microsSince(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

// One 4 KB write and its fdatasync on `fd`, in microseconds.
double rawSync(int fd) {
    static const std::string page(4096, 'p');
    auto t0 = Clock::now();
    if (::pwrite(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd) != 0)
        return -1;
    return microsSince(t0);
}

// An open file store filled like a player's, or a skip.
std::unique_ptr<PrefStore> fileStore(benchmark::State& state, const BenchDir& dir, std::vector<std::string>& log) {
    if (dir.path.empty()) {
        state.SkipWithError("cannot create a temporary directory");
        return nullptr;
    }
    auto store = PrefStore::open(dir.path + "/prefs.sqlite3", [&](const std::string& l) { log.push_back(l); });
    if (store->filePath().empty()) {
        state.SkipWithError("the store fell back to memory");
        return nullptr;
    }
    fillLikeAPlayer(*store);
    store->waitDurable();
    return store;
}

const char* kFrameKeys[] = {"TotalCash", "TotalDiamond", "UnlockedParkingMissions", "SelectedParkingMission",
                            "Car_SedanCurrentRim_index", "Car_SedanCurrentTire_index", "RateUsPanel", "mmmain"};

void BM_PrefsSet(benchmark::State& state) {
    BenchDir dir;
    std::vector<std::string> log;
    auto store = fileStore(state, dir, log);
    if (!store) return;
    int32_t cash = 0;
    uint64_t frame = 1;
    for (auto _ : state) {
        ++cash;
        store->SetInt(kFrameKeys[cash % 5], cash);
        if (cash % 5 == 0) store->commitFrame(++frame);
    }
    if (!store->waitDurable().saved) state.SkipWithError("the writes did not reach the disk");
    if (!log.empty()) state.SkipWithError(log.front().c_str());
}
BENCHMARK(BM_PrefsSet);

void BM_PrefsFrameCommit(benchmark::State& state) {
    BenchDir dir;
    std::vector<std::string> log;
    auto store = fileStore(state, dir, log);
    if (!store) return;
    const auto keys = static_cast<size_t>(state.range(0));

    // The floor, measured beside the store between the frames, so that both
    // see the disk as it is at the time: a shared disk's speed drifts.
    std::vector<double> raw;
    int fd = ::open((dir.path + "/raw").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    std::vector<double> lag;
    int32_t cash = 0;
    uint64_t frame = 1;
    for (auto _ : state) {
        ++cash;
        for (size_t k = 0; k < keys; ++k) store->SetInt(kFrameKeys[k % std::size(kFrameKeys)], cash);
        store->commitFrame(++frame);
        auto t0 = Clock::now();
        if (!store->waitDurable().saved) {
            state.SkipWithError("the frame did not reach the disk");
            break;
        }
        lag.push_back(microsSince(t0));
        state.PauseTiming();
        if (fd >= 0) raw.push_back(rawSync(fd));
        state.ResumeTiming();
    }
    if (fd >= 0) ::close(fd);
    if (!log.empty()) state.SkipWithError(log.front().c_str());
    state.counters["median_us"] = median(lag);
    state.counters["p99_us"] = percentile99(lag);
    if (median(raw) > 0) state.counters["x_fdatasync"] = median(lag) / median(raw);
}
BENCHMARK(BM_PrefsFrameCommit)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawFdatasync(benchmark::State& state) {
    BenchDir dir;
    int fd = dir.path.empty() ? -1 : ::open((dir.path + "/raw").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot create a file");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) us.push_back(rawSync(fd));
    ::close(fd);
    state.counters["median_us"] = median(us);
    state.counters["p99_us"] = percentile99(us);
}
BENCHMARK(BM_RawFdatasync)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
