/*
 * Answers questions about the scene set straight from the game manifest and keeps no copy, so
 * list, membership test and message text agree.
 */
#include "app/game_scenes.h"

#include "core/GameManifest.h"

namespace carsim::app {

const std::vector<std::string>& gameScenes() { return carsim::gameManifest().scenes; }

bool isGameScene(std::string_view name) { return carsim::gameManifest().hasScene(name); }

std::string gameSceneList() {
    std::string s;
    for (const auto& n : gameScenes()) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace carsim::app
