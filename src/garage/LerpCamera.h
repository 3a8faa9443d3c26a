// Glides a garage transform to the viewpoint of the panel the player opens:
// each frame it covers a share of the remaining way (CamMoveSpeed per
// second), so it slows as it arrives. Its rotation is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"

namespace carsim {

class LerpCamera : public engine::Behaviour {
    CARSIM_COMPONENT(LerpCamera, engine::Behaviour)

public:
    static void declare(engine::Class<LerpCamera>& c);
    LerpCamera() = default;
    LerpCamera(const LerpCamera&) = default;

    // The garage camera mover, set each time its object becomes active.
    static engine::Ref<LerpCamera> instance;

    engine::Ref<engine::Transform> Camera;             // what is moved
    engine::Ref<engine::Transform> initialPosition;    // viewpoint 0: the starting view
    engine::Ref<engine::Transform> PaintPosition;      // 1: paint panel
    engine::Ref<engine::Transform> DecalsPosition;     // 2: decal panel
    engine::Ref<engine::Transform> RimPosition;        // 3: rims panel
    engine::Ref<engine::Transform> SmokePosition;      // 4: smoke panel
    engine::Ref<engine::Transform> SpoilerPosition;    // 5: spoiler panel
    engine::Ref<engine::Transform> RoofSpookPosition;  // 6: roof skooper panel
    float CamMoveSpeed = 2;                            // share of the way per second
    engine::Vec3 _Cam{};                               // current destination
    bool CanLerp = false;                              // on from the first request
    int32_t LerpToIndex = 0;                           // requested viewpoint number
    engine::Vec3 currentCamPosition{};
    engine::Vec3 destinationPosition{};

    static constexpr int32_t kViewpoints = 7;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Glides to viewpoint `index` (0..6); another number keeps the current destination.
    void StartCamLerp(int index);

    void validate(std::vector<std::string>& problems) const override;

private:
    const engine::Ref<engine::Transform>* viewpoint(int32_t index) const;
};

}  // namespace carsim
