// One 60 Hz frame of the shipped "Garage" scene while its camera orbits the
// sport coupe on the turntable, with the decal panel open: the orbit turns
// the camera every physics step, the brush follows it and the stat bars and
// the viewpoint glide run every frame.
#include <benchmark/benchmark.h>

#include "flow/VehicleSelection.h"
#include "garage/BrushPaint.h"
#include "garage/Garage_Manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "shipped_data.h"

namespace {

void BM_GarageFrame(benchmark::State& state) {
    carsim::BrushPaint::paintedTexture = nullptr;
    carsim::BrushPaint::textureByProperty.clear();
    engine::Engine e(benchdata::shippedOptions());
    e.prefs().SetInt("Car1", 1);
    if (!e.scenes().loadNow("Garage")) {
        state.SkipWithError("the Garage scene does not load");
        return;
    }
    e.runFrames(1);
    auto* selection = carsim::VehicleSelection::instance.get();
    auto* garage = carsim::Garage_Manager::instance.get();
    if (!selection || !garage) {
        state.SkipWithError("the Garage scene does not start");
        return;
    }
    selection->RightBtnFun();
    e.runFor(1.5);
    garage->GaragePanel_Modify();
    garage->ModifyPanel_Decal();
    e.runFrames(60);
    for (auto _ : state) e.frame();
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GarageFrame);

}  // namespace
