// The game's scenes, as the program and its scenario language name them.
// Every part of src/app asks here, so that where the scene set comes from is
// written in one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace carsim::app {

const std::vector<std::string>& gameScenes();
bool isGameScene(std::string_view name);
std::string gameSceneList();  // "Splash, MainMenu, ..."

}  // namespace carsim::app
