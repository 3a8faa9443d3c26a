/*
 * Collects the names that preference keys can be built from, then tells for a given key whether
 * the game uses it and with what kind of value. `load` builds an engine over the data directory
 * and walks the templates and every game scene, filling three sets: vehicle names, names of keyed
 * objects and names held in component fields. `kindOf` checks a key against those sets and the
 * fixed tables, so it knows only what `load` could read.
 */
#include "app/game_keys.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/game_scenes.h"
#include "core/GameManifest.h"
#include "core/PrefKeys.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_loader.h"

namespace carsim::app {

namespace {

namespace fs = std::filesystem;

// "12" but not "012", "+12" or "-1": the game writes numbers with std::to_string.
bool isIndex(std::string_view digits) {
    // A lone "0" passes, and "2147483648" is refused because it overflows int32_t.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
    int32_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() && n >= 0;
}

// A class the registry does not know arrives as null and matches nothing. Components of derived
// classes count too.
bool carries(const engine::GameObject& go, const engine::ClassInfo* cls) {
    if (!cls) return false;
    return std::any_of(go.components().begin(), go.components().end(),
                       [&](const auto& c) { return c->classInfo().isA(*cls); });
}

}  // namespace

// Problems are added to `errors` without stopping, so the result may be incomplete when any were
// reported.
GameKeys GameKeys::load(const fs::path& dataDir, std::vector<std::string>& errors) {
    GameKeys keys;
    engine::EngineOptions eo;
    eo.game = carsim::gameManifest();
    eo.dataDir = dataDir;  // reads the templates
    engine::Engine e(eo);
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Error) errors.push_back(l.text);

    const auto& registry = engine::ClassRegistry::get();
    const engine::ClassInfo* vehicle = registry.find(keys::kVehicleKeyComponent);
    std::vector<const engine::ClassInfo*> keyed;
    for (std::string_view name : keys::kObjectKeyComponents) keyed.push_back(registry.find(name));

    std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& go) {
        if (carries(go, vehicle)) keys.vehicles_.insert(go.name);
        for (const auto* cls : keyed)
            if (carries(go, cls)) keys.objects_.insert(go.name);
        for (const auto& c : go.components()) {
            for (const keys::KeyField& kf : keys::kKeyFields) {
                const engine::ClassInfo* cls = registry.find(kf.component);
                // `f` stays null unless the component is of the listed class or derives from it,
                // and the class has that field.
                const engine::FieldInfo* f = cls && c->classInfo().isA(*cls) ? cls->field(kf.field) : nullptr;
                if (!f) continue;
                engine::Json named = f->access->write(c.get());
                if (named.is_string() && !named.get_ref<const std::string&>().empty())
                    keys.named_.insert(named.get<std::string>());
            }
        }
        for (const auto& child : go.children()) visit(*child);
    };
    auto visitScene = [&](const engine::Scene& scene) {
        for (const auto& t : scene.templates()) visit(*t);
        for (const auto& r : scene.roots()) visit(*r);
    };
    // The shared templates live in a scene of their own, walked like the others.
    visitScene(e.templates().holder());

    engine::SceneLoader loader(e);
    for (const auto& name : gameScenes()) {
        const fs::path file = dataDir / "scenes" / (name + ".json");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            errors.push_back(file.string() + ": missing");
            continue;
        }
        if (auto scene = loader.loadFile(name, file, errors)) visitScene(*scene);
    }
    return keys;
}

std::optional<engine::PrefKind> GameKeys::kindOf(std::string_view key) const {
    // The first match decides, so a fixed key's kind wins over any pattern.
    if (const auto* k = keys::findFixedKey(key)) return k->kind;
    for (const auto& n : keys::numberedKeys())
        if (key.starts_with(n.prefix) && isIndex(key.substr(n.prefix.size()))) return engine::PrefKind::Int;
    // For a 10-character key and a 4-character suffix, the first 6 characters must be a vehicle's
    // name.
    for (const auto& s : keys::vehicleKeySuffixes())
        if (key.ends_with(s.text) && vehicles_.count(key.substr(0, key.size() - s.text.size()))) return s.kind;
    if (objects_.count(key) || named_.count(key)) return engine::PrefKind::Int;
    return std::nullopt;
}

}  // namespace carsim::app
