/*
 * Plays the ad SDK and the video-ad service without real ads, keeping ad objects and placements in
 * memory and deciding loads by seeded draws. Loads go through submit to a network thread, whose
 * answers collectLoads matches to their requests; other events go through post with a due time.
 * beginFrame gathers what is due from both paths, sorts it and calls the handlers, so no handler
 * runs inside the call that caused it. Both services share the state that allows one full-screen
 * ad or video at a time.
 */
#include "platform/adsdk/simulated_ad_sdk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/guarded.h"

namespace carsim::adsdk {
namespace {

// Lets an event whose time lands a rounding error past the frame's go out in it: one due at
// 0.30000000000000004 is delivered in a frame at 0.3.
constexpr double kDueSlack = 1e-9;  // same tolerance as the routines' waits

uint64_t splitmix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Draw `k` of load `index`, in [0, 1). A function of the seed and the load
// alone, so it does not matter which thread makes it or when.
double draw(uint64_t seed, uint64_t index, uint64_t k) {
    // Four slots per load keep the draws apart: load 5 uses 21 to 23 for k = 1 to 3, and load 6
    // starts at 24. A k of 4 would run into the next load's slots.
    uint64_t h = splitmix(splitmix(seed) ^ splitmix(index * 4 + k));
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and never rounds to
    // 1.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }
// Clamps to 0..1, so 1.5 becomes 1, but NaN and infinity become 0.
double rate(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

template <class F, class... A>
void call(const F& f, A&&... a) {
    // Handlers may be empty, and calling an empty std::function throws.
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

SimulatedAdSdk::SimulatedAdSdk(engine::Engine& e) : engine_(e) {
    Settings s;
    s.seed = e.options().seed;
    configure(s);
}

// Destroying the jthread requests a stop and joins it; the waits in network take the stop token,
// so an idle thread wakes up for this.
SimulatedAdSdk::~SimulatedAdSdk() = default;

// Out-of-range values are corrected here, so the other methods use them unchecked. Loads already
// submitted keep the seed, rates and latency they were made with.
void SimulatedAdSdk::configure(const Settings& s) {
    settings_ = s;
    settings_.fillRate = rate(s.fillRate);
    settings_.networkErrorRate = rate(s.networkErrorRate);
    settings_.latency = nonNegative(s.latency);
    settings_.latencyJitter = nonNegative(s.latencyJitter);
    settings_.fullScreenSeconds = nonNegative(s.fullScreenSeconds);
    settings_.videoLatency = nonNegative(s.videoLatency);
}

void SimulatedAdSdk::setUnitOutcome(const std::string& unitId, Outcome o) {
    // Random is the absence of an override. submit copies the outcome into the job, so a change
    // affects later loads only, of ad units and video placements alike.
    if (o == Outcome::Random) outcomes_.erase(unitId);
    else outcomes_[unitId] = o;
}

double SimulatedAdSdk::now() const { return engine_.time().unscaledTime(); }

// Null for an unknown id or a destroyed ad. The calls on an ad go through here, so one destroyed
// while on screen ignores them though its entry still exists.
SimulatedAdSdk::Ad* SimulatedAdSdk::live(AdId id) {
    auto it = ads_.find(id);
    return it != ads_.end() && !it->second.destroyed ? &it->second : nullptr;
}

const SimulatedAdSdk::Ad* SimulatedAdSdk::ad(AdId id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && !it->second.destroyed ? &it->second : nullptr;
}

// Calls without a live ad are counted under Banner. Counting goes on while recording is off; only
// the request list stops growing.
void SimulatedAdSdk::record(Op op, const Ad* a, std::string unitId) {
    ++counts_[{static_cast<int>(op), static_cast<int>(a ? a->format : AdFormat::Banner)}];
    if (!recording_) return;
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
    requests_.push_back(std::move(r));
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

// Unlike ad(), this also returns an ad that was destroyed while on screen, since it stays up until
// closed.
const SimulatedAdSdk::Ad* SimulatedAdSdk::fullScreen() const {
    if (!fullScreen_) return nullptr;
    auto it = ads_.find(fullScreen_);
    return it == ads_.end() ? nullptr : &it->second;
}

void SimulatedAdSdk::screen(const Ad& a, std::string_view what) {
    engine_.note(engine::TimelineEvent::Kind::Note, fmt::format("{} {} {}", formatName(a.format), a.unitId, what));
}

bool SimulatedAdSdk::placementLoaded(const std::string& placementId) const {
    auto it = placements_.find(placementId);
    return it != placements_.end() && it->second;
}

// ---------------------------------------------------------------------------
// AdSdk

void SimulatedAdSdk::initialize(std::function<void()> onComplete) {
    // Recorded before the throw, so a failed start is on record too.
    record(Op::Initialize, nullptr);
    if (settings_.initializeThrows) throw std::runtime_error("advertising SDK failed to start");
    // Due at once, yet delivered by the next beginFrame, so the caller gets control back before
    // onComplete runs.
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
    // The token marks the answer this load waits for. If forceLoaded raises it from 1 to 2, the
    // network's answer with token 1 is dropped when it arrives.
    uint32_t token = ++a->loadToken;
    a->load = LoadState::Loading;
    auto& force = forceNext_[static_cast<size_t>(a->format)];
    // An ad already shown can never fill, so it leaves the flag for a later load.
    bool instant = force && !a->shown;
    if (instant) force = false;
    submit(a->unitId, instant,
           [this, id, token](Answer answer) { finishLoad(id, token, answer); });
}

// An answer counts only if the ad still lives, the token is the latest and the ad is still
// loading; a destroyed or forced ad may get a late one.
void SimulatedAdSdk::finishLoad(AdId id, uint32_t token, Answer answer) {
    Ad* a = live(id);
    if (!a || a->loadToken != token || a->load != LoadState::Loading) return;
    // Full-screen ad objects serve once.
    bool filled = answer == Answer::Filled && !a->shown;
    a->load = filled ? LoadState::Loaded : LoadState::Failed;
    // Copies: a handler may destroy the ad, and with it the listener.
    if (filled) {
        auto f = a->listener.onLoaded;
        call(f);
        return;
    }
    LoadError error;
    // Tested first: an ad already shown fails as an invalid request even when the network answered
    // Filled.
    if (a->shown) error = {static_cast<int>(LoadErrorCode::InvalidRequest), "Ad was already shown."};
    else if (answer == Answer::InvalidRequest)
        error = {static_cast<int>(LoadErrorCode::InvalidRequest), "Invalid request: the ad unit id is empty or malformed."};
    else if (answer == Answer::NetworkError) error = {static_cast<int>(LoadErrorCode::Network), "Network error."};
    else error = {static_cast<int>(LoadErrorCode::NoFill), "No fill."};
    auto f = a->listener.onFailedToLoad;
    call(f, error);
}

// Fills the loads of a format that are in flight or, when there are none, leaves a flag for a
// later load. post only queues, so no handler can change ads_ during the loop.
int SimulatedAdSdk::forceLoaded(AdFormat format) {
    int n = 0;
    for (auto& [id, a] : ads_) {
        if (a.destroyed || a.format != format || a.load != LoadState::Loading || a.shown) continue;
        uint32_t token = ++a.loadToken;  // drops the answer already on its way
        post(now(), [this, id = id, token] { finishLoad(id, token, Answer::Filled); });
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
        if (!a->visible) screen(*a, fmt::format("shown at {}", positionName(a->position)));
        a->visible = true;
        return;
    }
    // shown is never reset, so one object is not shown twice; loading it again does not renew it.
    if (a->shown || fullScreen_ || videoShowing_) return;  // one full-screen ad at a time
    a->shown = true;
    a->visible = true;
    fullScreen_ = id;
    screen(*a, "shown");
    // Each full-screen show and each early close raises closeToken_, and only the latest posted
    // close acts. With token 4 for the timer and 5 for closeFullScreen, the timer finds 5 when it
    // fires and does nothing.
    uint32_t token = ++closeToken_;
    post(now() + settings_.fullScreenSeconds, [this, id, token] {
        if (token == closeToken_) closeAd(id, true);
    });
}

// Closes the ad in the next beginFrame as if the user left early, so a rewarded ad pays nothing.
// Returns false when no ad is up; a video does not count.
bool SimulatedAdSdk::closeFullScreen() {
    if (!fullScreen_) return false;
    AdId id = fullScreen_;
    uint32_t token = ++closeToken_;
    post(now(), [this, id, token] {
        if (token == closeToken_) closeAd(id, false);
    });
    return true;
}

void SimulatedAdSdk::closeAd(AdId id, bool watched) {
    if (fullScreen_ != id) return;
    // Cleared before the handlers run, so onClosed can show another ad at once.
    fullScreen_ = 0;
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& a = it->second;
    a.visible = false;
    screen(a, "closed");
    if (a.destroyed) {
        ads_.erase(it);
        return;
    }
    // A copy, because onEarnedReward may destroy the ad and invalidate a before onClosed is
    // called.
    AdListener l = a.listener;
    if (a.format == AdFormat::Rewarded && watched) call(l.onEarnedReward, settings_.reward);
    call(l.onClosed);
}

void SimulatedAdSdk::setPosition(AdId id, AdPosition position) {
    Ad* a = live(id);
    if (a && a->format == AdFormat::Banner) {
        if (a->visible && a->position != position) screen(*a, fmt::format("moved to {}", positionName(position)));
        a->position = position;
    }
    // Recorded after the move, so the request carries the new position.
    record(Op::SetPosition, a);
}

void SimulatedAdSdk::destroy(AdId id) {
    Ad* a = live(id);
    record(Op::Destroy, a);
    if (!a) return;
    if (a->format == AdFormat::Banner && a->visible) screen(*a, "removed");
    a->destroyed = true;
    a->listener = {};
    if (fullScreen_ != id) ads_.erase(id);  // the ad up stays until the user closes it
}

// ---------------------------------------------------------------------------
// VideoAdService

void SimulatedAdSdk::initialize(const std::string& gameId, bool testMode, VideoListener listener) {
    record(Op::VideoInitialize, nullptr, gameId);
    // record adds nothing while recording is off, so back() must not be touched then.
    if (recording_) requests_.back().testMode = testMode;
    bool validId = isValidUnitId(gameId);
    bool starts = settings_.videoServiceStarts && validId;
    post(now() + settings_.videoLatency, [this, starts, validId, l = std::move(listener)] {
        if (starts) videoInitialized_ = true;  // a failed second start leaves the first one standing
        if (starts) call(l.onInitialized);
        else if (!validId)
            call(l.onInitializationFailed, std::string("INVALID_ARGUMENT"), std::string("the game id is empty or malformed"));
        else call(l.onInitializationFailed, std::string("INTERNAL_ERROR"), std::string("the video service did not start"));
    });
}

void SimulatedAdSdk::load(const std::string& placementId, VideoListener listener) {
    record(Op::VideoLoad, nullptr, placementId);
    // Unlike loads of an ad object, repeated loads of a placement are not merged: each gets its
    // own answer. With instant false, forceLoaded has no effect here.
    submit(placementId, false, [this, placementId, l = std::move(listener)](Answer answer) {
        switch (answer) {
        case Answer::Filled:
            // Set before the handler runs, so onLoaded can show the placement directly.
            placements_[placementId] = true;
            call(l.onLoaded, placementId);
            return;
        case Answer::NoFill: call(l.onLoadFailed, placementId, std::string("NO_FILL"), std::string("No ad available")); return;
        case Answer::NetworkError:
            call(l.onLoadFailed, placementId, std::string("TIMEOUT"), std::string("The request timed out"));
            return;
        case Answer::InvalidRequest:
            call(l.onLoadFailed, placementId, std::string("INVALID_ARGUMENT"),
                 std::string("The placement id is empty or malformed"));
            return;
        }
    });
}

void SimulatedAdSdk::show(const std::string& placementId, VideoListener listener) {
    record(Op::VideoShow, nullptr, placementId);
    // The first reason that applies is reported. The pointer may be captured below because it
    // points to a string literal.
    const char* error = !videoInitialized_                 ? "NOT_INITIALIZED"
                        : videoShowing_ || fullScreen_      ? "ALREADY_SHOWING"
                        : !placementLoaded(placementId)     ? "NOT_READY"
                                                            : nullptr;
    if (error) {
        post(now(), [placementId, error, l = std::move(listener)] {
            call(l.onShowFailed, placementId, std::string(error), std::string("the placement cannot be shown now"));
        });
        return;
    }
    placements_[placementId] = false;  // a loaded placement serves one showing
    videoShowing_ = true;
    engine_.note(engine::TimelineEvent::Kind::Note, "video " + placementId + " shown");
    post(now() + settings_.fullScreenSeconds, [this, placementId, l = std::move(listener)] {
        videoShowing_ = false;
        engine_.note(engine::TimelineEvent::Kind::Note, "video " + placementId + " closed");
        call(l.onShowCompleted, placementId);
    });
}

// ---------------------------------------------------------------------------
// The network thread and the hand-over to the main thread

void SimulatedAdSdk::submit(const std::string& unitId, bool instant, std::function<void(Answer)> deliver) {
    Load load;
    NetJob& job = load.job;
    // seq is shared with post and orders events across both paths; index counts loads alone, so
    // posted events do not shift the draws.
    job.seq = seq_++;
    job.index = loadsRequested_++;
    job.seed = settings_.seed;
    job.validId = isValidUnitId(unitId);
    job.fillRate = settings_.fillRate;
    job.networkErrorRate = settings_.networkErrorRate;
    // A forced fill beats the unit's set outcome, but decide still rejects an invalid id.
    if (instant) job.forced = Outcome::Fill;
    else if (auto it = outcomes_.find(unitId); it != outcomes_.end()) job.forced = it->second;
    // With latency 0.5, jitter 1 and a draw of 0.4 the answer is due after 0.9 s.
    double latency = instant ? 0.0 : settings_.latency + settings_.latencyJitter * draw(job.seed, job.index, 3);
    load.due = now() + latency;
    load.virtualTime = engine_.virtualClock() != nullptr;
    // On a virtual clock the thread may decide at once, and collectLoads holds the answer back
    // until it is due. On the real clock the thread itself waits until wall.
    job.wall = load.virtualTime ? Clock::time_point::min()
                                : Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(latency));
    load.deliver = std::move(deliver);
    {
        std::lock_guard<std::mutex> lock(netMutex_);
        inbox_.push_back(job);
        if (!network_.joinable()) network_ = std::jthread([this](std::stop_token stop) { network(stop); });
    }
    newJobs_ = true;  // the thread is woken once per frame, so a request costs no system call
    loads_.push_back(std::move(load));
}

// Reads nothing but the job, so either thread may call it and gets the same answer. Without a
// forced outcome, an error rate of 0.1 and a fill rate of 0.8 fill 0.9 * 0.8 = 72 percent of valid
// loads on average.
SimulatedAdSdk::Answer SimulatedAdSdk::decide(const NetJob& job) {
    if (!job.validId) return Answer::InvalidRequest;
    switch (job.forced) {
    case Outcome::Fill: return Answer::Filled;
    case Outcome::NoFill: return Answer::NoFill;
    case Outcome::NetworkError: return Answer::NetworkError;
    case Outcome::Random: break;
    }
    if (draw(job.seed, job.index, 1) < job.networkErrorRate) return Answer::NetworkError;
    return draw(job.seed, job.index, 2) < job.fillRate ? Answer::Filled : Answer::NoFill;
}

void SimulatedAdSdk::network(std::stop_token stop) {
    std::vector<NetJob> waiting;  // taken in, not due yet (real-clock loads)
    std::vector<std::pair<uint64_t, Answer>> answers;
    std::unique_lock<std::mutex> lock(netMutex_);
    while (!stop.stop_requested()) {
        // Read under the lock before the work: a wake-up that comes while the lock is released
        // changes wakeups_, so the wait below returns at once instead of missing it.
        uint64_t seen = wakeups_;
        if (!held_) {
            waiting.insert(waiting.end(), inbox_.begin(), inbox_.end());
            inbox_.clear();
        }
        lock.unlock();
        // The answers are made outside the lock: the main thread keeps requesting meanwhile.
        auto now = Clock::now();
        auto later = std::partition(waiting.begin(), waiting.end(), [now](const NetJob& j) { return j.wall > now; });
        for (auto it = later; it != waiting.end(); ++it) answers.emplace_back(it->seq, decide(*it));
        waiting.erase(later, waiting.end());
        auto next = std::min_element(waiting.begin(), waiting.end(),
                                     [](const NetJob& a, const NetJob& b) { return a.wall < b.wall; });
        lock.lock();
        if (held_) answers.clear();  // held meanwhile: as if never made
        outbox_.insert(outbox_.end(), answers.begin(), answers.end());
        answers.clear();
        auto changed = [&] { return wakeups_ != seen; };
        if (next != waiting.end()) wake_.wait_until(lock, stop, next->wall, changed);
        else wake_.wait(lock, stop, changed);
    }
}

// Raising the count makes a sleeping thread look at held_ again. While held, jobs in the inbox
// stay there, and loads on a virtual clock are still answered by collectLoads when due.
void SimulatedAdSdk::holdNetwork(bool held) {
    {
        std::lock_guard<std::mutex> lock(netMutex_);
        held_ = held;
        ++wakeups_;
    }
    wake_.notify_one();
}

void SimulatedAdSdk::collectLoads(double t, std::vector<Pending>& due) {
    std::vector<std::pair<uint64_t, Answer>> answers;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(netMutex_);
        answers.swap(outbox_);
        if (newJobs_) {
            ++wakeups_;
            wake = true;
        }
    }
    newJobs_ = false;
    if (wake) wake_.notify_one();
    // Loads are kept in seq order: an answer finds its load by binary search.
    for (const auto& [seq, a] : answers) {
        auto it = std::lower_bound(loads_.begin(), loads_.end(), seq,
                                   [](const Load& l, uint64_t s) { return l.job.seq < s; });
        if (it == loads_.end() || it->job.seq != seq || it->answered) continue;  // answered here already
        it->answered = true;
        it->answer = a;
    }
    // Due on the virtual clock and not answered by the thread yet: the
    // answer is the same whoever makes it.
    for (Load& l : loads_) {
        if (l.virtualTime && l.due <= t && !l.answered) {
            l.answer = decide(l.job);
            l.answered = true;
        }
    }
    // A real-clock answer goes out with the next frame, whatever the time.
    auto kept = std::stable_partition(loads_.begin(), loads_.end(),
                                      [t](const Load& l) { return !l.answered || (l.virtualTime && l.due > t); });
    // Real-clock answers get minus infinity and so go before the timed events, in seq order among
    // themselves; virtual ones keep their due time and mix with posted events.
    for (auto it = kept; it != loads_.end(); ++it)
        due.push_back({it->virtualTime ? it->due : -std::numeric_limits<double>::infinity(), it->job.seq,
                       [deliver = std::move(it->deliver), a = it->answer] { deliver(a); }});
    // The stable partition left the remaining loads in seq order, as the binary search needs.
    loads_.erase(kept, loads_.end());
}

void SimulatedAdSdk::post(double dueRealTime, std::function<void()> deliver) {
    uint64_t seq = seq_++;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back({dueRealTime, seq, std::move(deliver)});
}

void SimulatedAdSdk::beginFrame() {
    // Only what is due when the frame starts: events posted by the handlers
    // below wait for the next frame, so a failing unit that retries at once
    // costs one request per frame, never a loop.
    double t = now() + kDueSlack;
    std::vector<Pending> due;
    collectLoads(t, due);
    {
        // The lock ends before the handlers run, because they may call post, which takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(queueMutex_);
        auto split = std::stable_partition(queue_.begin(), queue_.end(), [t](const Pending& p) { return p.due > t; });
        due.insert(due.end(), std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
        queue_.erase(split, queue_.end());
    }
    // By due time, then by request: two events posted with now() in one frame run in the order of
    // their calls.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& p : due) engine::guarded(engine_.log(), "ad event handler failed", p.deliver);
}

}  // namespace carsim::adsdk
