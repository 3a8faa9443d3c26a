/*
 * Converts local times to and from a fixed text form, independent of culture. The parser walks the
 * text once with a shared position, then checks the values as a date and time.
 */
#include "platform/culture/culture.h"

#include <charconv>

#include <fmt/format.h>

namespace carsim::culture {

std::string isoText(LocalTime t) {
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day is not negative even before 1970: one
    // millisecond before the epoch gives the previous day and 23:59:59.999.
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss hms{t - day};
    std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                                hms.minutes().count(), hms.seconds().count());
    if (auto ms = hms.subseconds().count()) s += fmt::format(".{:03}", ms);
    return s;
}

std::optional<LocalTime> parseIso(std::string_view text) {
    using namespace std::chrono;
    size_t i = 0;
    auto number = [&](size_t digits, int& out) {
        if (i + digits > text.size()) return false;
        auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + digits, out);
        // A number that stops early is refused: for two digits, "3:" reads 3 but ends one
        // character short.
        if (ec != std::errc() || p != text.data() + i + digits) return false;
        i += digits;
        return true;
    };
    auto literal = [&](char c) {
        // A mismatch leaves the position alone, which lets the caller try 'T' and then a blank at
        // the same place.
        if (i >= text.size() || text[i] != c) return false;
        ++i;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!number(4, y) || !literal('-') || !number(2, mo) || !literal('-') || !number(2, d)) return std::nullopt;
    if (!literal('T') && !literal(' ')) return std::nullopt;
    if (!number(2, h) || !literal(':') || !number(2, mi) || !literal(':') || !number(2, s)) return std::nullopt;
    if (i < text.size() && (!literal('.') || !number(3, ms))) return std::nullopt;
    if (i != text.size()) return std::nullopt;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses dates such as 30 February; a leap second written as 60 is refused too.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return LocalTime{local_days{ymd}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms}};
}

}  // namespace carsim::culture
