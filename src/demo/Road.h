// One segment of the demo's endless road. When it starts it sets out its
// teddy-bear figures (a layout chosen by the segment's number) and, from the
// third segment on, a row of obstacles mirrored across the road at random.
// Once the car is 10 units into it, it places a copy of itself at its far
// end, `bornPoint`; once the car is 10 units past that, it goes, with the
// figures and obstacles nobody hit, so the road stays as long as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace carsim {

class Road : public engine::Behaviour {
    CARSIM_COMPONENT(Road, engine::Behaviour)

public:
    static void declare(engine::Class<Road>& c);
    Road() = default;
    Road(const Road&) = default;

    // Segments created in this game; the car sets it back to 0 when it starts.
    static int32_t prefCount;

    engine::Ref<engine::Transform> bornPoint;        // the segment's far end, where the next one goes
    engine::Ref<engine::Transform> car;              // the car the road is built ahead of
    engine::Ref<engine::GameObject> zombiePrefab;    // a teddy-bear figure
    engine::Ref<engine::GameObject> obstaclePrefab;  // an obstacle
    engine::Ref<engine::GameObject> tmp;             // the next segment, once created
    std::vector<engine::Ref<engine::GameObject>> ZombieSpawnMap;     // figure layouts by segment number
    std::vector<engine::Ref<engine::GameObject>> ObstaclesSpawnMap;  // obstacle layouts; entry 1 is used
    bool created = false;                            // this segment has created its successor
    engine::Ref<engine::GameObject> asd;             // this segment's figure layout
    engine::Ref<engine::GameObject> aaa;             // this segment's obstacle layout
    engine::Ref<engine::GameObject> bbb;             // the last obstacle it spawned

    // The car must be this far past the segment's origin before the next
    // segment is made, and this far past bornPoint before this one goes.
    static constexpr float kLead = 10;
    static constexpr int kObstaclesFrom = 2;     // the first segment number with obstacles
    static constexpr int kObstacleLayout = 1;    // the entry of ObstaclesSpawnMap used
    static constexpr int kFigureTurnMin = 220;   // figures face a random way in [min, max], degrees
    static constexpr int kFigureTurnMax = 309;

    void Awake() override;
    void Start() override;
    void Update() override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void spawnFigures();
    void spawnObstacles();
    void removeSegment();

    // What this segment set out, so that it goes with the segment. Starts
    // empty in a copy: a new segment owns only what it spawns itself.
    struct Spawned {
        std::vector<engine::Ref<engine::GameObject>> objects;
    };
    engine::Fresh<Spawned> spawned_;
};

}  // namespace carsim
