// A filling station: a trigger volume (with a box collider) the player parks
// in until the ring on the display fills, then the station offer opens. Each
// station serves once per scene load.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Filling_Point : public engine::Behaviour {
    CARSIM_COMPONENT(Filling_Point, engine::Behaviour)

public:
    static void declare(engine::Class<Filling_Point>& c);
    Filling_Point() = default;
    Filling_Point(const Filling_Point&) = default;

    // The station the player entered last (null before any, or once unloaded).
    static engine::Ref<Filling_Point> instance;

    // Ring step per physics step; the ring fills in 143 steps (2.86 s).
    static constexpr float kRingStep = 0.007f;
    // Cash a refill costs; with less the station offers an advertisement.
    static constexpr int kRefillPrice = 300;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void offerStation();

    // The player vehicle has several colliders tagged "Player": the ring
    // starts with the first one in, resets when the last one leaves, and
    // grows once per physics step however many are inside. A copy starts
    // with nobody inside.
    struct Inside {
        int playerColliders = 0;
        double lastStepFilled = -1.0;
    };
    engine::Fresh<Inside> inside_;
};

}  // namespace carsim
