// Date and time as the device shows them: a wall clock of local date and
// time, and the current culture, which writes and reads dates as text in its
// own general date-and-time pattern.
//
// Local date and time is civil time without a zone, as a device's clock
// shows it: adding a day adds 24 hours, and differences ignore daylight-
// saving changes. The game keeps such times as text in the store, so the
// culture that writes them must read them back.
//
// Both are backends (services.h): `e.service<WallClock>()` and
// `e.service<Culture>()`. Headless runs on the virtual engine clock get a
// virtual wall clock that scenarios and tests can move.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/services.h"

namespace carsim::culture {

using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

// Now, in local date and time.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalTime now() = 0;
};

class Culture {
public:
    virtual ~Culture() = default;
    // The culture in use as ICU names it ("de_DE"; "root" is the invariant culture).
    virtual std::string name() const = 0;
    // The culture's general date-and-time text: short date, time with seconds
    // ("10.03.2025, 10:00:00" in de_DE, "3/10/2025, 10:00:00 AM" in en_US).
    virtual std::string formatDateTime(LocalTime t) const = 0;
    // Reads back what formatDateTime writes. nullopt unless the whole text is
    // a valid date and time of this culture between the years 1 and 9999.
    virtual std::optional<LocalTime> parseDateTime(std::string_view text) const = 0;
};

// The same moment in a culture-free form, for files and scripts:
// "2025-03-10T10:00:00" (milliseconds only when there are any: "...:00.250").
std::string isoText(LocalTime t);
// Reads "YYYY-MM-DDTHH:MM:SS" (or with a blank for the T, and an optional
// ".mmm"); nullopt for anything else or an invalid date.
std::optional<LocalTime> parseIso(std::string_view text);

}  // namespace carsim::culture

template <>
struct engine::DefaultBackend<carsim::culture::WallClock> {
    static std::shared_ptr<carsim::culture::WallClock> create(engine::Engine& e);
};
template <>
struct engine::DefaultBackend<carsim::culture::Culture> {
    static std::shared_ptr<carsim::culture::Culture> create(engine::Engine& e);
};
