// Headless stand-in for both advertising services: serves banners,
// interstitials, rewarded ads and the video service's placements with a
// configurable fill rate, failures and latency, records every request, and
// hands its events to the main thread at the start of a frame. What goes on
// and off the screen is written on the timeline as notes.
//
// Loads are answered by a network thread of the SDK's own. With a real clock
// that thread holds each answer back for the load's latency. With the
// virtual clock every answer is released at a defined virtual time (the
// load's request time plus its latency) and the frame that reaches that time
// answers any load the thread has not got to yet itself, so a headless run
// never depends on how the threads were scheduled: the same requests with
// the same settings and seed give the same events on the same frames. The
// main thread never waits on a load.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/engine.h"

namespace carsim::adsdk {

class SimulatedAdSdk final : public engine::Service, public AdSdk, public VideoAdService {
public:
    struct Settings {
        double fillRate = 1.0;           // chance that a load the network answers fills, 0..1
        double networkErrorRate = 0.0;   // chance that a load fails with a network error, 0..1 (1: offline)
        double latency = 0.5;            // real seconds from a load to its answer
        double latencyJitter = 0.0;      // up to this many seconds more, drawn per load
        double fullScreenSeconds = 5.0;  // real seconds the user watches a full-screen ad before closing it
        bool initializeThrows = false;   // initialize() throws, as when the SDK cannot start
        bool videoServiceStarts = true;  // the video service reports initialised (false: failed)
        double videoLatency = 0.5;       // real seconds until the video service reports
        Reward reward{10, "coins"};      // paid by every rewarded ad watched to its end
        uint64_t seed = 1;               // of the per-load draws; the engine's seed by default
    };
    // How loads of one unit id end, overriding the rates.
    enum class Outcome { Random, Fill, NoFill, NetworkError };

    explicit SimulatedAdSdk(engine::Engine& e);
    ~SimulatedAdSdk() override;
    SimulatedAdSdk(const SimulatedAdSdk&) = delete;
    SimulatedAdSdk& operator=(const SimulatedAdSdk&) = delete;

    // Bad values are clamped (rates to 0..1, negative or non-finite times
    // to 0). Applies to loads requested from now on.
    void configure(const Settings& s);
    const Settings& settings() const { return settings_; }
    void setUnitOutcome(const std::string& unitId, Outcome o);

    // Makes loads of `format` succeed now: every load in flight ends as
    // loaded at the start of the next frame. With none in flight, the next
    // load of that format fills without delay. Returns the loads affected.
    int forceLoaded(AdFormat format);
    int forceInterstitialLoaded() { return forceLoaded(AdFormat::Interstitial); }
    // The user leaves the full-screen ad now, before its end (a rewarded ad
    // pays nothing); its closed event comes at the start of the next frame.
    // False when none is up.
    bool closeFullScreen();

    // AdSdk
    void initialize(std::function<void()> onComplete) override;
    AdId createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
    AdId createInterstitial(const std::string& unitId) override;
    AdId createRewarded(const std::string& unitId) override;
    void setListener(AdId ad, AdListener listener) override;
    void load(AdId ad) override;
    void show(AdId ad) override;
    void setPosition(AdId banner, AdPosition position) override;
    void destroy(AdId ad) override;

    // VideoAdService
    void initialize(const std::string& gameId, bool testMode, VideoListener listener) override;
    void load(const std::string& placementId, VideoListener listener) override;
    void show(const std::string& placementId, VideoListener listener) override;

    // ---- What the simulation holds, for tests, scenarios and the tour.

    enum class Op { Initialize, Create, Load, Show, SetPosition, Destroy, VideoInitialize, VideoLoad, VideoShow };
    struct Request {
        uint64_t frame = 0;
        double realTime = 0;
        Op op = Op::Initialize;
        AdFormat format = AdFormat::Banner;  // ad requests only
        AdId ad = 0;
        std::string unitId;  // the ad's unit id, or the video placement / game id
        AdSize size;         // banners
        AdPosition position = AdPosition::Top;
        bool testMode = false;  // VideoInitialize
    };
    // Every request in order (unless recording is off); counts are kept either way.
    const std::vector<Request>& requests() const { return requests_; }
    void setRecording(bool on) { recording_ = on; }
    void clearRequests() { requests_.clear(); }
    size_t count(Op op) const;
    size_t count(Op op, AdFormat format) const;
    // "load interstitial #3 unit-id", "video show Interstitial_Android", ...
    static std::string describe(const Request& r);

