// The platform log: lines recorded with the frame and the time they were written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    uint64_t frame;
    double time;  // game time
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    void write(LogLevel level, std::string text);

    const std::vector<LogLine>& lines() const { return lines_; }
    // Sinks see every line as it is written (the tour, the console).
    void addSink(Sink s) { sinks_.push_back(std::move(s)); }
    // Frame and time stamps come from the frame loop.
    void setClock(std::function<std::pair<uint64_t, double>()> now) { now_ = std::move(now); }

private:
    std::vector<LogLine> lines_;
    std::vector<Sink> sinks_;
    std::function<std::pair<uint64_t, double>()> now_;
};

std::string_view levelName(LogLevel l);

}  // namespace engine
