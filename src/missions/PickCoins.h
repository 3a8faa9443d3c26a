// A coin pick-up: pays 10 cash on every entry, shows its effects and is
// removed a second of real time later (also while the game is paused). Not
// remembered: it is back whenever its scene loads again. Works without a
// gameplay controller.
#pragma once

#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace carsim {

class PickCoins : public engine::Behaviour {
    CARSIM_COMPONENT(PickCoins, engine::Behaviour)

public:
    static void declare(engine::Class<PickCoins>& c);
    PickCoins() = default;
    PickCoins(const PickCoins&) = default;

    engine::Ref<engine::GameObject> coin;        // pick-up effect, activated on pick-up
    engine::Ref<engine::GameObject> reward;      // reward display, activated on pick-up
    engine::Ref<engine::GameObject> mainObject;  // the whole coin, destroyed 1 s (real time) after pick-up
    engine::Ref<engine::AudioSource> coinaudio;  // pick-up sound

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine removeAfterPickUp();
};

}  // namespace carsim
