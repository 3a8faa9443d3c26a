/*
 * Serves native classes from a table filled by addClass, with ordinary functions standing for
 * their static methods. Handles from findClass run those functions and record each call in a log
 * shared with the bridge.
 */
#include "platform/native/native_bridge.h"

#include "platform/engine/engine.h"
#include "platform/watchdog/anr_watchdog.h"

namespace carsim::native {

class HeadlessNativeBridge::Registered final : public NativeClass {
public:
    Registered(std::shared_ptr<std::vector<std::string>> calls, std::string name, Statics statics)
        : calls_(std::move(calls)), name_(std::move(name)), statics_(std::move(statics)) {}
    const std::string& name() const override { return name_; }
    bool CallStatic(std::string_view method) override {
        auto it = statics_.find(method);
        if (it == statics_.end()) return false;
        // Recorded before the operation runs, so nested calls are listed in the order they began
        // and one that throws is still listed.
        calls_->push_back(name_ + "." + std::string(method));
        it->second();
        return true;
    }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    std::string name_;
    Statics statics_;
};

void HeadlessNativeBridge::addClass(std::string qualifiedName, Statics statics) {
    // The name is copied here and moved only in the next statement, where it becomes the key.
    auto c = std::make_shared<Registered>(calls_, qualifiedName, std::move(statics));
    // Handles already given out keep the replaced class alive with its old operations.
    classes_[std::move(qualifiedName)] = std::move(c);
}

std::shared_ptr<NativeClass> HeadlessNativeBridge::findClass(std::string_view qualifiedName) {
    auto it = classes_.find(qualifiedName);
    return it == classes_.end() ? nullptr : it->second;
}

}  // namespace carsim::native

std::shared_ptr<carsim::native::NativeBridge> engine::DefaultBackend<carsim::native::NativeBridge>::create(
    engine::Engine& e) {
    auto bridge = std::make_shared<carsim::native::HeadlessNativeBridge>();
    carsim::watchdog::AnrWatchdog::registerPlugin(*bridge, e);
    return bridge;
}
