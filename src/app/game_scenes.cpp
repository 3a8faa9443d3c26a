#include "app/game_scenes.h"

#include "platform/engine/scene_manager.h"

namespace carsim::app {

const std::vector<std::string>& gameScenes() { return engine::SceneManager::sceneNames(); }

bool isGameScene(std::string_view name) { return engine::SceneManager::isSceneName(name); }

std::string gameSceneList() {
    std::string s;
    for (const auto& n : gameScenes()) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace carsim::app
