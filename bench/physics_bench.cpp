// Trigger detection cost per physics step: the world (AABB tree broad phase)
// against a hand-written all-pairs step, for a car driving through a city of
// N trigger volumes spread over 2 km x 2 km.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/engine/physics/world.h"

namespace {

using namespace engine;
using namespace engine::physics;

constexpr float kDt = 0.02f;
constexpr float kLapRadius = 800;  // metres, around the city centre
constexpr float kSpeed = 30;       // m/s
const Vec3 kCarHalf{1, 0.7f, 2.2f};

std::vector<ColliderDesc> cityVolumes(int n) {
    std::mt19937 rng(7);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<ColliderDesc> out;
    for (int i = 0; i < n; ++i) {
        ColliderDesc d;
        d.type = ShapeType::Box;
        d.halfExtents = {u(2, 10), u(1, 4), u(2, 10)};
        d.isTrigger = true;
        d.pose.position = {u(-1000, 1000), u(0, 3), u(-1000, 1000)};
        d.pose.rotation = Quat::euler({0, u(0, 360), 0});
        d.user = static_cast<uint64_t>(i);
        out.push_back(d);
    }
    return out;
}

// Round and round the lap, steering back onto the circle.
Vec3 lapVelocity(Vec3 p) {
    Vec3 flat{p.x, 0, p.z};
    float r = length(flat);
    Vec3 radial = r > 1e-3f ? flat / r : Vec3{1, 0, 0};
    Vec3 tangent = cross(Vec3::up(), radial);
    return tangent * kSpeed + radial * (kLapRadius - r);
}

void BM_TriggerStep(benchmark::State& state) {
    World world;
    for (const ColliderDesc& d : cityVolumes(static_cast<int>(state.range(0)))) world.addCollider(d);
    BodyDesc car;
    car.pose.position = {kLapRadius, 0.7f, 0};
    car.useGravity = false;
    BodyId body = world.addBody(car);
    ColliderDesc shape;
    shape.halfExtents = kCarHalf;
    shape.body = body;
    world.addCollider(shape);

    size_t events = 0;
    for (auto _ : state) {
        world.setVelocity(body, lapVelocity(world.bodyPose(body).position));
        world.step(kDt);
        events += world.triggerEvents().size();
    }
    state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}

// The everyday case: the car under gravity on a ground box, among N volumes
// and N / 4 solid buildings, so that it is pushed out of the ground every
// step and takes the substep path near walls.
void BM_DriveOnGroundStep(benchmark::State& state) {
    World world;
    int n = static_cast<int>(state.range(0));
    ColliderDesc ground;
    ground.halfExtents = {1200, 1, 1200};
    ground.pose.position = {0, -1, 0};
    world.addCollider(ground);
    for (const ColliderDesc& d : cityVolumes(n)) world.addCollider(d);
    std::mt19937 rng(11);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < n / 4; ++i) {
        ColliderDesc b;
        b.halfExtents = {u(3, 15), u(5, 30), u(3, 15)};
        b.pose.position = {u(-1000, 1000), b.halfExtents.y, u(-1000, 1000)};
        world.addCollider(b);
    }
    BodyDesc car;
    car.pose.position = {kLapRadius, 0.7f, 0};
    BodyId body = world.addBody(car);
    ColliderDesc shape;
    shape.halfExtents = kCarHalf;
    shape.body = body;
    world.addCollider(shape);

    for (auto _ : state) {
        Vec3 v = lapVelocity(world.bodyPose(body).position);
        v.y = world.velocity(body).y;
        world.setVelocity(body, v);
        world.step(kDt);
        // Back onto the lap after a building stopped the car.
        if (length(world.velocity(body)) < 1) world.setBodyPose(body, {{kLapRadius, 0.7f, 0}, {}});
    }
}

// The step without a broad phase: the car's sweep against every volume, with
// the same exact test and the same event diffing. `aabbReject` adds the
// cheap bounds check a hand-written loop would do first.
void allPairs(benchmark::State& state, bool aabbReject) {
    std::vector<Shape> volumes;
    std::vector<Aabb> bounds;
    for (const ColliderDesc& d : cityVolumes(static_cast<int>(state.range(0)))) {
        volumes.push_back(Shape::box(d.pose.position, d.halfExtents, d.pose.rotation));
        bounds.push_back(shapeAabb(volumes.back()));
    }
    constexpr ColliderId kCar = 0xfffff;
    Shape car = Shape::box({kLapRadius, 0.7f, 0}, kCarHalf);
    PairSet pairs;
    std::vector<TriggerEvent> events;

    size_t total = 0;
    for (auto _ : state) {
        Vec3 delta = lapVelocity(car.center) * kDt;
        Aabb from = shapeAabb(car);
        Aabb reach = from.merged({from.min + delta, from.max + delta});
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (aabbReject && !bounds[i].overlaps(reach)) continue;
            if (sweepOverlaps(car, delta, volumes[i])) pairs.add(static_cast<ColliderId>(i), kCar);
        }
        car.center += delta;
        events.clear();
        pairs.diff([&](TriggerEvent::Phase phase, ColliderId trigger, ColliderId other) {
            events.push_back({trigger, other, trigger, other, phase});
        });
        total += events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["events/step"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_TriggerAllPairs(benchmark::State& state) { allPairs(state, false); }
void BM_TriggerAllPairsAabb(benchmark::State& state) { allPairs(state, true); }

BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TriggerAllPairs)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TriggerAllPairsAabb)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_DriveOnGroundStep)->Arg(1000)->Arg(10000);

}  // namespace
