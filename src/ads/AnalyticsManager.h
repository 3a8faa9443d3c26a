// Posts the game's custom analytics events (the service: analytics.h).
#pragma once

#include <string>

#include "platform/engine/behaviour.h"

namespace carsim {

class AnalyticsManager : public engine::Behaviour {
    CARSIM_COMPONENT(AnalyticsManager, engine::Behaviour)

public:
    static void declare(engine::Class<AnalyticsManager>& c);
    AnalyticsManager() = default;
    AnalyticsManager(const AnalyticsManager&) = default;

    // Set when its scene starts; reads null once that scene is gone.
    static engine::Ref<AnalyticsManager> instance;

    // One event named `name` followed by `levelNumber` in decimal ("Level3"),
    // without parameters. The service's answer is not looked at.
    void SendAnalyticsEvent(const std::string& name, int levelNumber);

    void Start() override;
};

}  // namespace carsim
