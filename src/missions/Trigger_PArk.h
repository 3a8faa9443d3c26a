// Free-roam parking offer volume: while the player's vehicle stays inside,
// the parking offer panel shows and this volume becomes the mission trigger
// that accepting the offer switches off.
#pragma once

#include "platform/engine/behaviour.h"

namespace carsim {

class Trigger_PArk : public engine::Behaviour {
    CARSIM_COMPONENT(Trigger_PArk, engine::Behaviour)

public:
    static void declare(engine::Class<Trigger_PArk>& c);
    Trigger_PArk() = default;
    Trigger_PArk(const Trigger_PArk&) = default;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace carsim
