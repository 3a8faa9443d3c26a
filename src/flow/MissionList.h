// What the parking and stunts mission lists share: their entries, the lock
// display for the stored unlock count, and the animations of their buttons.
// The two list components differ only in keys and the scene they load.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

// One mission of a list; entry i is mission i.
struct Missions {
    static constexpr const char* kStructName = "Missions";
    static void declare(engine::StructBuilder<Missions>& s);
    engine::Ref<engine::Button> button;  // calls the list's selection with this entry's index
    engine::Ref<engine::Image> Lock;     // shown while the mission is locked
    engine::Ref<engine::Image> Lock1;    // shown and hidden together with Lock
};

namespace missionlist {

// The highest open mission index for the stored `unlockKey` (absent = 0).
// A negative stored count is logged under `owner` and opens mission 0 only.
int unlockedUpTo(engine::Engine& e, const engine::PrefKey& unlockKey, const std::string& owner);

// Entries after `unlockedUpTo` become non-interactable with both locks on;
// the others interactable with both locks off. Missing pictures are skipped.
void showLocks(std::vector<Missions>& missions, int unlockedUpTo);

// Restarts the tweening animation on every entry's button that has one.
void restartAnimations(std::vector<Missions>& missions);

// An entry without a button cannot be shown or chosen.
void validate(const std::vector<Missions>& missions, std::vector<std::string>& problems);

// After the selection keys are stored: the interstitial request, then the
// load of `scene` through the loading screen.
void leaveFor(engine::Engine& e, const std::string& scene, const std::string& owner);

}  // namespace missionlist
}  // namespace carsim
