/*
 * Turns a stored unlock count into the lock display of a mission list and carries a chosen mission
 * on to its scene. unlockedUpTo yields the limit that showLocks compares each entry with. The
 * functions work on the caller's vector and keep no state of their own; leaveFor is the last step,
 * after the caller has stored its selection.
 */
#include "flow/MissionList.h"

#include "ads/AdsManager.h"
#include "flow/LoadingManager.h"
#include "platform/tween/tween.h"

namespace carsim {

void Missions::declare(engine::StructBuilder<Missions>& s) {
    s.field("button", &Missions::button).field("Lock", &Missions::Lock).field("Lock1", &Missions::Lock1);
}

namespace missionlist {

int unlockedUpTo(engine::Engine& e, const engine::PrefKey& unlockKey, const std::string& owner) {
    int u = e.prefs().GetInt(unlockKey);
    if (u < 0) {
        e.log().warning(owner + ": stored " + std::string(unlockKey.name) + " = " + std::to_string(u) +
                        " is negative; only mission 0 is open");
        return 0;
    }
    return u;
}

void showLocks(std::vector<Missions>& missions, int unlockedUpTo) {
    for (size_t i = 0; i < missions.size(); ++i) {
        Missions& m = missions[i];
        // The index is widened to a signed type because an unsigned comparison would turn a
        // negative limit into a huge one and open every entry. With a limit of 2, entries 0 to 2
        // are open and 3 onwards are locked.
        bool locked = static_cast<long long>(i) > unlockedUpTo;
        if (engine::Button* b = m.button.get()) b->interactable = !locked;
        if (engine::Image* l = m.Lock.get()) l->setEnabled(locked);
        if (engine::Image* l = m.Lock1.get()) l->setEnabled(locked);
    }
}

void restartAnimations(std::vector<Missions>& missions) {
    for (Missions& m : missions) {
        engine::Button* b = m.button.get();
        if (!b) continue;
        if (auto* a = b->gameObject()->GetComponent<tween::TweenAnimation>()) a->Restart();
    }
}

void validate(const std::vector<Missions>& missions, std::vector<std::string>& problems) {
    for (size_t i = 0; i < missions.size(); ++i)
        if (!missions[i].button.get()) problems.push_back("missions[" + std::to_string(i) + "].button: missing");
}

void leaveFor(engine::Engine& e, const std::string& scene, const std::string& owner) {
    // Without an ads manager the request is skipped and the scene still loads.
    if (AdsManager* ads = AdsManager::instance.get()) ads->_ShowInterstitialAd();
    if (LoadingManager* lm = LoadingManager::instance.get()) lm->LoadScene(scene);
    else e.log().error(owner + ": no loading screen in the scene; cannot load '" + scene + "'");
}

}  // namespace missionlist
}  // namespace carsim
