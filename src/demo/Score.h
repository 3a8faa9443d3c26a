// A label that shows the demo's score: the figures destroyed at high speed
// in this game.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class Score : public engine::Behaviour {
    CARSIM_COMPONENT(Score, engine::Behaviour)

public:
    static void declare(engine::Class<Score>& c);
    Score() = default;
    Score(const Score&) = default;

    engine::Ref<engine::Text> text;  // its own label; taken from its object when not set

    void Start() override;
    void Update() override;
};

}  // namespace carsim
