#include "app/paths.h"

#include <system_error>

namespace carsim::app {

std::filesystem::path defaultDataDir() {
    std::error_code ec;
    std::filesystem::path installed = CARSIM_INSTALL_DATA_DIR;
    if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
    return CARSIM_SOURCE_DATA_DIR;
}

}  // namespace carsim::app
