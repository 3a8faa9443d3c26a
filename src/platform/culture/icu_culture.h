// The current culture over ICU: its short date and its time with seconds,
// written and read in that culture's own pattern.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "platform/culture/culture.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END
namespace engine {
class Log;
}

namespace carsim::culture {

class IcuCulture final : public Culture {
public:
    // `requested` is an ICU or BCP 47 name ("de_DE", "de-DE", "root"); empty
    // means the device's culture (the locale of the environment). A name ICU
    // has no data for is logged and the invariant culture stands in for it,
    // so dates are still written and read back, in ICU's neutral pattern
    // ("2025-03-10 10:00:00").
    explicit IcuCulture(engine::Log& log, std::string_view requested = {});
    ~IcuCulture() override;
    IcuCulture(const IcuCulture&) = delete;
    IcuCulture& operator=(const IcuCulture&) = delete;

    std::string name() const override { return name_; }
    std::string formatDateTime(LocalTime t) const override;
    std::optional<LocalTime> parseDateTime(std::string_view text) const override;

    // False when the invariant culture stands in for an unknown name.
    bool known() const { return known_; }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
    std::string name_;
    bool known_ = true;
};

}  // namespace carsim::culture
