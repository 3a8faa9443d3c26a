#include "ads/AnalyticsManager.h"

#include "platform/analytics/analytics.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(AnalyticsManager)

engine::Ref<AnalyticsManager> AnalyticsManager::instance;

// SendAnalyticsEvent takes two arguments, so no button or script binds it.
void AnalyticsManager::declare(engine::Class<AnalyticsManager>&) {}

void AnalyticsManager::Start() { instance = this; }

void AnalyticsManager::SendAnalyticsEvent(const std::string& name, int levelNumber) {
    engine().service<analytics::Analytics>().customEvent(name + std::to_string(levelNumber), nlohmann::json::object());
}

}  // namespace carsim
