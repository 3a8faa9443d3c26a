// Every key the game keeps in the preference store, with its kind.
//
// Absent values: 0 for Int keys, "" for String keys; flags are 0/1 with 1 the
// non-default state. Four forms of key:
//   fixed       a literal                         keys::TotalCash
//   numbered    literal + decimal, no separator   keys::Car(3) == "Car3"
//   per-vehicle vehicle name + suffix             keys::vehicleKey(name, keys::CurrentRim_index)
//   per-object  a scene object's own name         keys::objectKey(pickup.name())
// plus the totals a daily reward pays into, whose names come from scene data.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/prefs.h"

namespace carsim::keys {

using engine::PrefKey;
using engine::PrefKind;

// The fixed keys, declared once: each entry becomes a constant of that name and
// a row of fixedKeys(). X(name, kind); the key text is the name.
#define CARSIM_FIXED_PREF_KEYS(X)                                                                     \
    /* Economy: totals, read and written back in one step by whoever pays or charges. */              \
    X(TotalCash, Int)                                                                                 \
    X(TotalDiamond, Int)                                                                              \
    /* Vehicles: index of the chosen vehicle (ownership is numbered, see Car). */                     \
    X(SelectedCar, Int)                                                                               \
    /* World for the next gameplay scene, one-hot; all 0 means the city. */                           \
    X(City, Int)                                                                                      \
    X(Offroad, Int)                                                                                   \
    X(SeaPort, Int)                                                                                   \
    X(Airport, Int)                                                                                   \
    X(StuntsArena, Int)                                                                               \
    /* Mode of the next gameplay scene, and where the main menu opens (1 = challenges panel). */      \
    X(EnableParking, Int)                                                                             \
    X(EnableStunts, Int)                                                                              \
    X(mmmain, Int)                                                                                    \
    /* Missions: level/course to play and the highest one the lists offer. */                         \
    X(SelectedParkingMission, Int)                                                                    \
    X(UnlockedParkingMissions, Int)                                                                   \
    X(SelectedStuntMission, Int)                                                                      \
    X(UnlockedStuntsMissions, Int)                                                                    \
    /* Settings of the main menu. Audio/Music: 1 = off. Graphics: 0 medium, 1 low, 2 high, 3 ultra.   \
       ControllsType: 0 arrows, 1 steering wheel, 2 tilt. */                                          \
    X(Audio, Int)                                                                                     \
    X(Music, Int)                                                                                     \
    X(Graphics, Int)                                                                                  \
    X(ControllsType, Int)                                                                             \
    X(ShowFPS, Int)                                                                                   \
    X(ShowShadows, Int)                                                                               \
    X(ShowAntiAlias, Int)                                                                             \
    X(ShowLensFlares, Int)                                                                            \
    X(GameSound, Int)                                                                                 \
    /* Rate-us prompt: offer it at the next menu start / the player has rated. */                     \
    X(RateUsPanel, Int)                                                                               \
    X(CanShowRateUs, Int)                                                                             \
    /* Written 0 when the garage starts; nothing reads it. */                                         \
    X(Save, Int)                                                                                      \
    /* Daily reward: claim time and next-reward time as culture date-time text, next day's index. */  \
    X(Reward_Claim_Datetime, String)                                                                  \
    X(NextReward_Datetime, String)                                                                    \
    X(Next_Reward_Index, Int)

#define CARSIM_DECLARE_PREF_KEY(name, kind) inline constexpr PrefKey name{#name, PrefKind::kind};
CARSIM_FIXED_PREF_KEYS(CARSIM_DECLARE_PREF_KEY)
#undef CARSIM_DECLARE_PREF_KEY

// "SelectedParkingMission" and "UnlockedParkingMissions" count the parking
// levels 0 .. kParkingLevels - 1; after the last the first follows.
inline constexpr int32_t kParkingLevels = 22;

// Every fixed key, in the order declared above.
std::span<const PrefKey> fixedKeys();

// The fixed key with exactly this text, or nullptr (numbered, per-vehicle and
// per-object keys are not fixed).
const PrefKey* findFixedKey(std::string_view key);

// A family of integer keys "<prefix><n>": Car(3) == "Car3".
struct NumberedKey {
    std::string_view prefix;
    std::string operator()(int32_t n) const { return std::string(prefix) + std::to_string(n); }
};

// X(name); the prefix text is the name.
#define CARSIM_NUMBERED_PREF_KEYS(X)                                                           \
    X(Car)                        /* 1 = vehicle n owned; Car0 is written 1 by the selection */ \
    X(UnlockedRim_index)          /* 1 = rim n bought (rim 0 written 1 by the rims panel) */    \
    X(UnlockedVinyl_index)        /* 1 = vinyl n of the normal row bought */                   \
    X(UnlockedVinyl_index_bolide) /* 1 = vinyl n of the bolide row bought */                   \
    X(UnlockedSpoiler_index)      /* 1 = spoiler n bought */                                   \
    X(UnlockedSkooper_index)      /* 1 = skooper n bought */

#define CARSIM_DECLARE_NUMBERED_KEY(name) inline constexpr NumberedKey name{#name};
CARSIM_NUMBERED_PREF_KEYS(CARSIM_DECLARE_NUMBERED_KEY)
#undef CARSIM_DECLARE_NUMBERED_KEY

std::span<const NumberedKey> numberedKeys();

// The tail of a per-vehicle key and the kind stored under it.
struct VehicleKeySuffix {
    std::string_view text;
    PrefKind kind;
};

// X(name, kind); the suffix text is the name. The two colour suffixes hold
// colour strings although they end in "_index". For vinyl, spoiler and skooper
// the key's presence means the item is fitted: delete to remove it (0 fits item 0).
#define CARSIM_VEHICLE_PREF_KEY_SUFFIXES(X) \
    X(CurrentRim_index, Int)                \
    X(CurrentTire_index, Int)               \
    X(CurrentVinyl_index, Int)              \
    X(CurrentSpoiler_index, Int)            \
    X(CurrentSkooper_index, Int)            \
    X(CurrentColor_index, String)           \
    X(CurrentSmoke_index, String)

#define CARSIM_DECLARE_VEHICLE_SUFFIX(name, kind) inline constexpr VehicleKeySuffix name{#name, PrefKind::kind};
CARSIM_VEHICLE_PREF_KEY_SUFFIXES(CARSIM_DECLARE_VEHICLE_SUFFIX)
#undef CARSIM_DECLARE_VEHICLE_SUFFIX

std::span<const VehicleKeySuffix> vehicleKeySuffixes();

// `vehicleName` is the vehicle object's name; two vehicles of the same name
// share their keys.
inline std::string vehicleKey(std::string_view vehicleName, const VehicleKeySuffix& suffix) {
    std::string k;
    k.reserve(vehicleName.size() + suffix.text.size());
    k.append(vehicleName).append(suffix.text);
    return k;
}

// A pick-up or taxi mission is remembered under its own object name (an
// integer flag); renaming the object in the scene data forgets it.
constexpr std::string_view objectKey(std::string_view objectName) { return objectName; }

// The components whose object's name is a key of its own (through objectKey),
// and the one whose object's name prefixes the per-vehicle keys (through
// vehicleKey). The command line reads the shipped scenes through these to know
// every key the game uses: a component that keys the store by its object's
// name belongs in this list.
inline constexpr std::string_view kObjectKeyComponents[] = {"CashCollect_Trigger", "DiamondCollect_Trigger",
                                                            "TaxiMission_Handler"};
inline constexpr std::string_view kVehicleKeyComponent = "PlayerVehicle_Settings";

// Text fields of scene data that name an integer key the component adds to:
// the daily reward's payer names the totals it pays into. A component that
// takes a key from its data belongs in this list too.
struct KeyField {
    std::string_view component, field;
};
inline constexpr KeyField kKeyFields[] = {{"CustomRewardMethods", "cashRewardID"},
                                         {"CustomRewardMethods", "diamondRewardID"}};

// The kind a key of any known form holds: fixed, numbered (prefix followed by
// at least one digit) or per-vehicle (ends with a suffix). nullopt for anything
// else, such as per-object keys, which are integers named by scene data.
std::optional<PrefKind> kindOfKey(std::string_view key);

}  // namespace carsim::keys
