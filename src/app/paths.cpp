/*
 * Locates the data directory by trying candidates in order, the one relative to the running
 * executable before the source tree's. An empty program path simply drops the first candidate.
 */
#include "app/paths.h"

#include <system_error>

namespace carsim::app {

namespace fs = std::filesystem;

fs::path programPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

std::vector<fs::path> dataDirCandidates(const fs::path& program) {
    std::vector<fs::path> out;
    if (!program.empty()) out.push_back((program.parent_path() / CARSIM_DATA_FROM_PROGRAM).lexically_normal());
    out.emplace_back(CARSIM_SOURCE_DATA_DIR);
    return out;
}

DataDirSearch findDataDir(const std::vector<fs::path>& candidates) {
    DataDirSearch s;
    s.looked = candidates;
    // With an error code, a candidate that cannot be examined counts as not found instead of
    // throwing.
    std::error_code ec;
    for (const auto& c : candidates)
        if (fs::is_directory(c / "scenes", ec)) {
            s.found = c;
            break;
        }
    return s;
}

std::string DataDirSearch::lookedIn() const {
    std::string out;
    for (const auto& p : looked) out += (out.empty() ? "" : ", ") + p.string();
    return out;
}

}  // namespace carsim::app
