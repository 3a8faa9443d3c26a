// Full-screen ads outlive the scene whose unit loaded them. The SDK's ad
// objects are the platform's, not the scene's: a unit that ends hands its
// interstitial and rewarded ads over here, and the unit of the next scene
// takes them over, so a request in a new scene shows an ad loaded in the one
// before. While kept, an ad's events are handled here: a load in flight goes
// on, a failed one is released, and an ad the user is still watching is
// released when closed. Main thread only, like every SDK listener.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"

namespace carsim::adsdk {

class KeptAds final : public engine::Service {
public:
    // Loaded: loaded and not closed yet (it may be on screen right now).
    enum class State { Loading, Loaded };
    // At most this many ads of one format are kept; the oldest goes first.
    static constexpr size_t kMaxPerFormat = 3;

    explicit KeptAds(engine::Engine& e);
    ~KeptAds() override;
    KeptAds(const KeptAds&) = delete;
    KeptAds& operator=(const KeptAds&) = delete;

    // Keeps `ad`, made for `unitId`, and takes over its events.
    void keep(AdFormat format, const std::string& unitId, AdId ad, State state);

    struct Taken {
        AdId ad = 0;
        State state = State::Loading;
    };
    // Hands a kept ad of that unit id back, a loaded one before one still
    // loading. The taker attaches its own listener at once; events already
    // on their way reach it.
    std::optional<Taken> take(AdFormat format, std::string_view unitId);

    size_t size() const { return kept_.size(); }
    size_t size(AdFormat format) const;

private:
    struct Entry {
        AdFormat format;
        std::string unitId;
        AdId ad;
        State state;
    };
    void listen(const Entry& e);
    void release(AdId ad, const char* why);
    Entry* find(AdId ad);

    engine::Engine& engine_;  // the SDK is asked for each time: a program may provide its own
    std::vector<Entry> kept_;  // oldest first
};

}  // namespace carsim::adsdk
