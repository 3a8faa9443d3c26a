/*
 * Holds handed-over ads in a vector and listens to their events until a unit takes them or they
 * are released. keep attaches the listener, whose handlers look the ad up by id and may release
 * it; take detaches it and returns the ad. Only release destroys an ad.
 */
#include "platform/adsdk/kept_ads.h"

#include <algorithm>

#include <fmt/format.h>

namespace carsim::adsdk {

KeptAds::KeptAds(engine::Engine& e) : engine_(e) {}

// The SDK may go first at shutdown: nothing is released here.
KeptAds::~KeptAds() = default;

size_t KeptAds::size(AdFormat format) const {
    return static_cast<size_t>(
        std::count_if(kept_.begin(), kept_.end(), [format](const Entry& e) { return e.format == format; }));
}

KeptAds::Entry* KeptAds::find(AdId ad) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [ad](const Entry& e) { return e.ad == ad; });
    return it == kept_.end() ? nullptr : &*it;
}

void KeptAds::keep(AdFormat format, const std::string& unitId, AdId ad, State state) {
    // A zero id or an ad already kept is ignored, so no ad gets two entries.
    if (!ad || find(ad)) return;
    // Makes room before adding: with three rewarded ads kept, a fourth destroys the oldest of
    // them, loaded or not, and leaves interstitials alone.
    if (size(format) >= kMaxPerFormat) {
        auto oldest = std::find_if(kept_.begin(), kept_.end(), [format](const Entry& e) { return e.format == format; });
        release(oldest->ad, "more are kept than a scene can use");
    }
    kept_.push_back({format, unitId, ad, state});
    listen(kept_.back());
}

void KeptAds::listen(const Entry& e) {
    // The handlers capture the id, not the entry, because entries move when kept_ grows or
    // shrinks.
    AdId ad = e.ad;
    AdListener l;
    l.onLoaded = [this, ad] {
        if (Entry* k = find(ad)) k->state = State::Loaded;
    };
    l.onFailedToLoad = [this, ad](const LoadError& error) { release(ad, error.message.c_str()); };
    l.onEarnedReward = [this, ad](const Reward& r) {
        // Nothing is granted, as for any rewarded ad: the line is the record.
        if (Entry* k = find(ad))
            engine_.log().info(fmt::format("Kept rewarded ad {} paid {} {} after its scene was unloaded", k->unitId,
                                           r.amount, r.type));
    };
    l.onClosed = [this, ad] { release(ad, "closed after the scene that showed it was unloaded"); };
    adSdk(engine_).setListener(ad, std::move(l));
}

void KeptAds::release(AdId ad, const char* why) {
    Entry* e = find(ad);
    if (!e) return;
    // Logged before the erase, because e points into kept_ and is invalid afterwards.
    engine_.log().info(fmt::format("Kept {} ad {} released: {}", formatName(e->format), e->unitId, why));
    adSdk(engine_).destroy(ad);
    kept_.erase(kept_.begin() + (e - kept_.data()));
}

std::optional<KeptAds::Taken> KeptAds::take(AdFormat format, std::string_view unitId) {
    // Two passes in order of preference; within a state the oldest match wins.
    for (State wanted : {State::Loaded, State::Loading}) {
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) {
            return e.format == format && e.unitId == unitId && e.state == wanted;
        });
        if (it == kept_.end()) continue;
        Taken t{it->ad, it->state};
        kept_.erase(it);
        adSdk(engine_).setListener(t.ad, {});  // the taker's listener follows at once
        return t;
    }
    return std::nullopt;
}

}  // namespace carsim::adsdk
