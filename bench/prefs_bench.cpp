// Preference store costs.
//
// BM_PrefsGetCached: one GetInt of a present key among a few hundred, the read
// every display and every pick-up does (goal: at most 50 ns).
// BM_PrefsSetDurable: one SetInt that is committed and fsynced before it
// returns, on a file under $TMPDIR (or /tmp) (goal: median at most 100 us on a
// local disk). The median and the 99th percentile of the single writes are
// reported as the counters median_us and p99_us.
#include "platform/engine/prefs.h"

#include <benchmark/benchmark.h>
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

std::string benchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/carsim-prefs-bench-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

void BM_PrefsSetDurable(benchmark::State& state) {
    const std::string dir = benchDir();
    if (dir.empty()) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    std::vector<std::string> log;
    {
        auto store = PrefStore::open(dir + "/prefs.sqlite3", [&](const std::string& l) { log.push_back(l); });
        fillLikeAPlayer(*store);
        if (store->filePath().empty()) state.SkipWithError("the store fell back to memory");

        std::vector<double> us;
        int32_t cash = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            store->SetInt("TotalCash", ++cash);
            auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        if (!log.empty()) state.SkipWithError(log.front().c_str());
        if (!us.empty()) {
            std::sort(us.begin(), us.end());
            state.counters["median_us"] = us[us.size() / 2];
            state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsSetDurable)->Unit(benchmark::kMicrosecond);

}  // namespace
