/*
 * Keeps one slot per interface type, and beside the slots a list of the distinct backends that
 * want a call each frame. Replacing a backend moves the old one to retired_, so pointers from
 * earlier lookups stay valid until clear.
 */
#include "platform/engine/services.h"

#include <algorithm>

namespace engine {

void ServiceRegistry::install(std::type_index type, std::shared_ptr<void> backend, Service* hook) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.type == type; });
    if (it == slots_.end()) {
        slots_.push_back({type, std::move(backend), hook});
    } else {
        Service* old = it->hook;
        retired_.push_back(std::move(it->backend));
        it->backend = std::move(backend);
        // Set before the search below, so this slot counts for the old hook only if the same
        // backend was installed again.
        it->hook = hook;
        // The replaced backend stops hearing about frames unless it still serves another interface.
        bool stillServes = std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.hook == old; });
        // Nulled rather than erased, so the positions beginFrame is walking by index do not shift.
        if (old && !stillServes) std::replace(hooks_.begin(), hooks_.end(), old, static_cast<Service*>(nullptr));
    }
    if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void* ServiceRegistry::lookup(std::type_index type) const {
    for (const Slot& s : slots_)
        if (s.type == type) return s.backend.get();
    return nullptr;
}

std::shared_ptr<void> ServiceRegistry::lookupShared(std::type_index type) const {
    for (const Slot& s : slots_)
        if (s.type == type) return s.backend;
    return nullptr;
}

void ServiceRegistry::beginFrame() {
    // By index: a backend may install another one while it runs.
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (Service* s = hooks_[i]) s->beginFrame();
}

void ServiceRegistry::clear() {
    // Raw pointers into the backends, so they go first. The slots are then popped one by one,
    // because a vector's own clear promises no order.
    hooks_.clear();
    while (!slots_.empty()) slots_.pop_back();
    while (!retired_.empty()) retired_.pop_back();
}

}  // namespace engine
