// The city at scale. BM_CityFrame/N: one 60 Hz frame of the shipped
// "Gameplay" scene while the player drives the bolide through the City, with
// every mission's objects as shipped (plus the 22 parking levels, inactive),
// 100 pedestrians, and N extra ambience behaviours spread over the City:
// rotators, look-ats, proximity volumes, texture scrollers and water, one
// fifth each. /0 is the scene alone.
//
// BM_CityHandLoop/N: the same per-object work of those N behaviours written
// by hand over plain arrays: the same turns, look rotations, box tests,
// offsets and flip-book steps, with no scene, dispatch or physics. The goal:
// BM_CityFrame/10000 within 2x of BM_CityHandLoop/10000, and 1,000 to 10,000
// growing at most linearly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driving.h"
#include "gameplay/Gameplay_Handler.h"
#include "missions/AudioReverbZone_Trigger.h"
#include "missions/Blocks_Trigger.h"
#include "missions/CarRotate.h"
#include "missions/CraneRotate.h"
#include "missions/ImageLookAt.h"
#include "missions/Lookat.h"
#include "missions/Optimization_Trigger.h"
#include "missions/Rotate.h"
#include "missions/RotateWheels.h"
#include "missions/Rotation.h"
#include "missions/Scroll_Texture.h"
#include "missions/SkyRotate.h"
#include "missions/WaterAnim2.h"
#include "missions/WindRotate.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_loader.h"

namespace citybench {

using engine::Quat;
using engine::Vec3;

constexpr int kPedestrians = 100;
// The pedestrians come from the shipped group of that name (its children are
// copied round-robin until there are kPedestrians); without it none are placed
// and the "pedestrians" counter says so.
constexpr const char* kPedestrianGroup = "Pedestrians";
constexpr int kKinds = 5;  // rotators, look-ats, volumes, scrollers, water
constexpr int kScrollMaterials = 16;
constexpr int kWaterTextures = 4;
constexpr float kSpacing = 6.0f;  // metres between extra objects

// Where object i of n stands: a grid over the City around the spawn point,
// at rooftop height so that nothing of it is in the car's way.
Vec3 spot(int i, int n) {
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    return {(static_cast<float>(i % side) - side / 2.0f) * kSpacing, 12.0f,
            (static_cast<float>(i / side) - side / 4.0f) * kSpacing};
}

// How many of the n extra objects are of kind k (objects k, k + 5, k + 10, ...).
int count(int n, int k) { return (n - k + kKinds - 1) / kKinds; }

// The variants of each kind, in this order: the rotator classes (Rotation,
// CraneRotate, SkyRotate, WindRotate, Rotate, CarRotate, RotateWheels), the
// look-ats (Lookat, ImageLookAt), the volumes (Blocks_Trigger,
// Optimization_Trigger, AudioReverbZone_Trigger), the scrollers' materials,
// the water. The objects of a kind are split into runs of one variant each.
int kinds(int k) {
    constexpr int n[kKinds] = {7, 2, 3, kScrollMaterials, 1};
    return n[k];
}

// Each object's own tuning, as a level designer sets it per object: the
// rotation per frame, the crane's and the sky's speed, the orbit's speedMod,
// the scroll speeds (`variant` 0 for x, 1 for y), the water's fps.
float rate(int k, int variant, int j) {
    if (k == 0 && variant == 0) return 1.0f + 0.5f * static_cast<float>(j % 4);
    if (k == 0 && variant == 1) return 3.0f + static_cast<float>(j % 7);
    if (k == 0 && variant == 2) return 0.5f + 0.25f * static_cast<float>(j % 3);
    if (k == 0 && variant == 5) return 0.1f + 0.05f * static_cast<float>(j % 5);
    if (k == 3) return variant == 0 ? 0.1f + 0.05f * static_cast<float>(j % 4) : 0.02f * static_cast<float>(j % 3);
    if (k == 4) return 8.0f + static_cast<float>(j % 8);
    return 0;
}

// ---------------------------------------------------------------------------
// The scene

struct City {
    engine::Engine e;
    carsim::Gameplay_Handler* gh = nullptr;
    int pedestrians = 0;
    bool ok = false;

    explicit City(int extra) : e(benchdata::shippedOptions()) {
        e.prefs().SetInt("SelectedCar", 2);  // the bolide: its vinyl scrolls, so the scrollers work
        if (!e.scenes().loadNow("Gameplay")) return;
        benchdriving::addParkingLevels(e);
        addPedestrians();
        addAmbience(extra);
        gh = benchdriving::startDriving(e);
        ok = gh != nullptr;
    }

