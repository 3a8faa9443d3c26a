// The decal demo's endless road. BM_DemoFrame: one 60 Hz frame of the
// shipped "Game" scene while the car drives on, hitting figures (with their
// decals and effects) and barriers, the road building itself ahead and
// clearing itself behind. BM_DemoTenMinutes: ten minutes of game time in
// one go, with the live object count (the mean of the ten seconds before)
// and the resident memory after the first minute and after the tenth as
// counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>

#include "demo/CarController.h"
#include "demo/Road.h"
#include "garage/BrushPaint.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "shipped_data.h"

namespace {

struct Demo {
    engine::Engine e;
    carsim::CarController* car = nullptr;

    Demo() : e(benchdata::shippedOptions()) {
        carsim::BrushPaint::paintedTexture = nullptr;
        if (!e.scenes().loadNow("Game")) return;
        e.frame();
        engine::GameObject* go = e.Find("Car");
        car = go ? go->GetComponent<carsim::CarController>() : nullptr;
    }
    // A frame of driving that never ends the game: barriers are hit, but
    // health is topped up.
    void frame() {
        car->hp = 100;
        e.frame();
    }
    size_t liveObjects() {
        size_t n = 0;
        e.scenes().activeScene()->forEach([&](engine::GameObject&) { ++n; });
        return n;
    }
};

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void BM_DemoFrame(benchmark::State& state) {
    Demo d;
    if (!d.car) {
        state.SkipWithError("the Game scene does not start");
        return;
    }
    // Up to speed first: the road builds and clears itself most often then.
    for (int i = 0; i < 60 * 120; ++i) d.frame();
    for (auto _ : state) d.frame();
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoFrame);

void BM_DemoTenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        Demo d;
        if (!d.car) {
            state.SkipWithError("the Game scene does not start");
            return;
        }
        // The count rises and falls as segments come and go: a mean over ten
        // seconds (a dozen segments) tells growth from that.
        auto meanObjectsUntil = [&](double end) {
            double sum = 0;
            size_t frames = 0;
            while (d.e.time().time() < end) {
                d.frame();
                if (d.e.time().time() >= end - 10) {
                    sum += static_cast<double>(d.liveObjects());
                    ++frames;
                }
            }
            return sum / static_cast<double>(frames);
        };
        const double objects1 = meanObjectsUntil(60);
        const size_t rss1 = residentBytes();
        const double objects10 = meanObjectsUntil(600);
        const size_t rss10 = residentBytes();
        state.counters["objects_min1"] = objects1;
        state.counters["objects_min10"] = objects10;
        state.counters["rss_min1_MB"] = static_cast<double>(rss1) / 1e6;
        state.counters["rss_min10_MB"] = static_cast<double>(rss10) / 1e6;
        state.counters["score"] = carsim::CarController::score;
    }
}
BENCHMARK(BM_DemoTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
