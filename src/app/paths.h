// Where the program finds its scene data.
#pragma once

#include <filesystem>

namespace carsim::app {

// The installed data directory when it holds scenes, else the source tree's.
std::filesystem::path defaultDataDir();

}  // namespace carsim::app
