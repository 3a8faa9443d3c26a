// The store's writes on the timeline, and the wait for them at the end of a run.
#include <ostream>

#include <fmt/format.h>

#include "app/runner.h"
#include "app/scenario.h"
#include "platform/engine/prefs.h"

namespace carsim::app {

namespace {

using engine::TimelineEvent;

// "TotalCash = 100 (frame 31)", "Car_SedanCurrentVinyl_index deleted (frame 31)".
std::string writeText(const engine::PrefChange& c) {
    switch (c.op) {
    case engine::PrefChange::SetInt: return fmt::format("{} = {} (frame {})", c.key, c.intValue, c.frame);
    case engine::PrefChange::SetString: return fmt::format("{} = {} (frame {})", c.key, quote(c.stringValue), c.frame);
    case engine::PrefChange::Delete: break;
    }
    return fmt::format("{} deleted (frame {})", c.key, c.frame);
}

}  // namespace

void notePrefWrites(engine::Engine& e) {
    engine::PrefStore& store = e.prefs();
    store.setObserver([&e, &store](const engine::PrefChange& c) {
        if (!c.unsaved) {
            e.note(TimelineEvent::Kind::Pref, writeText(c));
            return;
        }
        // The store already lives in memory: the write is lost as it is made.
        e.note(TimelineEvent::Kind::Unsaved, writeText(c) + ": " + store.problem());
    });
    store.setLossObserver([&e](const engine::PrefLoss& loss) {
        for (const auto& c : loss.changes) e.note(TimelineEvent::Kind::Unsaved, writeText(c) + ": " + loss.reason);
    });
}

bool progressSaved(engine::Engine& e, std::ostream& err) {
    engine::PrefSaveResult r = e.prefs().waitDurable();
    if (r.saved) return true;
    err << "carsim: progress not saved: " << r.message() << "\n";
    return false;
}

}  // namespace carsim::app
