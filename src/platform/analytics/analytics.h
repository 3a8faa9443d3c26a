// What the game posts to the analytics service: named custom events.
//
// The headless stand-in keeps the events of the run and, when given a file,
// appends each as one line of JSON: {"name": ..., "parameters": {...},
// "time": "2025-03-10T10:00:05.250"} (local date and time of the wall clock).
// A phone build provides a binding to the real service instead
// (engine.provide<Analytics>(...)).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/services.h"

namespace engine {
class Engine;
}

namespace carsim::analytics {

class Analytics {
public:
    enum class Result { Ok, InvalidData, NotWritten };
    virtual ~Analytics() = default;
    // Posts one event; `parameters` is a JSON object (empty for none).
    virtual Result customEvent(std::string_view name, const nlohmann::json& parameters) = 0;
};

class JsonLinesAnalytics final : public Analytics {
public:
    // No file: the events are only kept. A file is opened for appending now,
    // created if missing; one that cannot be opened is logged and the events
    // are kept but not written.
    explicit JsonLinesAnalytics(engine::Engine& e, std::filesystem::path file = {});
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    Result customEvent(std::string_view name, const nlohmann::json& parameters) override;

    // Every event accepted in this run, as written.
    const std::vector<nlohmann::json>& events() const { return events_; }
    const std::filesystem::path& file() const { return file_; }

private:
    engine::Engine& engine_;
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    bool writeFailed_ = false;
    std::vector<nlohmann::json> events_;
};

}  // namespace carsim::analytics

template <>
struct engine::DefaultBackend<carsim::analytics::Analytics> {
    static std::shared_ptr<carsim::analytics::Analytics> create(engine::Engine& e);
};
