// Platform backends behind interfaces.
//
// Callers ask the engine for an interface (`engine.service<adsdk::AdSdk>()`)
// and never name the class behind it. The program chooses what it runs on:
// it installs a backend with `engine.provide<Interface>(backend)` before the
// backend's first use (GameManifest::backends runs right after the engine is
// built), and an interface nobody provided gets its registered default, the
// headless stand-in. A window front end and the tests swap backends this way;
// no caller changes.
//
// Registering the default of an interface: specialise DefaultBackend in the
// interface's header and define create() beside the stand-in.
//
//   template <>
//   struct engine::DefaultBackend<carsim::adsdk::AdSdk> {
//       static std::shared_ptr<carsim::adsdk::AdSdk> create(engine::Engine& e);
//   };
//
// A concrete class without a specialisation is its own default, built from
// the Engine& (`std::make_shared<T>(engine)`). Backends live until the engine
// ends; one that is replaced stays alive with it, so references handed out
// earlier never dangle (but only the newest one is asked from then on).
#pragma once

#include <concepts>
#include <memory>
#include <typeindex>
#include <type_traits>
#include <vector>

#include "platform/engine/asserts.h"

namespace engine {

class Engine;

// Optional base of a backend that needs to act at the start of each frame
// (deliver queued events, refresh what it shows). Called once per frame in
// the order the backends were installed, however many interfaces one serves.
class Service {
public:
    virtual ~Service() = default;
    virtual void beginFrame() {}
};

// Specialise with `static std::shared_ptr<I> create(Engine&)`.
template <class I>
struct DefaultBackend {};

template <class I>
concept HasDefaultBackend = requires(Engine& e) {
    { DefaultBackend<I>::create(e) } -> std::convertible_to<std::shared_ptr<I>>;
};

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;
    ~ServiceRegistry() { clear(); }

    template <class I, class Impl>
    Impl& provide(std::shared_ptr<Impl> backend) {
        static_assert(std::is_base_of_v<I, Impl>, "a backend must implement the interface it is provided for");
        CARSIM_ASSERT(backend, "a null backend provided");
        Impl& ref = *backend;
        Service* hook = nullptr;
        if constexpr (std::is_polymorphic_v<Impl>) hook = dynamic_cast<Service*>(backend.get());
        I* asInterface = backend.get();
        install(typeid(I), std::shared_ptr<void>(std::move(backend), asInterface), hook);
        return ref;
    }

    template <class I>
    I* find() const {
        return static_cast<I*>(lookup(typeid(I)));
    }
    template <class I>
    std::shared_ptr<I> share() const {
        return std::static_pointer_cast<I>(lookupShared(typeid(I)));
    }

    void beginFrame();
    // Releases every backend, the newest first: a backend may use older ones
    // until it goes.
    void clear();

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> backend;  // points at the interface, owns the whole object
        Service* hook;
    };
    void install(std::type_index type, std::shared_ptr<void> backend, Service* hook);
    void* lookup(std::type_index type) const;
    std::shared_ptr<void> lookupShared(std::type_index type) const;

    std::vector<Slot> slots_;                      // installation order
    std::vector<std::shared_ptr<void>> retired_;   // replaced backends, kept for references handed out
    std::vector<Service*> hooks_;                  // distinct, installation order; null once replaced
};

}  // namespace engine
