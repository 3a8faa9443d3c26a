/*
 * Guards the names and types under which progress is stored. A table written out by hand is
 * compared with the fixed keys in both directions, then the builders for numbered, per-vehicle and
 * per-object keys are checked against literal strings, and kindOfKey against both sorts. The last
 * tests use a PrefStore to show how an absent key differs from a stored zero. A changed spelling
 * or type here would mean that values already saved are no longer found.
 */
#include "core/PrefKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace keys = carsim::keys;
using engine::PrefKind;
using engine::PrefStore;

// Uses plain strings instead of the constants under test, so a renamed constant cannot change both
// sides at once.
struct Expected {
    const char* key;
    PrefKind kind;
};

// The stored-progress contract as other builds and saved files know it,
// spelled out independently of the header (misspellings are part of it).
const Expected kContract[] = {
    {"TotalCash", PrefKind::Int},
    {"TotalDiamond", PrefKind::Int},
    {"SelectedCar", PrefKind::Int},
    {"City", PrefKind::Int},
    {"Offroad", PrefKind::Int},
    {"SeaPort", PrefKind::Int},
    {"Airport", PrefKind::Int},
    {"StuntsArena", PrefKind::Int},
    {"EnableParking", PrefKind::Int},
    {"EnableStunts", PrefKind::Int},
    {"mmmain", PrefKind::Int},
    {"SelectedParkingMission", PrefKind::Int},
    {"UnlockedParkingMissions", PrefKind::Int},
    {"SelectedStuntMission", PrefKind::Int},
    {"UnlockedStuntsMissions", PrefKind::Int},
    {"Audio", PrefKind::Int},
    {"Music", PrefKind::Int},
    {"Graphics", PrefKind::Int},
    {"ControllsType", PrefKind::Int},
    {"ShowFPS", PrefKind::Int},
    {"ShowShadows", PrefKind::Int},
    {"ShowAntiAlias", PrefKind::Int},
    {"ShowLensFlares", PrefKind::Int},
    {"GameSound", PrefKind::Int},
    {"RateUsPanel", PrefKind::Int},
    {"CanShowRateUs", PrefKind::Int},
    {"Save", PrefKind::Int},
    {"Reward_Claim_Datetime", PrefKind::String},
    {"NextReward_Datetime", PrefKind::String},
    {"Next_Reward_Index", PrefKind::Int},
};

TEST(PrefKeys, TheFixedTableIsExactlyTheStoredContract) {
    std::set<std::string> inTable;
    // insert reports false for a name already present, so a key listed twice in the table fails
    // here.
    for (const auto& k : keys::fixedKeys()) EXPECT_TRUE(inTable.insert(std::string(k.name)).second) << k.name;
    // Equal sizes, together with each contract key being found below, leave no room for an extra
    // key in the table.
    EXPECT_EQ(inTable.size(), std::size(kContract));
    for (const auto& e : kContract) {
        const engine::PrefKey* k = keys::findFixedKey(e.key);
        // Stops here on a missing key, because the next lines dereference the pointer.
        ASSERT_NE(k, nullptr) << e.key;
        EXPECT_EQ(k->name, e.key);
        EXPECT_EQ(k->kind, e.kind) << e.key;
    }
}

TEST(PrefKeys, FindFixedKeyMatchesWholeKeysOnly) {
    // Covers a change of case, a trailing blank, a mere beginning of a key, and numbered and
    // per-vehicle keys, which are not in the fixed table.
    for (const char* notFixed : {"totalcash", "TotalCash ", "Total", "Car3", "Car", "", "MuscleCurrentRim_index"})
        EXPECT_EQ(keys::findFixedKey(notFixed), nullptr) << notFixed;
    // Compares addresses: the lookup returns the table's own entry, not a copy. The 26 is the
    // place of Save counted from 0, so a key inserted before it changes this number.
    EXPECT_EQ(keys::findFixedKey("Save"), &keys::fixedKeys()[26]);
}

TEST(PrefKeys, NamedConstantsCarryTheirKeyAndKind) {
    EXPECT_EQ(keys::TotalCash.name, "TotalCash");
    EXPECT_EQ(keys::ControllsType.name, "ControllsType");
    EXPECT_EQ(keys::NextReward_Datetime.kind, PrefKind::String);
    EXPECT_EQ(keys::Next_Reward_Index.kind, PrefKind::Int);
}

// The built key is held as a std::string of its own, so each row stays valid until the loop at the
// end compares it.
struct Built {
    std::string got;
    const char* want;
};

