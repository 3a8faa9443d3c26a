#include "platform/engine/guarded.h"

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {
namespace {

std::string describe(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void logUncaught(Component& c, std::string_view hook, const std::exception_ptr& e) {
    // Without an object the component has no engine to log to; it is not in a scene and runs no hooks.
    if (!c.gameObject()) return;
    c.engine().log().error("Exception in " + c.classInfo().name + "." + std::string(hook) + " on '" +
                           c.gameObject()->path() + "': " + describe(e));
}

void logUncaught(Log& log, std::string_view where, const std::exception_ptr& e) {
    log.error(std::string(where) + ": " + describe(e));
}

}  // namespace engine
