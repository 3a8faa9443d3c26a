// Starts the native application-not-responding watchdog for the store
// accounts that want it. The ads manager makes one and asks it once, when
// the manager starts: on Android, a build whose store alias is one of the
// accounts gets the watchdog plug-in, reached through the native bridge.
//
// The accounts and the plug-in's class name are settings of the build: the
// data asset "ANRSettings" in data/assets.json.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ads/StoreData.h"
#include "platform/native/native_bridge.h"

namespace engine {
class Engine;
}

namespace carsim {

struct ANRSettings {
    static constexpr const char* kStructName = "ANRSettings";
    static void declare(engine::StructBuilder<ANRSettings>& s);

    std::vector<std::string> keystores;  // store account aliases the watchdog runs for
    std::string pluginClass;             // fully qualified name of the plug-in's native class
};

class ANRHandler {
public:
    // Reads the accounts and the class name from the build's "ANRSettings";
    // without it (logged) the watchdog runs for no account.
    explicit ANRHandler(engine::Engine& e);

    const StoreData* storeData = nullptr;            // loaded by AnalyseANRThreads
    std::shared_ptr<native::NativeClass> pluginClass;  // the plug-in, once started
    std::vector<std::string> keystores;
    std::string pluginClassName;

    // The test hook's bounded wait: kTestSeconds steps of testStep.
    static constexpr int kTestSeconds = 60;
    std::chrono::milliseconds testStep{1000};

    // Loads "StoreData" and starts the plug-in ("create", then "start") when
    // its alias is one of the accounts, exactly as written, and the game runs
    // on Android; logs "STORE MATCHED = " and the alias on any platform.
    void AnalyseANRThreads();
    // Android, watchdog started: asks the plug-in to make the main thread
    // unresponsive and holds the calling thread for 60 steps, logging each.
    void OnTestButtonClicked();

private:
    bool onAndroid() const;
    engine::Engine* engine_;
};

}  // namespace carsim
