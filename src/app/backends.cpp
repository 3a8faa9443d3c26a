// The backends and simulated services the program's options choose.
#include <memory>

#include "app/commands.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/analytics/analytics.h"
#include "platform/culture/icu_culture.h"

namespace carsim::app {

void installBackends(engine::EngineOptions& eo, const ProgramOptions& o) {
    if (o.culture.empty() && o.analyticsFile.empty()) return;
    eo.game.backends = [game = eo.game.backends, culture = o.culture, file = o.analyticsFile](engine::Engine& e) {
        if (game) game(e);
        // An unknown culture is logged here, so the program reports it before the run.
        if (!culture.empty()) e.provide<culture::Culture>(std::make_shared<culture::IcuCulture>(e.log(), culture));
        if (!file.empty()) e.provide<analytics::Analytics>(std::make_shared<analytics::JsonLinesAnalytics>(e, file));
    };
}

void configureAdNetwork(engine::Engine& e, const ProgramOptions& o) {
    auto& ads = e.service<adsdk::SimulatedAdSdk>();
    adsdk::SimulatedAdSdk::Settings s = ads.settings();
    s.fillRate = o.adFill;
    s.networkErrorRate = o.adNetworkErrors;
    s.latency = o.adLatency;
    s.latencyJitter = o.adJitter;
    ads.configure(s);
}

}  // namespace carsim::app
