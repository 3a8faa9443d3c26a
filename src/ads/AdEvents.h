// SDK events reach the ad components through these: the SDKs hand every
// event to the main thread at the start of a frame, and an event for a
// component that no longer exists (its scene was unloaded) is dropped with a
// log line instead of reaching freed memory.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/behaviour.h"
#include "platform/engine/engine.h"

namespace carsim {

// A listener function that calls `handler(component, event args...)` while
// `component` lives. `handlerName` (a literal) names it in the log line.
template <class C, class H>
auto deliverTo(C& component, std::string_view handlerName, H handler) {
    return [&e = component.engine(), ref = engine::Ref<C>(&component), cls = &component.classInfo().name,
            handlerName, handler = std::move(handler)](auto&&... args) {
        if (C* c = ref.get()) {
            handler(*c, std::forward<decltype(args)>(args)...);
            return;
        }
        e.log().info(*cls + "." + std::string(handlerName) +
                     ": the event arrived after the scene that asked for it was unloaded; dropped");
    };
}

}  // namespace carsim