    enum class LoadState { NotLoaded, Loading, Loaded, Failed };
    struct Ad {
        AdId id = 0;
        AdFormat format = AdFormat::Banner;
        std::string unitId;
        AdSize size;
        AdPosition position = AdPosition::Top;
        LoadState load = LoadState::NotLoaded;
        bool visible = false;  // a banner on screen, or the full-screen ad up
        bool shown = false;    // a full-screen ad can be shown once
        bool destroyed = false;
        uint32_t loadToken = 0;  // a load's event is dropped when the token moved on
        AdListener listener;
    };
    const Ad* ad(AdId id) const;
    std::vector<const Ad*> visibleBanners() const;
    const Ad* fullScreen() const;  // the interstitial or rewarded ad up, or null
    bool initialized() const { return initialized_; }
    bool videoInitialized() const { return videoInitialized_; }
    bool videoShowing() const { return videoShowing_; }
    bool placementLoaded(const std::string& placementId) const;
    // Loads requested and not delivered yet.
    size_t loadsInFlight() const { return loads_.size(); }

    // For tests: while held, the network thread answers nothing, as if it had
    // not been scheduled. A virtual-clock run must not notice.
    void holdNetwork(bool held);

    // Hands the answers and events that are due to the main thread.
    void beginFrame() override;

    // Queues `deliver` for the first frame starting at or after `dueRealTime`.
    // Safe from any thread: this is how an SDK thread reaches the game.
    void post(double dueRealTime, std::function<void()> deliver);

private:
    enum class Answer { Filled, NoFill, NetworkError, InvalidRequest };
    using Clock = std::chrono::steady_clock;
    // What the network needs to answer one load: plain values, so the
    // network thread reads nothing of the game's.
    struct NetJob {
        uint64_t seq = 0;        // order of delivery among events due on the same frame
        uint64_t index = 0;      // the load's number in the run: picks its draws
        uint64_t seed = 0;
        Clock::time_point wall;  // when the network thread answers (the earliest time for virtual-clock loads)
        bool validId = true;
        Outcome forced = Outcome::Random;
        double fillRate = 1, networkErrorRate = 0;
    };
    // A load on the main thread's side, until its answer is delivered.
    struct Load {
        NetJob job;
        double due = 0;          // virtual-clock runs: engine real time its answer is released at
        bool virtualTime = true;
        bool answered = false;
        Answer answer = Answer::NoFill;
        std::function<void(Answer)> deliver;
    };
    struct Pending {
        double due;
        uint64_t seq;
        std::function<void()> deliver;
    };

    AdId create(AdFormat f, const std::string& unitId, AdSize size, AdPosition position);
    Ad* live(AdId id);
    void record(Op op, const Ad* a, std::string unitId = {});
    // What the player sees change: "interstitial i-hf shown", "banner b-hf
    // moved to bottom-left", ... as a note on the timeline.
    void screen(const Ad& a, std::string_view what);
    double now() const;
    // Queues a load for the network thread; its answer reaches `deliver` on
    // the main thread after the latency (plus the drawn jitter).
    void submit(const std::string& unitId, bool instant, std::function<void(Answer)> deliver);
    static Answer decide(const NetJob& job);
    void network(std::stop_token stop);
    // Takes the network's answers and answers virtual-clock loads that are
    // due and still unanswered; moves the due ones to `due`.
    void collectLoads(double t, std::vector<Pending>& due);
    void finishLoad(AdId id, uint32_t token, Answer a);
    void closeAd(AdId id, bool watched);  // a rewarded ad pays only when watched to its end

    engine::Engine& engine_;
    Settings settings_;
    std::map<std::string, Outcome, std::less<>> outcomes_;
    std::array<bool, 3> forceNext_{};
    std::map<AdId, Ad> ads_;
    AdId nextId_ = 1;
    AdId fullScreen_ = 0;
    uint32_t closeToken_ = 0;  // the close scheduled for the ad now up
    bool initialized_ = false;
    bool videoInitialized_ = false;
    bool videoShowing_ = false;
    std::map<std::string, bool, std::less<>> placements_;  // placement id -> loaded
    std::vector<Request> requests_;
    std::map<std::pair<int, int>, size_t> counts_;
    bool recording_ = true;
    uint64_t loadsRequested_ = 0;

    std::vector<Load> loads_;        // in request (seq) order
    std::atomic<uint64_t> seq_{0};  // orders loads and posts; posts may come from any thread

    // Posted events, from any thread.
    std::mutex queueMutex_;
    std::vector<Pending> queue_;

    // Shared with the network thread.
    std::mutex netMutex_;
    std::condition_variable_any wake_;
    std::vector<NetJob> inbox_;
    std::vector<std::pair<uint64_t, Answer>> outbox_;  // (seq, answer)
    bool held_ = false;
    uint64_t wakeups_ = 0;  // moves on whenever the network thread should look again
    bool newJobs_ = false;  // main thread only: jobs went in since the last wake-up
    std::jthread network_;  // last: stopped and joined before the queues go
};

}  // namespace carsim::adsdk
