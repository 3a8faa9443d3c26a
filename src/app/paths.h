// Where the program finds its scene data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace carsim::app {

// The running program's own file, or empty when the system cannot say.
std::filesystem::path programPath();

// Where the program looks for its data when --data is not given, in order:
// beside the installed program (<prefix>/share/carsim/data for
// <prefix>/bin/carsim, wherever the prefix is), then the source tree it was
// built from.
std::vector<std::filesystem::path> dataDirCandidates(const std::filesystem::path& program);

struct DataDirSearch {
    std::optional<std::filesystem::path> found;  // the first candidate that holds scenes/
    std::vector<std::filesystem::path> looked;   // every candidate, in order
    std::string lookedIn() const;                // "A, B"
};
DataDirSearch findDataDir(const std::vector<std::filesystem::path>& candidates);

}  // namespace carsim::app