    void addPedestrians() {
        const engine::GameObject* group = e.templates().find(kPedestrianGroup);
        if (!group || group->children().empty()) return;
        engine::GameObject* crowd = e.CreateGameObject("BenchPedestrians");
        const auto& walkers = group->children();
        for (; pedestrians < kPedestrians; ++pedestrians) {
            const engine::GameObject& one = *walkers[static_cast<size_t>(pedestrians) % walkers.size()];
            // Along both pavements of the City's straight.
            const Vec3 at{pedestrians % 2 ? 7.0f : -7.0f, 0, 10.0f + 1.5f * static_cast<float>(pedestrians)};
            e.Instantiate(one, at, one.transform().rotation(), &crowd->transform());
        }
    }

    // A prototype per variant, copied in runs and tuned per copy: all live,
    // under one root.
    void addAmbience(int n) {
        if (n == 0) return;
        engine::GameObject* protos = e.CreateGameObject("BenchPrototypes");
        protos->SetActive(false);
        engine::GameObject* centre = e.CreateGameObject("BenchOrbitCentre");
        centre->transform().setPosition({0, 12, 75});
        std::vector<engine::Material*> scrollMaterials;
        for (int i = 0; i < kScrollMaterials; ++i)
            scrollMaterials.push_back(&e.assets().addMaterial("Mat_Billboard_" + std::to_string(i)));
        std::vector<engine::Texture*> water, normals;
        for (int i = 0; i < kWaterTextures; ++i) {
            water.push_back(e.assets().texture("Tex_Water_" + std::to_string(i)));
            normals.push_back(e.assets().texture("Tex_WaterNormal_" + std::to_string(i)));
        }

        auto proto = [&](std::vector<engine::GameObject*>& kind, const char* name) {
            kind.push_back(e.CreateGameObject(name, &protos->transform()));
            return kind.back();
        };
        std::vector<engine::GameObject*> rotators, lookats, volumes, scrollers;
        auto* spin = proto(rotators, "Rotation")->AddComponent<carsim::Rotation>();
        spin->rotation = 2;
        spin->LocalRotation = true;
        spin->y = true;
        proto(rotators, "Crane")->AddComponent<carsim::CraneRotate>()->speed = 6;
        proto(rotators, "Sky")->AddComponent<carsim::SkyRotate>()->speed = 1;
        proto(rotators, "Wind")->AddComponent<carsim::WindRotate>();
        proto(rotators, "Rotate")->AddComponent<carsim::Rotate>();
        auto* orbit = proto(rotators, "Orbit")->AddComponent<carsim::CarRotate>();
        orbit->target = centre;
        orbit->speedMod = 0.2f;
        engine::GameObject* wheel = proto(rotators, "Wheel");
        wheel->AddComponent<carsim::RotateWheels>()->Wheel = &wheel->transform();

        proto(lookats, "Lookat")->AddComponent<carsim::Lookat>();
        proto(lookats, "Image")->AddComponent<carsim::ImageLookAt>();

        auto volume = [&](const char* name) {
            engine::GameObject* v = proto(volumes, name);
            auto* box = v->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {8, 30, 8};  // down to the street: the car drives through some
            box->center = {0, -10, 0};
            engine::GameObject* block = e.CreateGameObject("Block", &v->transform());
            block->SetActive(false);
            return std::pair{v, block};
        };
        const auto blocks = volume("Blocks");
        blocks.first->AddComponent<carsim::Blocks_Trigger>()->Block = blocks.second;
        const auto zone = volume("Optimization");
        zone.first->AddComponent<carsim::Optimization_Trigger>()->Parent = zone.second;
        const auto reverb = volume("Reverb");
        reverb.first->AddComponent<carsim::AudioReverbZone_Trigger>()->ReverbZone = reverb.second;

        for (engine::Material* m : scrollMaterials) {
            auto* c = proto(scrollers, "Scroller")->AddComponent<carsim::Scroll_Texture>();
            c->material = m;
            c->Scroll_X = 0.2f;
            c->Scroll_Y = 0.05f;
        }

        std::vector<engine::GameObject*> ponds;
        engine::GameObject* pond = proto(ponds, "Water");
        pond->AddComponent<engine::Renderer>()->sharedMaterial = e.assets().material("Mat_Water");
        auto* w = pond->AddComponent<carsim::WaterAnim2>();
        w->Textures = water;
        w->NormalTextures = normals;
        w->NormalMapOn = true;
        w->fps = 12;

        engine::GameObject* root = e.CreateGameObject("BenchAmbience");
        const std::array<const std::vector<engine::GameObject*>*, kKinds> groups{&rotators, &lookats, &volumes,
                                                                               &scrollers, &ponds};
        // Group by group, as a scene file lists them (a wind farm's turbines
        // one after another); each group spread over the whole City.
        for (int k = 0; k < kKinds; ++k) {
            const auto& variants = *groups[static_cast<size_t>(k)];
            const int objects = count(n, k);
            for (int j = 0; j < objects; ++j) {
                const int i = k + kKinds * j;
                const int variant = j * static_cast<int>(variants.size()) / objects;
                engine::GameObject* copy = e.Instantiate(*variants[static_cast<size_t>(variant)], spot(i, n),
                                                         Quat::euler({0, static_cast<float>(i % 360), 0}),
                                                         &root->transform());
                tune(*copy, k, variant, j);
            }
        }
    }

