/*
 * Expands the header's key lists into constexpr tables and answers lookups by scanning them. A key
 * added to a list there reaches these tables without an edit here.
 */
#include "core/PrefKeys.h"

#include <algorithm>

namespace carsim::keys {

namespace {

#define CARSIM_LIST_KEY(name, kind) name,
constexpr PrefKey kFixed[] = {CARSIM_FIXED_PREF_KEYS(CARSIM_LIST_KEY)};
constexpr VehicleKeySuffix kSuffixes[] = {CARSIM_VEHICLE_PREF_KEY_SUFFIXES(CARSIM_LIST_KEY)};
#undef CARSIM_LIST_KEY

#define CARSIM_LIST_NUMBERED(name) name,
constexpr NumberedKey kNumbered[] = {CARSIM_NUMBERED_PREF_KEYS(CARSIM_LIST_NUMBERED)};
#undef CARSIM_LIST_NUMBERED

}  // namespace

std::span<const PrefKey> fixedKeys() { return kFixed; }
std::span<const NumberedKey> numberedKeys() { return kNumbered; }
std::span<const VehicleKeySuffix> vehicleKeySuffixes() { return kSuffixes; }

const PrefKey* findFixedKey(std::string_view key) {
    // Thirty entries: a scan is as fast as anything cleverer.
    for (const PrefKey& k : kFixed)
        if (k.name == key) return &k;
    return nullptr;
}

// Tries exact names first, then numbered families, then vehicle suffixes.
std::optional<PrefKind> kindOfKey(std::string_view key) {
    if (const PrefKey* k = findFixedKey(key)) return k->kind;
    for (const NumberedKey& n : kNumbered) {
        // The size test keeps out a bare "Car", since all_of accepts an empty range.
        // "UnlockedVinyl_index_bolide2" also starts with the shorter prefix UnlockedVinyl_index,
        // but the rest, "_bolide2", is not all digits, so the loop goes on to the longer prefix.
        if (key.size() <= n.prefix.size() || !key.starts_with(n.prefix)) continue;
        std::string_view digits = key.substr(n.prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return PrefKind::Int;
    }
    for (const VehicleKeySuffix& s : kSuffixes)
        if (key.ends_with(s.text)) return s.kind;
    return std::nullopt;
}

}  // namespace carsim::keys
