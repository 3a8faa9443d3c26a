#include "platform/culture/icu_culture.h"

#include <algorithm>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/ures.h>

#include "platform/engine/engine.h"

namespace carsim::culture {

namespace {

// The years a stored date may fall in; anything outside was not written by the game.
constexpr double kFirstMs = -62135596800000.0;  // 0001-01-01T00:00:00
constexpr double kLastMs = 253402300799999.0;   // 9999-12-31T23:59:59.999

// Letters, digits and the separators of ICU and BCP 47 names: what a locale
// name can hold, so nothing else reaches ICU's resource lookup.
bool plausibleName(std::string_view n) {
    if (n.empty() || n.size() > 64) return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '@' || c == '=' || c == ';' || c == '.';
    });
}

// ICU has data of its own for the locale (or for its language), not only the root's.
bool hasData(const icu::Locale& loc) {
    if (loc.isBogus()) return false;
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* rb = ures_open(nullptr, loc.getName(), &status);
    bool ok = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
    if (rb) ures_close(rb);
    return ok;
}

icu::Locale localeFor(std::string_view requested, bool& known) {
    known = true;
    if (requested.empty()) {
        // The environment's locale ("C.UTF-8" reads as en_US_POSIX).
        icu::Locale device = icu::Locale::getDefault();
        if (hasData(device)) return device;
        known = false;
        return icu::Locale::getRoot();
    }
    if (requested == "root") return icu::Locale::getRoot();
    if (!plausibleName(requested)) {
        known = false;
        return icu::Locale::getRoot();
    }
    std::string name(requested);
    icu::Locale loc;
    if (name.find('-') != std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        loc = icu::Locale::forLanguageTag(name, status);
        if (U_FAILURE(status)) loc.setToBogus();
    } else {
        loc = icu::Locale::createCanonical(name.c_str());
    }
    if (hasData(loc)) return loc;
    known = false;
    return icu::Locale::getRoot();
}

bool isSpace(UChar32 c) { return u_charType(c) == U_SPACE_SEPARATOR || c == '\t'; }

// The pattern as the game writes it: a two-digit year widened to the full
// year, so a stored date never depends on a century guess; and the narrow
// and no-break spaces of newer culture data as plain blanks, so a date
// typed or edited by hand reads the same.
icu::UnicodeString gamePattern(const icu::UnicodeString& p) {
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < p.length();) {
        char16_t c = p.charAt(i);
        if (c == '\'') {
            quoted = !quoted;
            out.append(c);
            ++i;
            continue;
        }
        if (!quoted && c == 'y') {
            int32_t run = 0;
            while (i + run < p.length() && p.charAt(i + run) == 'y') ++run;
            out.append(u'y');
            if (run != 2)
                for (int32_t k = 1; k < run; ++k) out.append(u'y');
            i += run;
            continue;
        }
        out.append(isSpace(c) ? char16_t(' ') : c);
        ++i;
    }
    return out;
}

}  // namespace

IcuCulture::IcuCulture(engine::Log& log, std::string_view requested) {
    icu::Locale loc = localeFor(requested, known_);
    std::unique_ptr<icu::DateFormat> df(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium, loc));
    auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(df.get());
    if (!sdf) {
        // Every ICU locale formats through SimpleDateFormat; this is a broken ICU data package.
        known_ = false;
        loc = icu::Locale::getRoot();
        df.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium, loc));
        sdf = dynamic_cast<icu::SimpleDateFormat*>(df.get());
    }
    df.release();
    format_.reset(sdf);
    icu::UnicodeString pattern;
    format_->toPattern(pattern);
    format_->applyPattern(gamePattern(pattern));
    // Local time is kept zone-free: the formatter reads it as if it were GMT.
    format_->setTimeZone(*icu::TimeZone::getGMT());
    // Strict about fields (no 31 February rolling into March) and literals,
    // lenient only about blanks.
    UErrorCode status = U_ZERO_ERROR;
    format_->setLenient(true);
    format_->setCalendarLenient(false);
    format_->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, true, status);
    format_->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    format_->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format_->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);

    name_ = loc.getName()[0] ? loc.getName() : "root";
    if (!known_) {
        std::string asked = requested.empty() ? std::string(icu::Locale::getDefault().getName()) : std::string(requested);
        log.warning("Culture '" + asked + "' is unknown to ICU; dates are written in the invariant culture");
    }
}

IcuCulture::~IcuCulture() = default;

std::string IcuCulture::formatDateTime(LocalTime t) const {
    icu::UnicodeString s;
    format_->format(static_cast<UDate>(t.time_since_epoch().count()), s);
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::optional<LocalTime> IcuCulture::parseDateTime(std::string_view text) const {
    icu::UnicodeString raw = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString s;
    for (int32_t i = 0; i < raw.length();) {
        UChar32 c = raw.char32At(i);
        if (isSpace(c)) s.append(char16_t(' '));
        else s.append(c);
        i += U16_LENGTH(c);
    }
    s.trim();
    if (s.isEmpty()) return std::nullopt;
    icu::ParsePosition pos(0);
    UDate d = format_->parse(s, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != s.length()) return std::nullopt;
    if (!(d >= kFirstMs && d <= kLastMs)) return std::nullopt;
    return LocalTime{std::chrono::milliseconds{static_cast<int64_t>(d)}};
}

}  // namespace carsim::culture

std::shared_ptr<carsim::culture::Culture> engine::DefaultBackend<carsim::culture::Culture>::create(engine::Engine& e) {
    return std::make_shared<carsim::culture::IcuCulture>(e.log());
}