    static void tune(engine::GameObject& go, int k, int variant, int j) {
        if (k == 0 && variant == 0) go.GetComponent<carsim::Rotation>()->rotation = rate(k, variant, j);
        if (k == 0 && variant == 1) go.GetComponent<carsim::CraneRotate>()->speed = rate(k, variant, j);
        if (k == 0 && variant == 2) go.GetComponent<carsim::SkyRotate>()->speed = rate(k, variant, j);
        if (k == 0 && variant == 5) go.GetComponent<carsim::CarRotate>()->speedMod = rate(k, variant, j);
        if (k == 3) {
            auto* scroll = go.GetComponent<carsim::Scroll_Texture>();
            scroll->Scroll_X = rate(k, 0, j);
            scroll->Scroll_Y = rate(k, 1, j);
        }
        if (k == 4) go.GetComponent<carsim::WaterAnim2>()->fps = static_cast<int>(rate(k, 0, j));
    }
};

void BM_CityFrame(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    if (!city.ok) {
        state.SkipWithError("the Gameplay scene does not start");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        city.e.frame();
        // Back to the start every four seconds: the frame measured is always
        // one of a car at speed in the City.
        if (++frames % 240 == 0) {
            state.PauseTiming();
            city.gh->RespositionPlayer(city.gh->instantiatePoint_City);
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["pedestrians"] = city.pedestrians;
    state.counters["colliders"] = static_cast<double>(city.e.physics().colliderCount());
}
BENCHMARK(BM_CityFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The same work by hand

struct Pose {
    Vec3 p;
    Quat q;
};

struct Material {
    Vec3 offset;
    const void* mainTex = nullptr;
    const void* bumpMap = nullptr;
};

struct HandCity {
    // Rotators, by kind as in the scene: 0 per-frame own y, 1 crane own y,
    // 2 sky own z, 3 wind own x, 4 yaw with held pitch and roll, 5 orbit,
    // 6 wheel own x on the physics clock.
    struct Rotator {
        Pose pose;
        Vec3 angle;
        float rate;
        int kind;
    };
    struct Facing {
        Pose pose;
        const Pose* player;
        bool image;  // turns the way the player faces, rather than toward it
    };
    struct Volume {
        Vec3 min, max;
        bool inside;
        bool* block;
    };
    struct Scroller {
        Material* material;
        float x, y;
    };
    struct Water {
        double since;
        double period;
        int counter, shown;
        Material* material;
    };
    std::vector<Rotator> rotators;
    std::vector<Facing> facing;
    std::vector<Volume> volumes;
    std::vector<bool> blocks;
    std::vector<Scroller> scrollers;
    std::vector<Water> water;
    std::vector<Material> scrollMaterials = std::vector<Material>(kScrollMaterials), waterMaterials;
    std::array<int, kWaterTextures> textures{}, normals{};
    std::unique_ptr<bool[]> blockOn;
    Pose car;
    Vec3 centre{0, 12, 75};
    double accumulator = 0, fixedTime = 0;

    explicit HandCity(int n) {
        const int counts[kKinds] = {count(n, 0), count(n, 1), count(n, 2), count(n, 3), count(n, 4)};
        blockOn = std::make_unique<bool[]>(static_cast<size_t>(counts[2]));
        waterMaterials.resize(static_cast<size_t>(counts[4]));
        for (int k = 0; k < kKinds; ++k) {
            for (int j = 0; j < counts[k]; ++j) {
                const int i = k + kKinds * j;
                const Pose pose{spot(i, n), Quat::euler({0, static_cast<float>(i % 360), 0})};
                const int sub = j * kinds(k) / counts[k];
                switch (k) {
                    case 0: rotators.push_back({pose, pose.q.eulerAngles(), rate(k, sub, j), sub}); break;
                    case 1: facing.push_back({pose, &car, sub == 1}); break;
                    case 2:
                        volumes.push_back({pose.p + Vec3{-4, -25, -4}, pose.p + Vec3{4, 5, 4}, false,
                                           &blockOn[static_cast<size_t>(j)]});
                        break;
                    case 3:
                        scrollers.push_back({&scrollMaterials[static_cast<size_t>(sub)], rate(k, 0, j), rate(k, 1, j)});
                        break;
                    default:
                        water.push_back({0, 1.0 / rate(k, 0, j), 1, -1, &waterMaterials[static_cast<size_t>(j)]});
                        break;
                }
            }
        }
    }

    // One frame of `dt`. The wheels and the scrollers move on the physics
    // clock, as in the scene.
    void frame(float dt, float fixedDt, const Vec3& carMin, const Vec3& carMax) {
        accumulator += dt;
        for (; accumulator >= fixedDt; accumulator -= fixedDt) {
            fixedTime += fixedDt;
            for (Rotator& r : rotators)
                if (r.kind == 6) r.pose.q = (r.pose.q * Quat::angleAxis(1000 * fixedDt, Vec3::right())).normalized();
            for (const Scroller& sc : scrollers)
                sc.material->offset = {static_cast<float>(fixedTime * sc.x), static_cast<float>(fixedTime * sc.y), 0};
        }
        for (Rotator& r : rotators) {
            Quat& q = r.pose.q;
            switch (r.kind) {
                case 0: q = (q * Quat::angleAxis(r.rate, Vec3::up())).normalized(); break;
                case 1: q = (q * Quat::angleAxis(r.rate * dt, Vec3::up())).normalized(); break;
                case 2: q = (q * Quat::angleAxis(r.rate * dt, Vec3::forward())).normalized(); break;
                case 3: q = (q * Quat::angleAxis(200 * dt, Vec3::right())).normalized(); break;
                case 4:
                    r.angle.y += 100 * dt;
                    q = Quat::euler(r.angle).normalized();
                    break;
                case 5: {
                    const Quat turn = Quat::angleAxis(70 * r.rate * dt, Vec3::up());
                    r.pose.p = centre + turn * (r.pose.p - centre);
                    q = (turn * q).normalized();
                    break;
                }
                default: break;  // the wheels, above
            }
        }
        for (Facing& f : facing)
            f.pose.q = f.image ? Quat::lookRotation(f.player->q * Vec3::forward())
                               : Quat::lookRotation(f.player->p - f.pose.p, Vec3::forward());
        for (Volume& v : volumes) {
            const bool now = carMin.x <= v.max.x && carMax.x >= v.min.x && carMin.y <= v.max.y &&
                             carMax.y >= v.min.y && carMin.z <= v.max.z && carMax.z >= v.min.z;
            if (now != v.inside) *v.block = v.inside = now;
        }
        for (Water& w : water) {
            w.since += dt;
            while (w.since + 1e-6 >= w.period) {
                w.since -= w.period;
                if (++w.counter >= kWaterTextures) w.counter = 0;
            }
            if (w.counter == w.shown) continue;
            w.shown = w.counter;
            w.material->mainTex = &textures[static_cast<size_t>(w.counter)];
            w.material->bumpMap = &normals[static_cast<size_t>(w.counter)];
        }
    }
};

void BM_CityHandLoop(benchmark::State& state) {
    HandCity city(static_cast<int>(state.range(0)));
    const float dt = 1.0f / 60;
    double time = 0;
    for (auto _ : state) {
        time += dt;
        // The car on a circle through the grid, as in the scene.
        const float a = static_cast<float>(time) * 0.8f;
        city.car.p = {40 * std::sin(a), 0.5f, 40 - 40 * std::cos(a)};
        city.car.q = Quat::euler({0, 90 - a * engine::kRadToDeg, 0});
        city.frame(dt, 0.02f, city.car.p - Vec3{1, 0.5f, 2.3f}, city.car.p + Vec3{1, 0.6f, 2.3f});
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CityHandLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace citybench
