/*
 * Supplies local date and time, either from the system clock plus the time zone's offset or from a
 * movable start plus the engine's unscaled time. The virtual clock keeps no running count: reading
 * it adds the time since launch to its start, and setting or advancing it changes only that start.
 * The factory at the end picks the virtual clock when the engine itself runs on one.
 */
#include "platform/culture/wall_clock.h"

#include <cmath>
#include <memory>

#include <unicode/timezone.h>

#include "platform/engine/engine.h"

namespace carsim::culture {

using std::chrono::milliseconds;

LocalTime SystemWallClock::now() {
    auto utc = std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
    // The zone is read once; ICU follows TZ and the system's zone file.
    static const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false marks the input as UTC; offsets come back in milliseconds, so 3600000 + 3600000
    // turns 10:00 UTC into 12:00.
    zone->getOffset(static_cast<UDate>(utc.time_since_epoch().count()), false, raw, dst, status);
    if (U_FAILURE(status)) raw = dst = 0;
    return LocalTime{utc.time_since_epoch() + milliseconds{raw + dst}};
}

LocalTime VirtualWallClock::defaultStart() {
    using namespace std::chrono;
    return LocalTime{local_days{year{2025} / March / 10}.time_since_epoch() + hours{10}};
}

VirtualWallClock::VirtualWallClock(engine::Engine& e, LocalTime start) : engine_(e), start_(start) {}

milliseconds VirtualWallClock::sinceLaunch() const {
    // Rounded: sixty steps of 1/60 s add up to a hair under one second.
    return milliseconds{std::llround(engine_.time().unscaledTime() * 1000.0)};
}

LocalTime VirtualWallClock::now() { return start_ + sinceLaunch(); }

// Takes off the elapsed time that now() adds back: setting 12:00 five seconds after launch stores
// 11:59:55.
void VirtualWallClock::set(LocalTime t) { start_ = t - sinceLaunch(); }

void VirtualWallClock::advance(milliseconds d) { start_ += d; }

}  // namespace carsim::culture

std::shared_ptr<carsim::culture::WallClock> engine::DefaultBackend<carsim::culture::WallClock>::create(
    engine::Engine& e) {
    if (e.virtualClock()) return std::make_shared<carsim::culture::VirtualWallClock>(e);
    return std::make_shared<carsim::culture::SystemWallClock>();
}
