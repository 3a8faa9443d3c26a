/*
 * Activates one randomly drawn entry of TaxiMissions and leaves its name in
 * CurrentActiveMissionName. Because that name identifies the mission in the store, validate
 * reports entries that share one.
 */
#include "missions/TaxiMissions_Parent.h"

#include <set>
#include <string>

#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(TaxiMissions_Parent)

engine::Ref<TaxiMissions_Parent> TaxiMissions_Parent::instance;

void TaxiMissions_Parent::declare(engine::Class<TaxiMissions_Parent>& c) {
    c.field("TaxiMissions", &TaxiMissions_Parent::TaxiMissions)
        .field("CurrentActiveMissionName", &TaxiMissions_Parent::CurrentActiveMissionName)
        .op("ShowTaxiMission", &TaxiMissions_Parent::ShowTaxiMission);
}

void TaxiMissions_Parent::OnEnable() { instance = this; }

void TaxiMissions_Parent::ShowTaxiMission() {
    engine::Engine& e = engine();
    if (TaxiMissions.empty()) {
        e.log().error("TaxiMissions_Parent on '" + gameObject()->path() + "': TaxiMissions is empty; no taxi mission shown");
        return;
    }
    // The upper bound has to be exclusive: 3 missions give 0, 1 or 2. The empty list has already
    // been turned away.
    const int i = e.random().Range(0, static_cast<int>(TaxiMissions.size()));
    engine::GameObject* mission = TaxiMissions[static_cast<size_t>(i)].get();
    // Returning here leaves CurrentActiveMissionName at the mission drawn before.
    if (!mission) {
        e.log().error("TaxiMissions_Parent: taxi mission " + std::to_string(i) + " is missing; no taxi mission shown");
        return;
    }
    mission->SetActive(true);
    // Written after the activation, so code that runs during SetActive still sees the previous
    // name.
    CurrentActiveMissionName = mission->name;
}

// The names are store keys: two missions of one name would share their flag.
void TaxiMissions_Parent::validate(std::vector<std::string>& problems) const {
    std::set<std::string> seen;
    for (size_t i = 0; i < TaxiMissions.size(); ++i) {
        const engine::GameObject* m = TaxiMissions[i].get();
        // insert() reports false for a name already in the set, so the first holder passes and
        // later ones are listed: names A, B, A report index 2. Empty entries are skipped.
        if (m && !seen.insert(m->name).second)
            problems.emplace_back("TaxiMissions[" + std::to_string(i) + "]: a second mission named '" + m->name + "'");
    }
}

}  // namespace carsim
