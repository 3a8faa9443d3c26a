#include "platform/adsdk/simulated_ad_sdk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/guarded.h"

namespace carsim::adsdk {
namespace {

constexpr double kDueSlack = 1e-9;  // same tolerance as the routines' waits

uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

template <class F, class... A>
void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

SimulatedAdSdk::SimulatedAdSdk(engine::Engine& e) : engine_(e) {
    Settings s;
    s.seed = e.options().seed;
    configure(s);
}

void SimulatedAdSdk::configure(const Settings& s) {
    settings_ = s;
    settings_.fillRate = std::isfinite(s.fillRate) ? std::clamp(s.fillRate, 0.0, 1.0) : 0.0;
    settings_.latency = nonNegative(s.latency);
    settings_.fullScreenSeconds = nonNegative(s.fullScreenSeconds);
    settings_.videoLatency = nonNegative(s.videoLatency);
    rng_ = settings_.seed;
}

void SimulatedAdSdk::setUnitOutcome(const std::string& unitId, Outcome o) {
    if (o == Outcome::Random) outcomes_.erase(unitId);
    else outcomes_[unitId] = o;
}

double SimulatedAdSdk::now() const { return engine_.time().unscaledTime(); }

bool SimulatedAdSdk::drawFill(const std::string& unitId) {
    // Drawn whatever the outcome, so that pinning one unit does not shift
    // the draws of the others.
    double u = static_cast<double>(splitmix(rng_) >> 11) * 0x1.0p-53;
    if (auto it = outcomes_.find(unitId); it != outcomes_.end()) return it->second == Outcome::Fill;
    return u < settings_.fillRate;
}

SimulatedAdSdk::Ad* SimulatedAdSdk::live(AdId id) {
    auto it = ads_.find(id);
    return it != ads_.end() && !it->second.destroyed ? &it->second : nullptr;
}

const SimulatedAdSdk::Ad* SimulatedAdSdk::ad(AdId id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && !it->second.destroyed ? &it->second : nullptr;
}

void SimulatedAdSdk::record(Op op, const Ad* a, std::string unitId) {
    Request r;
    r.frame = engine_.time().frameCount();
    r.realTime = now();
    r.op = op;
    if (a) {
        r.format = a->format;
        r.ad = a->id;
        r.unitId = a->unitId;
        r.size = a->size;
        r.position = a->position;
    } else {
        r.unitId = std::move(unitId);
    }
    ++counts_[{static_cast<int>(op), static_cast<int>(r.format)}];
    if (recording_) requests_.push_back(std::move(r));
}

size_t SimulatedAdSdk::count(Op op) const {
    size_t n = 0;
    for (const auto& [key, c] : counts_)
        if (key.first == static_cast<int>(op)) n += c;
    return n;
}

size_t SimulatedAdSdk::count(Op op, AdFormat format) const {
    auto it = counts_.find({static_cast<int>(op), static_cast<int>(format)});
    return it == counts_.end() ? 0 : it->second;
}

std::string SimulatedAdSdk::describe(const Request& r) {
    std::string what = fmt::format("{} #{} {}", formatName(r.format), r.ad, r.unitId);
    switch (r.op) {
    case Op::Initialize: return "initialize";
    case Op::Create:
        if (r.format == AdFormat::Banner)
            return fmt::format("create {} {}x{} {}", what, r.size.width, r.size.height, positionName(r.position));
        return "create " + what;
    case Op::Load: return "load " + what;
    case Op::Show: return "show " + what;
    case Op::SetPosition: return fmt::format("move {} to {}", what, positionName(r.position));
    case Op::Destroy: return "destroy " + what;
    case Op::VideoInitialize: return fmt::format("video initialize {}{}", r.unitId, r.testMode ? " test" : "");
    case Op::VideoLoad: return "video load " + r.unitId;
    case Op::VideoShow: return "video show " + r.unitId;
    }
    return "?";
}

std::vector<const SimulatedAdSdk::Ad*> SimulatedAdSdk::visibleBanners() const {
    std::vector<const Ad*> out;
    for (const auto& [id, a] : ads_)
        if (a.format == AdFormat::Banner && a.visible && !a.destroyed) out.push_back(&a);
    return out;
}

const SimulatedAdSdk::Ad* SimulatedAdSdk::fullScreen() const {
    if (!fullScreen_) return nullptr;
    auto it = ads_.find(fullScreen_);
    return it == ads_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// AdSdk

void SimulatedAdSdk::initialize(std::function<void()> onComplete) {
    record(Op::Initialize, nullptr);
    if (settings_.initializeThrows) throw std::runtime_error("advertising SDK failed to start");
    post(now(), [this, done = std::move(onComplete)] {
        initialized_ = true;
        call(done);
    });
}

AdId SimulatedAdSdk::create(AdFormat f, const std::string& unitId, AdSize size, AdPosition position) {
    AdId id = nextId_++;
    Ad& a = ads_[id];
    a.id = id;
    a.format = f;
    a.unitId = unitId;
    a.size = size;
    a.position = position;
    record(Op::Create, &a);
    return id;
}

AdId SimulatedAdSdk::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    return create(AdFormat::Banner, unitId, size, position);
}

AdId SimulatedAdSdk::createInterstitial(const std::string& unitId) {
    return create(AdFormat::Interstitial, unitId, {}, AdPosition::Top);
}

AdId SimulatedAdSdk::createRewarded(const std::string& unitId) {
    return create(AdFormat::Rewarded, unitId, {}, AdPosition::Top);
}

void SimulatedAdSdk::setListener(AdId id, AdListener listener) {
    if (Ad* a = live(id)) a->listener = std::move(listener);
}

void SimulatedAdSdk::load(AdId id) {
    Ad* a = live(id);
    record(Op::Load, a);
    if (!a || a->load == LoadState::Loading) return;  // the load in flight answers this one too
    uint32_t token = ++a->loadToken;
    if (a->shown) {
        // Full-screen ad objects serve once.
        a->load = LoadState::Loading;
        post(now() + settings_.latency, [this, id, token] { finishLoad(id, token, false); });
        return;
    }
    bool filled = drawFill(a->unitId);
    double delay = settings_.latency;
    auto& force = forceNext_[static_cast<size_t>(a->format)];
    if (force) {
        force = false;
        filled = true;
        delay = 0;
    }
    a->load = LoadState::Loading;
    post(now() + delay, [this, id, token, filled] { finishLoad(id, token, filled); });
}

void SimulatedAdSdk::finishLoad(AdId id, uint32_t token, bool filled) {
    Ad* a = live(id);
    if (!a || a->loadToken != token || a->load != LoadState::Loading) return;
    a->load = filled ? LoadState::Loaded : LoadState::Failed;
    if (filled) {
        auto f = a->listener.onLoaded;
        call(f);
    } else {
        auto f = a->listener.onFailedToLoad;
        call(f, LoadError{3, a->shown ? "Ad was already shown." : "No fill."});
    }
}

int SimulatedAdSdk::forceLoaded(AdFormat format) {
    int n = 0;
    for (auto& [id, a] : ads_) {
        if (a.destroyed || a.format != format || a.load != LoadState::Loading || a.shown) continue;
        uint32_t token = ++a.loadToken;  // drops the event already on its way
        post(now(), [this, id = id, token] { finishLoad(id, token, true); });
        ++n;
    }
    if (n == 0) forceNext_[static_cast<size_t>(format)] = true;
    return n;
}

void SimulatedAdSdk::show(AdId id) {
    Ad* a = live(id);
    record(Op::Show, a);
    if (!a || a->load != LoadState::Loaded) return;
    if (a->format == AdFormat::Banner) {
        a->visible = true;
        return;
    }
    if (a->shown || fullScreen_ || videoShowing_) return;  // one full-screen ad at a time
    a->shown = true;
    a->visible = true;
    fullScreen_ = id;
    uint32_t token = ++closeToken_;
    post(now() + settings_.fullScreenSeconds, [this, id, token] {
        if (token == closeToken_) closeAd(id);
    });
}

bool SimulatedAdSdk::closeFullScreen() {
    if (!fullScreen_) return false;
    AdId id = fullScreen_;
    uint32_t token = ++closeToken_;
    post(now(), [this, id, token] {
        if (token == closeToken_) closeAd(id);
    });
    return true;
}

void SimulatedAdSdk::closeAd(AdId id) {
    if (fullScreen_ != id) return;
    fullScreen_ = 0;
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& a = it->second;
    a.visible = false;
    if (a.destroyed) {
        ads_.erase(it);
        return;
    }
    // Copies: a handler may destroy the ad, and with it the listener.
    AdListener l = a.listener;
    if (a.format == AdFormat::Rewarded) call(l.onEarnedReward, settings_.reward);
    call(l.onClosed);
}

void SimulatedAdSdk::setPosition(AdId id, AdPosition position) {
    Ad* a = live(id);
    if (a && a->format == AdFormat::Banner) a->position = position;
    record(Op::SetPosition, a);
}

void SimulatedAdSdk::destroy(AdId id) {
    Ad* a = live(id);
    record(Op::Destroy, a);
    if (!a) return;
    a->destroyed = true;
    a->listener = {};
    if (fullScreen_ != id) ads_.erase(id);  // the ad up stays until the user closes it
}

// ---------------------------------------------------------------------------
// VideoAdService

void SimulatedAdSdk::initialize(const std::string& gameId, bool testMode, VideoListener listener) {
    record(Op::VideoInitialize, nullptr, gameId);
    if (recording_) requests_.back().testMode = testMode;
    bool starts = settings_.videoServiceStarts;
    post(now() + settings_.videoLatency, [this, starts, l = std::move(listener)] {
        videoInitialized_ = starts;
        if (starts) call(l.onInitialized);
        else call(l.onInitializationFailed, std::string("INTERNAL_ERROR"), std::string("the video service did not start"));
    });
}

void SimulatedAdSdk::load(const std::string& placementId, VideoListener listener) {
    record(Op::VideoLoad, nullptr, placementId);
    bool filled = drawFill(placementId);
    post(now() + settings_.latency, [filled, placementId, l = std::move(listener)] {
        if (filled) call(l.onLoaded, placementId);
        else call(l.onLoadFailed, placementId, std::string("NO_FILL"), std::string("No ad available"));
    });
}

void SimulatedAdSdk::show(const std::string& placementId, VideoListener listener) {
    record(Op::VideoShow, nullptr, placementId);
    if (!videoInitialized_ || videoShowing_ || fullScreen_) {
        std::string error = videoInitialized_ ? "ALREADY_SHOWING" : "NOT_INITIALIZED";
        post(now(), [placementId, error, l = std::move(listener)] {
            call(l.onShowFailed, placementId, error, std::string("the placement cannot be shown now"));
        });
        return;
    }
    videoShowing_ = true;
    post(now() + settings_.fullScreenSeconds, [this, placementId, l = std::move(listener)] {
        videoShowing_ = false;
        call(l.onShowCompleted, placementId);
    });
}

// ---------------------------------------------------------------------------
// Delivery

void SimulatedAdSdk::post(double dueRealTime, std::function<void()> deliver) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back({dueRealTime, seq_++, std::move(deliver)});
}

void SimulatedAdSdk::beginFrame() {
    // Only what is due when the frame starts: events posted by the handlers
    // below wait for the next frame, so a failing unit that retries at once
    // costs one request per frame, never a loop.
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) return;
        double t = now() + kDueSlack;
        auto split = std::stable_partition(queue_.begin(), queue_.end(), [t](const Pending& p) { return p.due > t; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
        queue_.erase(split, queue_.end());
    }
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& p : due) engine::guarded(engine_.log(), "ad event handler failed", p.deliver);
}

}  // namespace carsim::adsdk
