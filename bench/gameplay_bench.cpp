// One 60 Hz frame of the shipped "Gameplay" scene while the player drives:
// /1 as shipped (mission volumes, pick-ups, free-roam parking) plus the 22
// parking levels, inactive; /0 with all of those removed. Inactive objects
// should cost nothing per frame, so the two stay close.
#include <benchmark/benchmark.h>

#include <string>

#include "core/GameManifest.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/scene_loader.h"

namespace {

struct Drive {
    engine::Engine e;
    bool ok = false;

    explicit Drive(bool full) : e(options()) {
        if (!e.scenes().loadNow("Gameplay")) return;
        if (full) {
            engine::GameObject* levels = e.CreateGameObject("ParkingLevels");
            levels->SetActive(false);
            for (int i = 0; i < 22; ++i)
                if (const engine::GameObject* t = e.templates().find("ParkingLevel_" + std::to_string(i)))
                    e.Instantiate(*t, &levels->transform());
        } else {
            for (const char* path : {"FreeRoamContent/PickUps", "FreeRoamContent/ParkingOffer", "MissionTriggers",
                                     "ParkingMissions"})
                e.Destroy(e.Find(path));
        }
        e.runFrames(2);
        carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
        if (!gh) return;
        gh->Drive();
        // Full throttle on a steady curve keeps the car at speed, clear of walls.
        e.input().queueAxis("Vertical", 1);
        e.input().queueAxis("Horizontal", 0.6f);
        e.runFrames(300);
        ok = true;
    }
    static engine::EngineOptions options() {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = CARSIM_BENCH_DATA_DIR;
        o.prefsPath = ":memory:";
        return o;
    }
};

void BM_GameplayFrame(benchmark::State& state) {
    Drive d(state.range(0) != 0);
    if (!d.ok) {
        state.SkipWithError("the Gameplay scene does not start");
        return;
    }
    carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
    int frames = 0;
    for (auto _ : state) {
        d.e.frame();
        // Back to the start every four seconds, before the curve meets the
        // scenery: the frame measured is always one of a car at speed.
        if (++frames % 240 == 0) {
            state.PauseTiming();
            gh->RespositionPlayer(gh->instantiatePoint_City);
            state.ResumeTiming();
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(1);

// One physics step of the shipped scene with its volumes and the driving car.
void BM_GameplayPhysicsStep(benchmark::State& state) {
    Drive d(true);
    if (!d.ok) {
        state.SkipWithError("the Gameplay scene does not start");
        return;
    }
    state.counters["colliders"] = static_cast<double>(d.e.physics().colliderCount());
    carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
    int steps = 0;
    for (auto _ : state) {
        d.e.physics().step(engine::Time::kFixedDeltaTime);
        if (++steps % 200 == 0) {
            state.PauseTiming();
            gh->RespositionPlayer(gh->instantiatePoint_City);
            d.e.frame();  // the controller keeps the car at full throttle
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_GameplayPhysicsStep);

}  // namespace
