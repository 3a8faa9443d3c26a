// The culture's date-and-time text round trips; other cultures' text, hand
// edits that break it and unknown culture names have defined results.
#include "platform/culture/icu_culture.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/culture/wall_clock.h"
#include "platform/engine/engine.h"

namespace carsim_test {
namespace {

using carsim::culture::IcuCulture;
using carsim::culture::isoText;
using carsim::culture::LocalTime;
using carsim::culture::parseIso;
using namespace std::chrono;

// The date goes through local_days, so no time zone is applied. The time parts are added as plain
// durations, so an hour of 25 would roll into the next day and not fail.
LocalTime at(int y, unsigned mo, unsigned d, int h, int mi = 0, int s = 0) {
    return LocalTime{local_days{year{y} / month{mo} / day{d}}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s}};
}

struct Written {
    const char* culture;
    const char* text;  // 2025-03-10 15:04:05 in that culture
};

class CultureText : public testing::TestWithParam<Written> {};

TEST_P(CultureText, IsTheCulturesOwnFormAndReadsBack) {
    engine::Log log;
    // The name is passed as written in the table, so the underscore and the hyphen spelling of
    // German must both be known and give the same text.
    IcuCulture c(log, GetParam().culture);
    EXPECT_TRUE(c.known());
    LocalTime t = at(2025, 3, 10, 15, 4, 5);
    EXPECT_EQ(c.formatDateTime(t), GetParam().text);
    EXPECT_EQ(c.parseDateTime(GetParam().text), t);
    // Sub-second parts are not written, and read back as whole seconds.
    EXPECT_EQ(c.parseDateTime(c.formatDateTime(t + milliseconds{750})), t);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cultures, CultureText,
                         testing::Values(Written{"en_US", "3/10/2025, 3:04:05 PM"},
                                         Written{"de_DE", "10.03.2025, 15:04:05"},
                                         Written{"de-DE", "10.03.2025, 15:04:05"},
                                         Written{"fr_FR", "10/03/2025 15:04:05"},
                                         Written{"ja_JP", "2025/03/10 15:04:05"},
                                         Written{"root", "2025-03-10 15:04:05"}),
                         [](const auto& info) {
                             // googletest wants parameter names that are unique and made of
                             // letters, digits and underscores. "de-DE" becomes "dexDE"; turning
                             // the hyphen into an underscore would clash with the "de_DE" case.
                             std::string n = info.param.culture;
                             for (char& ch : n)
                                 if (ch == '-') ch = 'x';  // the BCP 47 spelling gets a name of its own
                             return n;
                         });

TEST(Culture, ScriptsOfOtherDigitsRoundTrip) {
    engine::Log log;
    IcuCulture c(log, "ar_EG");
    LocalTime t = at(2024, 12, 31, 23, 59, 59);
    std::string text = c.formatDateTime(t);
    EXPECT_EQ(text.find("2024"), std::string::npos) << text;  // written in Arabic-Indic digits
    EXPECT_EQ(c.parseDateTime(text), t);
}

TEST(Culture, TextThatIsNotAWholeDateOfTheCultureDoesNotParse) {
    engine::Log log;
    IcuCulture de(log, "de_DE");
    // Besides text of another shape, these cover a missing time, trailing words, and fields out of
    // range: 31 February, month 13 (the day comes first in German), hour 25 and a five-digit year.
    // None may be carried over into a neighbouring valid date.
    for (const char* bad : {"", "   ", "garbage", "3/10/2025, 10:00:00 AM",  // en_US text in de_DE
                            "10.03.2025", "10.03.2025, 10:00:00 and more", "31.02.2025, 10:00:00",
                            "10.13.2025, 10:00:00", "10.03.2025, 25:00:00", "10.03.99999, 10:00:00"})
        EXPECT_EQ(de.parseDateTime(bad), std::nullopt) << bad;
    // Blanks around and inside, and other kinds of space, are not held against a date.
    EXPECT_EQ(de.parseDateTime("  10.03.2025,  10:00:00 "), at(2025, 3, 10, 10));
    IcuCulture en(log, "en_US");
    // U+202F is the narrow no-break space and U+00A0 the no-break space; either may stand before
    // AM or PM. The second line also checks the twelve-hour shift, 10 PM being hour 22.
    EXPECT_EQ(en.parseDateTime("3/10/2025, 10:00:00\u202fAM"), at(2025, 3, 10, 10));
    EXPECT_EQ(en.parseDateTime("3/10/2025, 10:00:00\u00a0PM"), at(2025, 3, 10, 22));
    EXPECT_EQ(en.parseDateTime("10.03.2025, 10:00:00"), std::nullopt);
}

TEST(Culture, AnUnknownNameIsLoggedAndTheInvariantCultureStandsIn) {
    for (const char* name : {"xx_YY", "tlh", "../../etc/passwd", "de DE", "a-very-long-name-that-no-locale-has-at-all-"
                                                                           "anywhere-in-the-world-ever"}) {
        // A fresh log for each name lets the check below demand exactly one line per failure. The
        // long name must appear in that line in full.
        engine::Log log;
        IcuCulture c(log, name);
        EXPECT_FALSE(c.known()) << name;
        EXPECT_EQ(c.name(), "root");
        ASSERT_EQ(log.lines().size(), 1u) << name;
        EXPECT_EQ(log.lines()[0].text,
                  "Culture '" + std::string(name) + "' is unknown to ICU; dates are written in the invariant culture");
        LocalTime t = at(2025, 3, 10, 10);
        EXPECT_EQ(c.formatDateTime(t), "2025-03-10 10:00:00");
        EXPECT_EQ(c.parseDateTime(c.formatDateTime(t)), t);
    }
}

TEST(Culture, ARegionICUDoesNotKnowFallsBackToItsLanguage) {
    engine::Log log;
    // The region XX is unknown but the language de is not, so this counts as known and logs
    // nothing, unlike the names in the test above.
    IcuCulture c(log, "de_XX");
    EXPECT_TRUE(c.known());
    EXPECT_EQ(c.formatDateTime(at(2025, 3, 10, 10)), "10.03.2025, 10:00:00");
    EXPECT_TRUE(log.lines().empty());
}

TEST(Culture, IsoTextRoundTripsAndRefusesWhatIsNotADate) {
    // The fraction is left out when it is zero and written with three digits otherwise, as the
    // next line shows.
    EXPECT_EQ(isoText(at(2025, 3, 10, 9, 5, 7)), "2025-03-10T09:05:07");
    EXPECT_EQ(isoText(at(2025, 3, 10, 9) + milliseconds{250}), "2025-03-10T09:00:00.250");
    EXPECT_EQ(parseIso("2025-03-10T09:05:07"), at(2025, 3, 10, 9, 5, 7));
    // A blank is accepted in place of the T, and the fraction is read back.
    EXPECT_EQ(parseIso("2025-03-10 09:05:07.250"), at(2025, 3, 10, 9, 5, 7) + milliseconds{250});
    // Each field must have its full width and lie in range: 2025 has no 29 February, hour 24 and
    // minute 60 are refused, and so are year 0000, a sign in the year, a trailing Z and a
    // one-digit month. The leap day of 2024 below is the valid counterpart.
    for (const char* bad : {"", "2025-03-10", "2025-02-29T10:00:00", "2025-03-10T24:00:00", "2025-03-10T10:60:00",
                            "0000-01-01T00:00:00", "+025-03-10T10:00:00", "2025-03-10T10:00:00Z", "2025-3-10T10:00:00"})
        EXPECT_EQ(parseIso(bad), std::nullopt) << bad;
    EXPECT_EQ(parseIso("2024-02-29T10:00:00"), at(2024, 2, 29, 10));
}

TEST(WallClock, TheVirtualOneRunsWithTheEngineAndCanBeMoved) {
    engine::Engine e;  // virtual engine clock: the default wall clock is virtual too
    auto* clock = dynamic_cast<carsim::culture::VirtualWallClock*>(&e.service<carsim::culture::WallClock>());
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->now(), carsim::culture::VirtualWallClock::defaultStart());
    e.runFor(2.0);
    // Flooring to whole seconds lets the test pass if runFor ends a fraction of a second past the
    // two seconds.
    EXPECT_EQ(floor<seconds>(clock->now()), carsim::culture::VirtualWallClock::defaultStart() + seconds{2});
    clock->set(at(2030, 1, 1, 0));
    EXPECT_EQ(clock->now(), at(2030, 1, 1, 0));
    // 25 hours back from 2030-01-01 00:00 is 2029-12-30 23:00, and the one second run afterwards
    // gives 23:00:01. The clock therefore goes on from where it was moved to.
    clock->advance(-hours{25});
    e.runFor(1.0);
    EXPECT_EQ(floor<seconds>(clock->now()), at(2029, 12, 30, 23, 0, 1));
}

TEST(WallClock, ARealTimeEngineReadsTheSystemClock) {
    engine::EngineOptions o;
    o.virtualClock = false;
    engine::Engine e(o);
    auto& clock = e.service<carsim::culture::WallClock>();
    EXPECT_NE(dynamic_cast<carsim::culture::SystemWallClock*>(&clock), nullptr);
    // Within a day of UTC whatever the zone: it reads the real date, not the virtual one.
    auto utc = floor<seconds>(system_clock::now()).time_since_epoch();
    // Zone offsets run from 12 hours behind UTC to 14 ahead, so a local clock differs from UTC by
    // fewer than 15 whole hours. The virtual start date would be much further off.
    EXPECT_LT(abs(duration_cast<hours>(clock.now().time_since_epoch() - utc).count()), 15);
}

}  // namespace
}  // namespace carsim_test
