// What the four ad units share: three unit ids of falling value, the
// high-floor tier (_hf), the medium (_mf) and the low (_lf). Every load starts
// at the high tier; a tier that fails to load hands over to the next lower
// one at once, and after the low tier the chain starts again at the high
// tier, after a pause that grows while whole rounds keep failing (see
// RetryBackoff), so an offline device does not spin.
//
// Banners show as soon as a tier has loaded, unless another tier's banner is
// showing already. Interstitials and rewarded ads wait to be shown; when one
// is closed the unit loads again from the high tier. When the unit's scene
// ends, its full-screen ads are handed over to the platform (KeptAds) and the
// next scene's unit takes them over; banners leave the screen with their
// scene.
//
// Every SDK event reaches the unit on the main thread at the start of a
// frame, and only from the ad object its tier holds now: an event of an
// object the tier has replaced or destroyed is dropped.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ads/AdEvents.h"
#include "ads/RetryBackoff.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace carsim {

enum class Tier { hf = 0, mf = 1, lf = 2 };
inline constexpr std::array<Tier, 3> kTiersHighFirst{Tier::hf, Tier::mf, Tier::lf};
std::string_view tierName(Tier t);  // "hf", "mf", "lf"

class TieredAdUnit : public engine::Behaviour {
public:
    // Use the SDK's published test unit of this kind for every tier, instead
    // of the tier ids. Set by the ads manager in test mode.
    bool TestAds = false;

    enum class AdState { None, Loading, Loaded, Failed };
    adsdk::AdId adOf(Tier t) const { return run_.tiers[index(t)].ad; }
    AdState stateOf(Tier t) const { return run_.tiers[index(t)].state; }
    bool loading() const;        // a load of this unit is on its way
    bool retryPending() const { return run_.retryPending; }
    double nextRetryDelay() const { return run_.backoff.upcoming(); }

    // The three tier ids and the test mode, as the ads manager hands them over.
    void SetTierIds(const std::string& hf, const std::string& mf, const std::string& lf, bool testAds);

    // Interstitial and rewarded units: takes over the ads an earlier scene's
    // unit kept for these ids, into the tiers that hold nothing yet. The ads
    // manager calls it when it has copied the ids in.
    void TakeKeptAds();

    // The banner and interstitial units' event handlers, one per tier
    // (`sender` is the ad object that raised the event). The rewarded unit
    // has handlers of its own names.
    void HandleOnAdLoaded_hf(adsdk::AdId sender) { loaded(Tier::hf, sender); }
    void HandleOnAdLoaded_mf(adsdk::AdId sender) { loaded(Tier::mf, sender); }
    void HandleOnAdLoaded_lf(adsdk::AdId sender) { loaded(Tier::lf, sender); }
    void HandleOnAdFailedToLoad_hf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::hf, sender, e); }
    void HandleOnAdFailedToLoad_mf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::mf, sender, e); }
    void HandleOnAdFailedToLoad_lf(adsdk::AdId sender, const adsdk::LoadError& e) { failedToLoad(Tier::lf, sender, e); }

    void OnDestroy() override;

protected:
    TieredAdUnit(adsdk::AdFormat format, const char* testUnit) : format_(format), testUnit_(testUnit) {}
    TieredAdUnit(const TieredAdUnit&) = default;

    // The unit's own fields: the id of a tier, and its flag (a banner's
    // showing mark; a full-screen ad's loaded flag).
    virtual std::string& tierId(Tier t) = 0;
    virtual bool& tierFlag(Tier t) = 0;
    // A new ad object for tier `t` with `unitId`; banners with size and anchor.
    virtual adsdk::AdId createAd(adsdk::AdSdk& sdk, const std::string& unitId) = 0;
    // The unit's handlers of tier `t`, attached to its new ad object `ad`:
    // HandleOnAdLoaded and HandleOnAdFailedToLoad of that tier.
    virtual adsdk::AdListener handlersOf(Tier t, adsdk::AdId ad);
    // A listener function calling `handler(ad, event args...)` on this unit.
    template <class U, class... A>
    auto handler(void (U::*h)(adsdk::AdId, A...), std::string_view name, adsdk::AdId ad);

    // The request step of tier `t`: a new ad object, its handlers, its load.
    void request(Tier t);
    // Event handling shared by the units; `sender` is the object that raised it.
    void loaded(Tier t, adsdk::AdId sender);
    void failedToLoad(Tier t, adsdk::AdId sender, const adsdk::LoadError& error);
    void closed(Tier t, adsdk::AdId sender);
    // Destroys the ad object of every tier that holds one, high first, and
    // clears their flags; a pending retry is called off.
    void destroyAll();
    // Full-screen units: shows the first loaded tier, high first. With none
    // loaded, starts loading from the high tier unless a load is on its way.
    void showFirstLoaded();

    adsdk::AdSdk& sdk() const;

private:
    static size_t index(Tier t) { return static_cast<size_t>(t); }
    bool current(Tier t, adsdk::AdId sender) const { return sender && adOf(t) == sender; }
    void destroyTier(Tier t);
    engine::Routine RetryRound(double seconds);

    struct TierAd {
        adsdk::AdId ad = 0;
        AdState state = AdState::None;
        std::string unitId;  // the id it was made with (a test unit in test mode)
    };
    // Runtime only: a copied unit has requested nothing.
    struct Run {
        std::array<TierAd, 3> tiers;
        RetryBackoff backoff;
        bool retryPending = false;
    };

    adsdk::AdFormat format_;
    const char* testUnit_;
    engine::Fresh<Run> run_;
};

template <class U, class... A>
auto TieredAdUnit::handler(void (U::*h)(adsdk::AdId, A...), std::string_view name, adsdk::AdId ad) {
    return deliverTo(static_cast<U&>(*this), name, [h, ad](U& u, A... args) { (u.*h)(ad, args...); });
}

}  // namespace carsim
