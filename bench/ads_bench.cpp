// An advertising request on the main thread, with the shipped ads manager
// over the simulated SDK. Requests return at once and never wait on a load:
// /0 is an interstitial request while the first load is on its way on a
// slow network (nothing to show, nothing more to start); /1 replaces the standard banner (destroy,
// create, and a load handed to the SDK's network thread).
#include <benchmark/benchmark.h>

#include "ads/AdsManager.h"
#include "core/GameManifest.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

namespace {

struct Menu {
    engine::Engine e;
    carsim::AdsManager* ads = nullptr;

    Menu() : e(options()) {
        if (!e.scenes().loadNow("MainMenu")) return;
        e.service<carsim::adsdk::SimulatedAdSdk>().setRecording(false);
        e.runFrames(2);
        ads = carsim::AdsManager::instance.get();
    }
    static engine::EngineOptions options() {
        engine::EngineOptions o;
        o.dataDir = CARSIM_BENCH_DATA_DIR;
        o.prefsPath = ":memory:";
        o.game = carsim::gameManifest();
        return o;
    }
};

void BM_AdRequest(benchmark::State& state) {
    Menu m;
    if (!m.ads) {
        state.SkipWithError("the MainMenu scene does not load, or has no ads manager");
        return;
    }
    bool banner = state.range(0) != 0;
    if (!banner) {
        auto& sim = m.e.service<carsim::adsdk::SimulatedAdSdk>();
        auto s = sim.settings();
        s.latency = 3600;
        sim.configure(s);
        m.ads->_ShowInterstitialAd();  // the first request of the run starts the load
    }
    int n = 0;
    for (auto _ : state) {
        if (banner) m.ads->_ShowBannerAd();
        else m.ads->_ShowInterstitialAd();
        // Now and then a frame, as the game would run, so answers are handed over.
        if (++n % 1000 == 0) {
            state.PauseTiming();
            m.e.frame();
            if (!banner && m.ads->interstitialUnit->anyLoaded()) {
                state.SkipWithError("the interstitial loaded: the request would show it");
                break;
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AdRequest)->Arg(0)->Arg(1);

}  // namespace
