/*
 * Drives the load chain of a unit with three tiers, from hf through mf to lf. request puts a new
 * ad object into a tier's slot, and the object's events come back through loaded, failedToLoad or
 * closed, which ignore a sender the slot no longer holds. The slots, the backoff and the
 * pending-retry mark live in run_, while the flags and ids belong to the derived unit. At the end
 * of a unit's life, full-screen ads that are loaded or loading pass to KeptAds, from which
 * TakeKeptAds can pick them up.
 */
#include "ads/TieredAdUnit.h"

#include <fmt/format.h>

#include "platform/adsdk/kept_ads.h"
#include "platform/engine/engine.h"

namespace carsim {

std::string_view tierName(Tier t) {
    switch (t) {
    case Tier::hf: return "hf";
    case Tier::mf: return "mf";
    case Tier::lf: return "lf";
    }
    return "?";
}

adsdk::AdSdk& TieredAdUnit::sdk() const { return adsdk::adSdk(engine()); }

void TieredAdUnit::SetTierIds(const std::string& hf, const std::string& mf, const std::string& lf, bool testAds) {
    tierId(Tier::hf) = hf;
    tierId(Tier::mf) = mf;
    tierId(Tier::lf) = lf;
    TestAds = testAds;
}

bool TieredAdUnit::loading() const {
    for (const TierAd& t : run_.tiers)
        if (t.state == AdState::Loading) return true;
    return false;
}

void TieredAdUnit::request(Tier t) {
    TierAd& slot = run_.tiers[index(t)];
    tierFlag(t) = false;
    // The object it replaces goes (a full-screen ad up stays until the user
    // closes it), and with it any event still on its way.
    destroyTier(t);
    adsdk::AdSdk& s = sdk();
    // Kept with the object because OnDestroy files the ad under the id it was made with, even if
    // the tier ids have changed since.
    slot.unitId = TestAds ? testUnit_ : tierId(t);
    slot.ad = createAd(s, slot.unitId);
    slot.state = AdState::Loading;
    // Attached before the load starts, so that its outcome finds the handlers in place.
    s.setListener(slot.ad, handlersOf(t, slot.ad));
    s.load(slot.ad);
}

adsdk::AdListener TieredAdUnit::handlersOf(Tier t, adsdk::AdId ad) {
    using U = TieredAdUnit;
    // The four tables are indexed by the tier's number, hf 0, mf 1, lf 2, so their order must
    // follow the enum.
    static constexpr std::array loadedBy{&U::HandleOnAdLoaded_hf, &U::HandleOnAdLoaded_mf, &U::HandleOnAdLoaded_lf};
    static constexpr std::array failedBy{&U::HandleOnAdFailedToLoad_hf, &U::HandleOnAdFailedToLoad_mf,
                                         &U::HandleOnAdFailedToLoad_lf};
    static constexpr std::array loadedNames{"HandleOnAdLoaded_hf", "HandleOnAdLoaded_mf", "HandleOnAdLoaded_lf"};
    static constexpr std::array failedNames{"HandleOnAdFailedToLoad_hf", "HandleOnAdFailedToLoad_mf",
                                            "HandleOnAdFailedToLoad_lf"};
    size_t i = index(t);
    adsdk::AdListener l;
    l.onLoaded = handler(loadedBy[i], loadedNames[i], ad);
    l.onFailedToLoad = handler(failedBy[i], failedNames[i], ad);
    return l;
}

void TieredAdUnit::loaded(Tier t, adsdk::AdId sender) {
    if (!current(t, sender)) return;
    run_.tiers[index(t)].state = AdState::Loaded;
    // One success ends the run of failed rounds, whichever tier it came from.
    run_.backoff.reset();
    if (format_ != adsdk::AdFormat::Banner) {
        tierFlag(t) = true;
        return;
    }
    // A banner that loads second stays loaded but hidden: if mf is showing when hf loads, hf keeps
    // its object and its flag stays false.
    for (Tier other : kTiersHighFirst)
        if (other != t && tierFlag(other)) return;  // another tier's banner is on screen
    tierFlag(t) = true;
    sdk().show(sender);
}

void TieredAdUnit::failedToLoad(Tier t, adsdk::AdId sender, const adsdk::LoadError& error) {
    if (!current(t, sender)) return;
    run_.tiers[index(t)].state = AdState::Failed;
    std::string_view unit = classInfo().name;
    if (t != Tier::lf) {
        // Steps one tier down, from hf (0) to mf (1) or from mf to lf (2); lf was excluded above,
        // so the result is always a valid tier.
        Tier next = static_cast<Tier>(index(t) + 1);
        engine().log().info(
            fmt::format("{}: {} failed to load ({}); trying {}", unit, tierName(t), error.message, tierName(next)));
        request(next);
        return;
    }
    double pause = run_.backoff.next();
    engine().log().info(fmt::format("{}: lf failed to load ({}); every tier failed, trying hf again in {} s", unit,
                                    error.message, pause));
    run_.retryPending = true;
    StartCoroutine(RetryRound(pause));
}

engine::Routine TieredAdUnit::RetryRound(double seconds) {
    // Real time: a paused game is still online or offline.
    co_await engine::WaitForSecondsRealtime{static_cast<float>(seconds)};
    // Cleared before the request, as the wait is over and the new round now counts as loading.
    run_.retryPending = false;
    request(Tier::hf);
}

void TieredAdUnit::closed(Tier t, adsdk::AdId sender) {
    if (!current(t, sender)) return;
    // A shown ad is spent, whatever its tier: the next request loads anew.
    destroyTier(t);
    tierFlag(t) = false;
    // Cancels a waiting retry, which would otherwise start a second round and replace the ad
    // requested below.
    StopAllCoroutines();
    run_.retryPending = false;
    request(Tier::hf);
}

void TieredAdUnit::destroyTier(Tier t) {
    TierAd& slot = run_.tiers[index(t)];
    if (slot.ad) sdk().destroy(slot.ad);
    // Resets the id to 0 and the state to None, so current() rejects late events of the destroyed
    // object.
    slot = {};
}

void TieredAdUnit::destroyAll() {
    StopAllCoroutines();
    run_.retryPending = false;
    for (Tier t : kTiersHighFirst) {
        if (!adOf(t)) continue;
        destroyTier(t);
        tierFlag(t) = false;
    }
}

void TieredAdUnit::showFirstLoaded() {
    // With hf failed and both mf and lf loaded, mf is shown and lf stays ready for a later call.
    for (Tier t : kTiersHighFirst) {
        if (tierFlag(t) && adOf(t)) {
            sdk().show(adOf(t));
            return;
        }
    }
    if (loading()) return;  // the load on its way serves this request too
    // Asked for while pausing after failed rounds: the player is waiting, so try now.
    StopAllCoroutines();
    run_.retryPending = false;
    request(Tier::hf);
}

void TieredAdUnit::TakeKeptAds() {
    if (format_ == adsdk::AdFormat::Banner) return;
    auto& kept = engine().service<adsdk::KeptAds>();
    for (Tier t : kTiersHighFirst) {
        TierAd& slot = run_.tiers[index(t)];
        if (slot.ad) continue;
        std::string unitId = TestAds ? testUnit_ : tierId(t);
        // In test mode every tier asks for the same unit id, so hf gets the first chance at a kept
        // ad.
        auto taken = kept.take(format_, unitId);
        if (!taken) continue;
        bool ready = taken->state == adsdk::KeptAds::State::Loaded;
        slot = {taken->ad, ready ? AdState::Loaded : AdState::Loading, std::move(unitId)};
        tierFlag(t) = ready;
        // Points the ad's events at this unit; an ad taken over while still loading reports its
        // outcome here.
        sdk().setListener(slot.ad, handlersOf(t, slot.ad));
    }
}

void TieredAdUnit::OnDestroy() {
    if (format_ == adsdk::AdFormat::Banner) {
        destroyAll();
        return;
    }
    auto& kept = engine().service<adsdk::KeptAds>();
    for (Tier t : kTiersHighFirst) {
        TierAd& slot = run_.tiers[index(t)];
        if (slot.state == AdState::Loaded || slot.state == AdState::Loading) {
            auto state = slot.state == AdState::Loaded ? adsdk::KeptAds::State::Loaded : adsdk::KeptAds::State::Loading;
            kept.keep(format_, slot.unitId, slot.ad, state);
            // Emptied without destroying the object, which now belongs to KeptAds.
            slot = {};
        } else {
            destroyTier(t);
        }
    }
}

}  // namespace carsim
