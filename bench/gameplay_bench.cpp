// One 60 Hz frame of the shipped "Gameplay" scene while the player drives:
// /1 as shipped (mission volumes, pick-ups, free-roam parking, taxi rides,
// destruction missions, speed cameras, pedestrians) plus the 22 parking
// levels, inactive; /0 with all of those removed. Inactive objects should
// cost nothing per frame, so the two stay close.
#include <benchmark/benchmark.h>

#include <string>

#include "driving.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/scene_loader.h"
#include "shipped_data.h"

namespace {

struct Drive {
    engine::Engine e;
    bool ok = false;

    explicit Drive(bool full) : e(benchdata::shippedOptions()) {
        if (!e.scenes().loadNow("Gameplay")) return;
        if (full) {
            benchdriving::addParkingLevels(e);
        } else {
            for (const char* path : {"FreeRoamContent/PickUps", "FreeRoamContent/ParkingOffer",
                                     "FreeRoamContent/Pedestrians", "MissionTriggers", "ParkingMissions",
                                     "TaxiMissions", "DestructionMissions", "SpeedCameras"})
                e.Destroy(e.Find(path));
        }
        ok = benchdriving::startDriving(e) != nullptr;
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
