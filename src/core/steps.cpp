#include "core/steps.h"

#include <string>

namespace carsim::steps {

engine::GameObject* createSelectedVehicle(engine::Engine& e, const std::vector<engine::Ref<engine::GameObject>>& templates,
                                          const engine::Transform& at, std::string_view who, std::string_view list) {
    const std::string by(who);
    if (templates.empty()) {
        e.log().error(by + ": " + std::string(list) + " is empty; no vehicle created");
        return nullptr;
    }
    const int count = static_cast<int>(templates.size());
    const int stored = e.prefs().GetInt(keys::SelectedCar);
    int index = stored;
    if (index < 0 || index >= count) {
        // The stored choice stays as it is: another scene may offer that vehicle.
        e.log().warning(by + ": stored SelectedCar " + std::to_string(stored) + " is not one of the " +
                        std::to_string(count) + " vehicles; using vehicle 0");
        index = 0;
    }
    const engine::GameObject* tmpl = templates[static_cast<size_t>(index)].get();
    if (!tmpl) {
        e.log().error(by + ": vehicle template " + std::to_string(index) + " is missing; no vehicle created");
        return nullptr;
    }
    engine::GameObject* copy = e.Instantiate(*tmpl, at.position(), at.rotation());
    // The stand-in camera follows what it is given; the copy is the player.
    if (auto* cam = e.service<vehicle::VehiclePackage>().camera()) cam->SetTarget(copy);
    return copy;
}

}  // namespace carsim::steps
