/*
 * Runs an endless road in which each segment looks after itself and makes the next. Start sets out
 * the segment's figures and obstacles; Update compares the car's x with the segment's two ends,
 * first to copy the segment at bornPoint, later to destroy it with what it set out. The segments
 * share prefCount, which picks the figure layout and switches obstacles on. It rises only after
 * the copy is made, so a segment's number is right only if its Start runs later than that.
 */
#include "demo/Road.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(Road)

int32_t Road::prefCount = 0;

namespace {

// Every transform below `root`, depth first: the spots of a layout.
void spotsOf(const engine::GameObject& root, std::vector<const engine::Transform*>& out) {
    // Parents come before their children and nested transforms count as spots too; root itself is
    // left out. The pointers reach into the live tree, so they are used at once and not kept.
    for (const auto& child : root.children()) {
        out.push_back(&child->transform());
        spotsOf(*child, out);
    }
}

// Obstacles are modelled lying down and stood up as they are placed.
const engine::Quat kObstacleStand = engine::Quat::euler({90, 0, 0});

}  // namespace

void Road::declare(engine::Class<Road>& c) {
    using R = Road;
    c.field("bornPoint", &R::bornPoint)
        .field("car", &R::car)
        .field("zombiePrefab", &R::zombiePrefab)
        .field("obstaclePrefab", &R::obstaclePrefab)
        .field("tmp", &R::tmp)
        .field("ZombieSpawnMap", &R::ZombieSpawnMap)
        .field("ObstaclesSpawnMap", &R::ObstaclesSpawnMap)
        .field("created", &R::created)
        .field("asd", &R::asd)
        .field("aaa", &R::aaa)
        .field("bbb", &R::bbb);
}

void Road::Awake() {
    // A copy of a segment is a new segment: what its original made is not its own.
    tmp = nullptr;
    asd = aaa = bbb = nullptr;
}

void Road::Start() {
    spawnFigures();
    if (prefCount >= kObstaclesFrom) spawnObstacles();
}

void Road::spawnFigures() {
    if (ZombieSpawnMap.empty()) return;
    const int last = static_cast<int>(ZombieSpawnMap.size()) - 1;
    // With three layouts, segment numbers 0, 1, 2, 3, 4 take entries 0, 1, 2, 2, 2: the last
    // layout repeats for good. The empty check above keeps last from being -1, which std::clamp
    // does not allow as an upper bound below 0.
    const engine::GameObject* layout = ZombieSpawnMap[static_cast<size_t>(std::clamp(prefCount, 0, last))].get();
    const engine::GameObject* figure = zombiePrefab.get();
    if (!layout) return;
    const engine::Transform& self = transform();
    engine::GameObject* spots = engine().Instantiate(*layout, self.position(), self.rotation());
    asd = spots;
    if (!figure) return;
    std::vector<const engine::Transform*> at;
    spotsOf(*spots, at);
    for (const engine::Transform* spot : at) {
        // Range leaves out its upper end, so the + 1 lets 309 come up as well: 90 possible turns
        // in whole degrees.
        const float turn = static_cast<float>(engine().random().Range(kFigureTurnMin, kFigureTurnMax + 1));
        // The turn is multiplied on the right, so it is about the template's own up axis, on top
        // of the template's rotation. The spot gives only the position.
        const engine::Quat facing = figure->transform().rotation() * engine::Quat::angleAxis(turn, engine::Vec3::up());
        spawned_.objects.emplace_back(engine().Instantiate(*figure, spot->position(), facing));
    }
}

void Road::spawnObstacles() {
    // Entry 1 is the one used, so a list of one layout is still too short.
    if (ObstaclesSpawnMap.size() <= static_cast<size_t>(kObstacleLayout)) return;
    const engine::GameObject* layout = ObstaclesSpawnMap[kObstacleLayout].get();
    if (!layout) return;
    const engine::Transform& self = transform();
    engine::GameObject* row = engine().Instantiate(*layout, self.position(), self.rotation());
    aaa = row;
    // Mirrored across the road half the time, so the gaps change sides.
    engine::Vec3 scale = row->transform().localScale();
    scale.z = engine().random().Range(0, 2) == 0 ? -1.0f : 1.0f;
    // This must come before the spots' positions are read below: they follow the row's scale, so a
    // spot at z 3 within the row lands at -3 when mirrored.
    row->transform().setLocalScale(scale);
    const engine::GameObject* block = obstaclePrefab.get();
    if (!block) return;
    std::vector<const engine::Transform*> at;
    spotsOf(*row, at);
    for (const engine::Transform* spot : at) {
        bbb = engine().Instantiate(*block, spot->position(), kObstacleStand);
        spawned_.objects.emplace_back(bbb);
    }
}

void Road::Update() {
    const engine::Transform* driver = car.get();
    const engine::Transform* end = bornPoint.get();
    if (!driver || !end) return;
    const float x = driver->position().x;
    // For a segment at x 100 the car must be beyond 110; created keeps later frames from making
    // another.
    if (x > transform().position().x + kLead && !created) {
        // Copied while created is still false, so the copy can make its own successor. Setting the
        // flag first would pass true on and end the road.
        engine::GameObject* next = engine().Instantiate(*gameObject(), end->position(), end->rotation());
        if (auto* road = next->GetComponent<Road>()) road->car = car;
        tmp = next;
        created = true;
        ++prefCount;
    }
    // Tested after the successor is made, because that is copied from this object: a car that
    // jumps past both marks in one frame still leaves a road behind it.
    if (x > end->position().x + kLead) removeSegment();
}

void Road::removeSegment() {
    // The figures and obstacles nobody hit go with their segment: behind the
    // car they can never be hit, and an endless road must not grow.
    for (const auto& ref : spawned_.objects) engine().Destroy(ref.get());
    spawned_.objects.clear();
    engine().Destroy(asd.get());
    engine().Destroy(aaa.get());
    engine().Destroy(gameObject());
}

void Road::validate(std::vector<std::string>& problems) const {
    // With the origin at 0 and bornPoint at 8, the next segment would be made only once the car is
    // beyond 10, already past the place where it belongs.
    if (!bornPoint) problems.emplace_back("bornPoint: the segment's far end is not set");
    else if (bornPoint->position().x <= transform().position().x + kLead)
        problems.push_back(fmt::format("bornPoint: at x {} the segment is too short to build the road ahead of the car "
                                       "(its far end must lie more than {} along x)",
                                       bornPoint->position().x - transform().position().x, kLead));
    if (!car) problems.emplace_back("car: the car is not set");
    if (!zombiePrefab) problems.emplace_back("zombiePrefab: no figure template");
    if (!obstaclePrefab) problems.emplace_back("obstaclePrefab: no obstacle template");
    if (ZombieSpawnMap.empty()) problems.emplace_back("ZombieSpawnMap: no figure layouts");
    for (size_t i = 0; i < ZombieSpawnMap.size(); ++i)
        if (!ZombieSpawnMap[i]) problems.push_back(fmt::format("ZombieSpawnMap[{}]: no layout", i));
    if (ObstaclesSpawnMap.size() <= static_cast<size_t>(kObstacleLayout) || !ObstaclesSpawnMap[kObstacleLayout])
        problems.push_back(fmt::format("ObstaclesSpawnMap[{}]: the obstacle layout the road uses is not set", kObstacleLayout));
}

}  // namespace carsim
