// One decal stamp through the decal painter, on the CPU.
//   BM_DecalStamp: a 256 × 256 sticker landing at its own resolution (about
//   256 × 256 texels) on a 2048 × 2048 body texture. Goal: 2 ms on one core.
//   BM_DecalStamp_GarageBrush: the garage's default brush (1.98 units across)
//   on a car body of the shipped size wrapped by a 2048 × 2048 texture: the
//   stamp crosses the whole height of the side, about 300 × 1000 texels.
#include <benchmark/benchmark.h>

#include "platform/decal/decal_painter.h"
#include "platform/decal/decal_surface.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace {

struct Stamping {
    engine::Engine e;
    engine::GameObject* body = nullptr;
    engine::Texture* sticker = nullptr;
    decal::DecalOptions options;

    Stamping(engine::Vec3 boxSize, float stampSize) {
        body = e.CreateGameObject("Body");
        auto* surface = body->AddComponent<decal::DecalSurface>();
        surface->size = boxSize;
        surface->resolution = 2048;
        auto& mat = e.assets().addMaterial("BodyMat");
        body->AddComponent<engine::Renderer>()->sharedMaterial = &mat;
        // A soft disc: varied alpha, so the blend is exercised everywhere.
        sticker = &e.assets().addTexture("Sticker", 256, 256, engine::Color::clear());
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(static_cast<float>(x) - 127.5f, static_cast<float>(y) - 127.5f) / 128.0f;
                sticker->SetPixel(x, y, {1, 0.2f, 0.1f, std::clamp(1.2f - d, 0.0f, 1.0f)});
            }
        options.size = stampSize;
        options.alpha = 0.8f;
        stamp();  // the first stamp makes the body's painted texture
    }
    bool stamp() {
        return e.service<decal::DecalPainter>().CreateDecal(*body, {5, 0, 0}, engine::Quat::euler({0, -90, 0}), sticker,
                                                            options);
    }
};

void BM_DecalStamp(benchmark::State& state) {
    // The right side is 1 × 1.5 units on a 682 × 1024 tile: 682 texels per
    // unit both ways, so 0.375 units is 256 texels.
    Stamping s({2, 1.5f, 1}, 256.0f / 682.0f);
    for (auto _ : state) benchmark::DoNotOptimize(s.stamp());
    state.counters["goal_ns"] = 2e6;
}
BENCHMARK(BM_DecalStamp)->Unit(benchmark::kMicrosecond);

void BM_DecalStamp_GarageBrush(benchmark::State& state) {
    Stamping s({1.9f, 1.2f, 4.4f}, 0.6f * 3.3f);
    for (auto _ : state) benchmark::DoNotOptimize(s.stamp());
    state.counters["goal_ns"] = 2e6;
}
BENCHMARK(BM_DecalStamp_GarageBrush)->Unit(benchmark::kMicrosecond);

}  // namespace
