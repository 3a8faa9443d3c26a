/*
 * Keeps each accepted event in memory and, when a file is open, appends it there as a line of
 * JSON. The constructor decides once whether there is a file to write to; customEvent then checks,
 * stamps, stores and writes, in that order, so a failed write still leaves the event in memory.
 */
#include "platform/analytics/analytics.h"

#include <cerrno>
#include <cstring>

#include "platform/culture/culture.h"
#include "platform/engine/engine.h"

namespace carsim::analytics {

JsonLinesAnalytics::JsonLinesAnalytics(engine::Engine& e, std::filesystem::path file)
    : engine_(e), file_(std::move(file)) {
    if (file_.empty()) return;
    std::error_code ec;
    // With the error code overload a path that does not exist yet gives false instead of throwing,
    // so a new file goes on to fopen, which creates it.
    if (std::filesystem::is_directory(file_, ec)) {
        e.log().error("Analytics: " + file_.string() + " is a directory; events are not written");
        return;
    }
    out_ = std::fopen(file_.c_str(), "a");
    if (!out_)
        e.log().error("Analytics: cannot open " + file_.string() + " (" + std::strerror(errno) +
                      "); events are not written");
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (out_) std::fclose(out_);
}

Analytics::Result JsonLinesAnalytics::customEvent(std::string_view name, const nlohmann::json& parameters) {
    if (name.empty() || !(parameters.is_object() || parameters.is_null())) {
        engine_.log().warning("Analytics: an event needs a name and an object of parameters; dropped");
        return Result::InvalidData;
    }
    nlohmann::json event = {{"name", name},
                            {"parameters", parameters.is_null() ? nlohmann::json::object() : parameters},
                            {"time", culture::isoText(engine_.service<culture::WallClock>().now())}};
    events_.push_back(event);
    // Without a stream the result depends on the path: an empty one means keeping events was all
    // that was asked, a set one means opening failed, so every event reports NotWritten.
    if (!out_) return file_.empty() ? Result::Ok : Result::NotWritten;
    // Names come from game data: anything that is not UTF-8 is replaced, never written raw.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // One line per event, flushed, so a run that ends abruptly loses no event.
    bool ok = std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
    // Only the first failure is logged; later events are still tried and report their own result.
    if (!ok && !writeFailed_) {
        writeFailed_ = true;
        engine_.log().error("Analytics: writing " + file_.string() + " failed (" + std::strerror(errno) + ")");
    }
    return ok ? Result::Ok : Result::NotWritten;
}

}  // namespace carsim::analytics

std::shared_ptr<carsim::analytics::Analytics> engine::DefaultBackend<carsim::analytics::Analytics>::create(
    engine::Engine& e) {
    return std::make_shared<carsim::analytics::JsonLinesAnalytics>(e);
}
