// Analytics events become one JSON object a line in the file given, appended,
// stamped with the wall clock; a file that cannot be written loses no run.
#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/engine_test_support.h"
#include "platform/culture/wall_clock.h"

namespace carsim_test {
namespace {

using carsim::analytics::Analytics;
using carsim::analytics::JsonLinesAnalytics;
using nlohmann::json;

// Each line is parsed alone, so a blank or cut-off one makes json::parse throw and fails the test.
// A file that cannot be opened gives an empty vector, which the callers' size checks catch.
std::vector<json> linesOf(const std::filesystem::path& f) {
    std::ifstream in(f);
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

TEST(Analytics, EventsAreAppendedAsJsonLinesWithNameParametersAndTime) {
    enginetest::ScratchData dir;
    auto file = dir.dir() / "events.jsonl";
    // The seeded line ends in a newline, so the first new event starts a line of its own.
    // Truncating the file instead of appending would leave two lines, not three.
    dir.write("events.jsonl", R"({"name":"earlier run","parameters":{},"time":"2025-01-01T00:00:00"})" "\n");
    engine::Engine e;
    auto& a = e.provide<Analytics>(std::make_shared<JsonLinesAnalytics>(e, file));
    e.runFor(1.5);
    EXPECT_EQ(a.customEvent("Level3", json::object()), Analytics::Result::Ok);
    EXPECT_EQ(a.customEvent("Shop", {{"item", "rim"}, {"price", 300}}), Analytics::Result::Ok);
    auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "earlier run");
    EXPECT_EQ(lines[1], json({{"name", "Level3"}, {"parameters", json::object()}, {"time", "2025-03-10T10:00:01.500"}}));
    EXPECT_EQ(lines[2]["parameters"], json({{"item", "rim"}, {"price", 300}}));
    // Counts what was sent through this object; the earlier run's line in the file is not loaded.
    EXPECT_EQ(a.events().size(), 2u);
}

TEST(Analytics, WithoutAFileEventsAreKeptOnly) {
    engine::Engine e;
    // The cast is to a reference, so a default service of another type throws std::bad_cast here.
    auto& a = dynamic_cast<JsonLinesAnalytics&>(e.service<Analytics>());
    EXPECT_EQ(a.customEvent("Level1", json::object()), Analytics::Result::Ok);
    EXPECT_TRUE(a.file().empty());
    EXPECT_EQ(a.events().size(), 1u);
}

TEST(Analytics, BadEventsAreDroppedAndNamesAreNeverWrittenRaw) {
    enginetest::ScratchData dir;
    auto file = dir.dir() / "events.jsonl";
    engine::Engine e;
    JsonLinesAnalytics a(e, file);
    // An empty name and parameters that are not an object are refused without an error in the log.
    // The single line found below shows that neither reached the file.
    EXPECT_EQ(a.customEvent("", json::object()), Analytics::Result::InvalidData);
    EXPECT_EQ(a.customEvent("x", json::array()), Analytics::Result::InvalidData);
    EXPECT_TRUE(enginetest::loggedErrors(e).empty());
    // The byte \xff is not valid UTF-8. It comes back as U+FFFD, the bytes EF BF BD, instead of
    // making the event fail.
    EXPECT_EQ(a.customEvent("line\nbreak \"quoted\" \xff", json::object()), Analytics::Result::Ok);
    auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 1u);  // the newline in the name did not split the line
    EXPECT_EQ(lines[0]["name"], "line\nbreak \"quoted\" \xef\xbf\xbd");
}

TEST(Analytics, AFileThatCannotBeOpenedIsLoggedAndTheRunGoesOn) {
    enginetest::ScratchData dir;
    // Two ways to fail: the path is itself a directory, or its parent directories do not exist.
    // The last check shows they are not created either.
    for (auto bad : {dir.dir(), dir.dir() / "no" / "such" / "dir" / "events.jsonl"}) {
        engine::Engine e;
        JsonLinesAnalytics a(e, bad);
        ASSERT_TRUE(enginetest::loggedErrorContaining(e, "events are not written")) << bad;
        EXPECT_EQ(a.customEvent("Level1", json::object()), Analytics::Result::NotWritten);
        // The event is still kept in memory although customEvent reports NotWritten.
        EXPECT_EQ(a.events().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(dir.dir() / "no"));
    }
}

}  // namespace
}  // namespace carsim_test
