// The demo's scene buttons: quit, play "Game" again, or take the car's
// splattered texture back to the painting scene "scene". Both scenes load
// directly, without the loading screen.
#pragma once

#include <string_view>

#include "platform/engine/behaviour.h"

namespace carsim {

class Exit : public engine::Behaviour {
    CARSIM_COMPONENT(Exit, engine::Behaviour)

public:
    static void declare(engine::Class<Exit>& c);
    Exit() = default;
    Exit(const Exit&) = default;

    static constexpr std::string_view kGameScene = "Game";
    static constexpr std::string_view kPaintingScene = "scene";

    void ExitGame();
    void RetryGame();
    // Makes the body's texture at game over the painted texture of the run
    // (the one the painting scene's brush receives and the next game's car
    // starts with) and loads the painting scene. Before any game has ended
    // there is nothing to hand back and the painted texture stays.
    void Garage();
};

}  // namespace carsim
