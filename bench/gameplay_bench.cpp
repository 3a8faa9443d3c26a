// One 60 Hz frame of the shipped "Gameplay" scene while the player drives.
#include <benchmark/benchmark.h>

#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"

namespace {

void BM_GameplayFrame(benchmark::State& state) {
    engine::EngineOptions o;
    o.dataDir = CARSIM_BENCH_DATA_DIR;
    o.prefsPath = ":memory:";
    engine::Engine e(o);
    if (!e.scenes().loadNow("Gameplay")) {
        state.SkipWithError("the Gameplay scene does not load");
        return;
    }
    e.runFrames(2);
    carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
    if (!gh) {
        state.SkipWithError("no gameplay controller");
        return;
    }
    gh->Drive();
    // Full throttle on a steady curve keeps the car at speed, clear of walls.
    e.input().queueAxis("Vertical", 1);
    e.input().queueAxis("Horizontal", 0.6f);
    e.runFrames(300);
    for (auto _ : state) e.frame();
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameplayFrame);

}  // namespace
