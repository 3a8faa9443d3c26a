// One frame of the shipped "Gameplay" scene drawn at 1280 × 720 on one core,
// as `carsim play` draws it while the player drives: BM_RenderFrame is the
// world through the chase camera (tiled ground, scenery, pick-ups, mission
// volumes, the car) and the driving display over it, against a goal of a
// quarter of a 60 Hz frame; BM_RenderWorld is the world alone.
#include <benchmark/benchmark.h>

#include "core/GameManifest.h"
#include "core/PrefKeys.h"
#include "gameplay/Gameplay_Handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/render/frame_renderer.h"

namespace {

struct Driving {
    engine::Engine e{options()};
    render::Framebuffer fb;
    bool ok = false;

    Driving() {
        fb.resize(1280, 720);
        e.prefs().SetInt(carsim::keys::City, 1);
        e.prefs().SetInt(carsim::keys::ShowFPS, 1);
        if (!e.scenes().loadNow("Gameplay")) return;
        e.runFrames(2);
        carsim::Gameplay_Handler* gh = carsim::Gameplay_Handler::instance.get();
        if (!gh) return;
        gh->Drive();
        // Down the straight among the pick-ups and checkpoints, at speed.
        e.input().queueAxis("Vertical", 1);
        e.runFrames(150);
        ok = true;
    }
    static engine::EngineOptions options() {
        engine::EngineOptions o;
        o.dataDir = CARSIM_BENCH_DATA_DIR;
        o.game = carsim::gameManifest();
        return o;
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Driving d;
    if (!d.ok) return state.SkipWithError("the Gameplay scene does not start");
    render::FrameRenderer renderer(CARSIM_BENCH_DATA_DIR);
    for (auto _ : state) {
        renderer.render(d.e, d.fb);
        benchmark::DoNotOptimize(d.fb.color.data());
    }
    state.counters["triangles"] = renderer.worldStats().triangles;
    state.counters["world_pixels"] = static_cast<double>(renderer.worldStats().pixels);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderWorld(benchmark::State& state) {
    Driving d;
    if (!d.ok) return state.SkipWithError("the Gameplay scene does not start");
    render::Looks looks;
    std::vector<std::string> errors;
    looks.load(std::filesystem::path(CARSIM_BENCH_DATA_DIR) / "looks.json", errors);
    render::WorldRenderer world(looks);
    const engine::Camera* cam = render::activeCamera(d.e);
    render::CameraView view;
    view.position = cam->transform().position();
    view.rotation = cam->transform().rotation();
    const auto scenes = engine::shownScenes(d.e);
    for (auto _ : state) {
        world.draw(d.fb, scenes, view);
        benchmark::DoNotOptimize(d.fb.color.data());
    }
}
BENCHMARK(BM_RenderWorld)->Unit(benchmark::kMillisecond);

}  // namespace
