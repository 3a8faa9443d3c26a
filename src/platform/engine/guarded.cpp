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

void logUncaught(Component& c, std::string_view hook, std::string_view what) {
    std::string msg = "Exception in " + c.classInfo().name + "." + std::string(hook);
    if (c.gameObject()) msg += " on '" + c.gameObject()->path() + "'";
    msg += ": " + std::string(what);
    if (c.gameObject()) c.engine().log().error(std::move(msg));
}

void logUncaught(Component& c, std::string_view hook, const std::exception_ptr& e) {
    logUncaught(c, hook, describe(e));
}

void logUncaught(Log& log, std::string_view where, const std::exception_ptr& e) {
    log.error(std::string(where) + ": " + describe(e));
}

}  // namespace engine
