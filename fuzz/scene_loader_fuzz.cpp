// Scene files are outside input: any text must give a scene or a list of
// errors, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameManifest.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine for the whole run, never torn down, with the game's shared
    // assets and templates so that "from" and asset names resolve.
    static engine::Engine* e = [] {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = CARSIM_SOURCE_DATA_DIR;
        return new engine::Engine(o);
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    auto scene = engine::SceneLoader(*e).parse("MainMenu", text, "fuzz.json", errors);
    if (!scene && errors.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
