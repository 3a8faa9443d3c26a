// The bridge to the phone's native layer: static operations of native
// classes, found by their fully qualified names. The game calls them without
// arguments and relies on no result.
//
// The headless bridge holds the stand-ins of the native plug-ins this build
// carries (the watchdog); a phone build provides a bridge to the real
// classes (engine.provide<NativeBridge>(...)).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/services.h"

namespace carsim::native {

// A handle to one native class.
class NativeClass {
public:
    virtual ~NativeClass() = default;
    virtual const std::string& name() const = 0;
    // Calls the static operation `method`; false when the class has none of that name.
    virtual bool CallStatic(std::string_view method) = 0;
};

class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    // The class of that fully qualified name, or null when there is none.
    virtual std::shared_ptr<NativeClass> findClass(std::string_view qualifiedName) = 0;
};

// Classes registered by name with their static operations.
class HeadlessNativeBridge final : public NativeBridge {
public:
    using StaticOp = std::function<void()>;
    using Statics = std::map<std::string, StaticOp, std::less<>>;

    // Registers (or replaces) a class.
    void addClass(std::string qualifiedName, Statics statics);
    std::shared_ptr<NativeClass> findClass(std::string_view qualifiedName) override;

    // Every static call that reached a class, as "Class.method", in order.
    const std::vector<std::string>& calls() const { return *calls_; }

private:
    class Registered;
    std::map<std::string, std::shared_ptr<Registered>, std::less<>> classes_;
    // Shared with the class handles, which may outlive the bridge.
    std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace carsim::native

template <>
struct engine::DefaultBackend<carsim::native::NativeBridge> {
    // The headless bridge with the watchdog plug-in's stand-in.
    static std::shared_ptr<carsim::native::NativeBridge> create(engine::Engine& e);
};
