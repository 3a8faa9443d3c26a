// The game's scenes loaded in the background while the store's writer thread
// commits every frame and the watchdog's thread watches the main thread: three
// threads besides the main one, run under ThreadSanitizer (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "core/GameManifest.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/prefs.h"
#include "platform/engine/prefs_test_support.h"
#include "platform/watchdog/anr_watchdog.h"

namespace backgroundloadstest {
namespace {

TEST(BackgroundLoads, EveryGameSceneLoadsWhileTheStoreWritesAndTheWatchdogWatches) {
    prefstest::TempDir dir;
    engine::EngineOptions o = enginetest::shippedData();
    o.prefsPath = dir / "prefs.sqlite3";
    engine::Engine e(o);
    auto& watchdog = e.service<carsim::watchdog::AnrWatchdog>();
    watchdog.onStall([](const carsim::watchdog::AnrWatchdog::Stall&) {});
    watchdog.create();
    watchdog.start();
    ASSERT_TRUE(watchdog.running());
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));

    int32_t frames = 0;
    for (const std::string& name : carsim::gameManifest().scenes) {
        if (name == "Splash") continue;  // it moves on to the menu by itself
        SCOPED_TRACE(name);
        auto op = e.scenes().LoadSceneAsync(name);
        ASSERT_NE(op, nullptr);
        for (int i = 0; i < 600 && !op->isDone(); ++i) {
            e.prefs().SetInt("BackgroundLoadFrame", ++frames);
            e.frame();
        }
        ASSERT_TRUE(op->isDone());
        EXPECT_FALSE(op->failed());
        EXPECT_EQ(e.scenes().activeScene()->name(), name);
    }
    const engine::PrefSaveResult saved = e.prefs().waitDurable();
    EXPECT_TRUE(saved.saved) << saved.message();
    auto reread = engine::PrefStore::open(o.prefsPath, [](const std::string&) {}, engine::PrefAccess::ReadOnly);
    EXPECT_EQ(reread->GetInt("BackgroundLoadFrame"), frames);
}

}  // namespace
}  // namespace backgroundloadstest
