/*
 * Starts a native watchdog when the store data's keystore alias is among those in the settings
 * asset. The constructor copies the aliases and the class name; AnalyseANRThreads then matches the
 * store data against them and, on Android, starts the class. OnTestButtonClicked needs the class
 * kept in pluginClass, so it does nothing until a start has succeeded.
 */
#include "ads/ANRHandler.h"

#include <thread>

#include "platform/engine/data_asset.h"
#include "platform/engine/engine.h"

namespace carsim {

void ANRSettings::declare(engine::StructBuilder<ANRSettings>& s) {
    s.field("keystores", &ANRSettings::keystores).field("pluginClass", &ANRSettings::pluginClass);
}

CARSIM_DATA_ASSET(ANRSettings)

ANRHandler::ANRHandler(engine::Engine& e) : engine_(&e) {
    if (const ANRSettings* s = engine::dataAsset<ANRSettings>(e.assets(), "ANRSettings")) {
        keystores = s->keystores;
        pluginClassName = s->pluginClass;
    } else {
        e.log().error("'ANRSettings' not found; the ANR watchdog runs for no store account.");
    }
}

bool ANRHandler::onAndroid() const {
    return engine_->application().platform == engine::Application::Platform::Android;
}

void ANRHandler::AnalyseANRThreads() {
    engine::Log& log = engine_->log();
    storeData = engine::dataAsset<StoreData>(engine_->assets(), "StoreData");
    if (!storeData) {
        log.error("'storeData' not found, ANR-Threads will not be analysed.");
        return;
    }
    // The whole list is walked; its aliases are distinct, so at most one matches.
    for (const std::string& alias : keystores) {
        if (alias != storeData->keystoreAlias) continue;
        // A class already held is not created or started again by a repeated call. Off Android a
        // match is only logged.
        if (onAndroid() && !pluginClass) {
            auto cls = engine_->service<native::NativeBridge>().findClass(pluginClassName);
            if (!cls) {
                log.error("ANR watchdog: no native class '" + pluginClassName + "'; the watchdog does not run");
            } else if (!cls->CallStatic("create") || !cls->CallStatic("start")) {
                log.error("ANR watchdog: class '" + pluginClassName + "' lacks \"create\" or \"start\"; the watchdog does not run");
            } else {
                // Kept only once both calls have succeeded; after a failure pluginClass stays null
                // and the next analysis tries again.
                pluginClass = std::move(cls);
            }
        }
        log.info("STORE MATCHED = " + alias);
    }
}

void ANRHandler::OnTestButtonClicked() {
    if (!onAndroid() || !pluginClass) return;
    pluginClass->CallStatic("generateANROnMainThreadTEST");
    for (int i = 0; i < kTestSeconds; ++i) {
        engine_->log().error(std::to_string(i));
        // Blocks the calling thread, for at least kTestSeconds times testStep over the whole loop.
        std::this_thread::sleep_for(testStep);
    }
}

}  // namespace carsim
