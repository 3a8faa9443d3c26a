// The headless native bridge: classes by fully qualified name, static
// operations by name, and the watchdog plug-in among the platform's classes.
#include "platform/native/native_bridge.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/watchdog/anr_watchdog.h"

namespace carsim_test {
namespace {

using carsim::native::HeadlessNativeBridge;
using carsim::native::NativeBridge;

TEST(NativeBridge, FindsClassesByNameAndCallsTheirStatics) {
    HeadlessNativeBridge bridge;
    int created = 0;
    bridge.addClass("com.example.Plugin", {{"create", [&] { ++created; }}});
    EXPECT_EQ(bridge.findClass("com.example.plugin"), nullptr);  // names are exact
    EXPECT_EQ(bridge.findClass("com.example"), nullptr);
    auto cls = bridge.findClass("com.example.Plugin");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name(), "com.example.Plugin");
    EXPECT_TRUE(cls->CallStatic("create"));
    EXPECT_FALSE(cls->CallStatic("destroy"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(bridge.calls(), std::vector<std::string>{"com.example.Plugin.create"});
}

TEST(NativeBridge, TheDefaultCarriesTheWatchdogPlugin) {
    engine::Engine e;
    auto cls = e.service<NativeBridge>().findClass(carsim::watchdog::AnrWatchdog::kNativeClass);
    ASSERT_NE(cls, nullptr);
    auto& wd = e.service<carsim::watchdog::AnrWatchdog>();
    EXPECT_TRUE(cls->CallStatic("create"));
    EXPECT_TRUE(cls->CallStatic("start"));
    EXPECT_TRUE(wd.created());
    EXPECT_TRUE(wd.running());
    EXPECT_TRUE(cls->CallStatic("generateANROnMainThreadTEST"));
}

TEST(NativeBridge, AHandleThatOutlivesTheEngineCallsNothing) {
    std::shared_ptr<carsim::native::NativeClass> cls;
    {
        engine::Engine e;
        cls = e.service<NativeBridge>().findClass(carsim::watchdog::AnrWatchdog::kNativeClass);
    }
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->CallStatic("start"));  // known, but the watchdog is gone with its engine
}

}  // namespace
}  // namespace carsim_test
