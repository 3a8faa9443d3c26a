// Circles a point about the world up axis at 70 x `speedMod` degrees per
// second of game time (140 by default), facing it: a camera drone around a
// landmark. The point is where `target` stands when the scene starts; the
// object turns to look at it then, and the orbit keeps it facing inward.
// Without a target the object circles `point` as the scene data gives it.
#pragma once

#include "missions/ambience.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace carsim {

class CarRotate : public engine::Behaviour {
    CARSIM_COMPONENT(CarRotate, engine::Behaviour)

public:
    static void declare(engine::Class<CarRotate>& c);
    CarRotate() = default;
    CarRotate(const CarRotate&) = default;

    static constexpr float kDegreesPerSecond = 70.0f;  // at speedMod 1

    engine::Ref<engine::GameObject> target;
    float speedMod = 2.0f;
    engine::Vec3 point{};  // world position of the centre

    void Start() override;
    void Update() override;

private:
    ambience::FrameClock clock_;
};

}  // namespace carsim