// The expected strings show that number or suffix follows directly: "Car" and 12 give Car12. A
// vehicle name is taken as it stands, "(Clone)" included, and an object key is the object's name
// unchanged.
TEST(PrefKeys, BuildersAppendWithoutSeparator) {
    const Built cases[] = {
        {keys::Car(0), "Car0"},
        {keys::Car(3), "Car3"},
        {keys::Car(12), "Car12"},
        {keys::UnlockedRim_index(0), "UnlockedRim_index0"},
        {keys::UnlockedVinyl_index(7), "UnlockedVinyl_index7"},
        {keys::UnlockedVinyl_index_bolide(7), "UnlockedVinyl_index_bolide7"},
        {keys::UnlockedSpoiler_index(2), "UnlockedSpoiler_index2"},
        {keys::UnlockedSkooper_index(10), "UnlockedSkooper_index10"},
        {keys::vehicleKey("Muscle_01(Clone)", keys::CurrentRim_index), "Muscle_01(Clone)CurrentRim_index"},
        {keys::vehicleKey("Bolide", keys::CurrentTire_index), "BolideCurrentTire_index"},
        {keys::vehicleKey("Bolide", keys::CurrentVinyl_index), "BolideCurrentVinyl_index"},
        {keys::vehicleKey("Bolide", keys::CurrentSpoiler_index), "BolideCurrentSpoiler_index"},
        {keys::vehicleKey("Bolide", keys::CurrentSkooper_index), "BolideCurrentSkooper_index"},
        {keys::vehicleKey("Bolide", keys::CurrentColor_index), "BolideCurrentColor_index"},
        {keys::vehicleKey("Bolide", keys::CurrentSmoke_index), "BolideCurrentSmoke_index"},
        {std::string(keys::objectKey("CashPickup (12)")), "CashPickup (12)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PrefKeys, ColourSuffixesHoldStringsTheOthersIntegers) {
    EXPECT_EQ(keys::vehicleKeySuffixes().size(), 7u);
    for (const auto& s : keys::vehicleKeySuffixes()) {
        // Colour and smoke are the two suffixes stored as text; reading them as integers, like the
        // other five, would use the wrong kind.
        bool colour = s.text == "CurrentColor_index" || s.text == "CurrentSmoke_index";
        EXPECT_EQ(s.kind, colour ? PrefKind::String : PrefKind::Int) << s.text;
    }
}

// A numbered key counts as known if digits alone follow its prefix, so Car3 is an integer while
// Car and Car3x are unknown. UnlockedVinyl_index_bolide4 also begins with UnlockedVinyl_index, but
// what remains is not a number, so the longer prefix has to be recognised in its own right.
TEST(PrefKeys, KindOfAnyKnownKey) {
    struct Case {
        const char* key;
        std::optional<PrefKind> kind;
    };
    const Case cases[] = {
        {"TotalCash", PrefKind::Int},
        {"Reward_Claim_Datetime", PrefKind::String},
        {"Car3", PrefKind::Int},
        {"UnlockedVinyl_index_bolide4", PrefKind::Int},
        {"UnlockedVinyl_index12", PrefKind::Int},
        {"MuscleCurrentColor_index", PrefKind::String},
        {"MuscleCurrentSpoiler_index", PrefKind::Int},
        {"Car", std::nullopt},       // a prefix needs its number
        {"Car3x", std::nullopt},
        {"CashPickup (12)", std::nullopt},  // per-object keys are scene data
    };
    for (const auto& c : cases) EXPECT_EQ(keys::kindOfKey(c.key), c.kind) << c.key;
}

// An absent key reads as 0 or the empty string whatever its kind, so the value alone does not tell
// whether anything was stored.
TEST(PrefKeys, AFreshStoreReadsEveryFixedKeyAsItsAbsentValue) {
    auto store = PrefStore::open(":memory:", nullptr);
    for (const auto& k : keys::fixedKeys()) {
        EXPECT_FALSE(store->HasKey(k));
        EXPECT_EQ(store->GetInt(k), 0);
        EXPECT_EQ(store->GetString(k), "");
    }
}

TEST(PrefKeys, DeletingAFittedItemKeyDiffersFromFittingItemZero) {
    auto store = PrefStore::open(":memory:", nullptr);
    const std::string spoiler = keys::vehicleKey("Bolide", keys::CurrentSpoiler_index);
    // Item indexes start at 0, the same number an absent key reads as. GetInt gives 0 both before
    // and after the deletion, so code that asks whether a spoiler is fitted has to use HasKey.
    store->SetInt(spoiler, 0);
    EXPECT_TRUE(store->HasKey(spoiler));  // spoiler 0 fitted
    store->DeleteKey(spoiler);
    EXPECT_FALSE(store->HasKey(spoiler));  // no spoiler
    EXPECT_EQ(store->GetInt(spoiler), 0);
}

}  // namespace
