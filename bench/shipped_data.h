// The engine options every benchmark of a shipped scene starts from: the
// game's scenes from the source tree's data, on a store in memory.
#pragma once

#include "core/GameManifest.h"
#include "platform/engine/engine.h"

namespace benchdata {

inline engine::EngineOptions shippedOptions() {
    engine::EngineOptions o;
    o.game = carsim::gameManifest();
    o.dataDir = CARSIM_BENCH_DATA_DIR;
    o.prefsPath = ":memory:";
    return o;
}

}  // namespace benchdata
