#include "core/GameManifest.h"

namespace carsim {

const engine::GameManifest& gameManifest() {
    // A new scene joins here together with its file under data/scenes/.
    static const engine::GameManifest manifest{
        .scenes = {"Splash", "MainMenu", "Garage", "Gameplay", "Gameplay_City", "Gameplay_Stunts",
                   // the decal demo: its road and its painting screen
                   "Game", "scene"},
        .backends = {},
    };
    return manifest;
}

}  // namespace carsim
