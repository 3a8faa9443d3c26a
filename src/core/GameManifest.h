// The game as the engine sees it: the scenes it loads by name. Every program
// (the runner, validate, the scenario language, a window front end) and every
// test that runs the game's data builds its engine with this manifest and
// adds the platform backends it runs on.
#pragma once

#include "platform/engine/engine.h"

namespace carsim {

const engine::GameManifest& gameManifest();

}  // namespace carsim
