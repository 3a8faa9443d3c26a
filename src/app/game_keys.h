// Every key the shipped game keeps in its store: the fixed and numbered keys of
// the key table (core/PrefKeys.h), the per-vehicle keys of each vehicle in the
// data, the names of the scene objects that serve as keys (pick-ups, taxi
// missions) and the keys scene data names (the totals the daily reward pays
// into). They are read from the data directory's scene and template files, so
// a new scene or vehicle needs no change here.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/prefs.h"

namespace carsim::app {

class GameKeys {
public:
    // Loads every template file and every scene file of the game under
    // `dataDir`; what cannot be loaded is named in `errors`.
    static GameKeys load(const std::filesystem::path& dataDir, std::vector<std::string>& errors);

    // The kind the game keeps under `key`, or nullopt when the game never uses it.
    std::optional<engine::PrefKind> kindOf(std::string_view key) const;

    const std::set<std::string, std::less<>>& vehicleNames() const { return vehicles_; }
    const std::set<std::string, std::less<>>& objectKeys() const { return objects_; }
    const std::set<std::string, std::less<>>& namedKeys() const { return named_; }  // by fields of keys::kKeyFields

private:
    std::set<std::string, std::less<>> vehicles_;
    std::set<std::string, std::less<>> objects_;
    std::set<std::string, std::less<>> named_;
};

}  // namespace carsim::app
