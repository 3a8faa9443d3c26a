// Stand-in of the native application-not-responding watchdog plug-in.
//
// Once started, a thread of its own watches the main thread: a frame that
// has not finished within the limit (5 s, as a phone's system allows) is
// noticed while the main thread is still stuck, and reported in the engine's
// log (and so on the timeline) as soon as that frame ends:
//
//   ANR: frame 412 did not finish within 5 s (the main thread was blocked for 7.25 s)
//
// The game reaches it only through the native bridge, as the class
// kNativeClass with the static operations "create", "start" and
// "generateANROnMainThreadTEST"; tests may also use it directly through
// `engine.service<AnrWatchdog>()`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/services.h"

namespace engine {
class Engine;
}
namespace carsim::native {
class HeadlessNativeBridge;
}

namespace carsim::watchdog {

class AnrWatchdog final : public engine::Service {
public:
    // The plug-in's fully qualified class name.
    static constexpr const char* kNativeClass = "com.carsim.anrwatchdog.ANRWatchdog";

    struct Settings {
        double frameLimitSeconds = 5.0;  // real time a frame may take before it is reported
    };
    // A frame noticed running over the limit.
    struct Stall {
        uint64_t frame = 0;
        double limitSeconds = 0;
    };

    explicit AnrWatchdog(engine::Engine& e);
    ~AnrWatchdog() override;
    AnrWatchdog(const AnrWatchdog&) = delete;
    AnrWatchdog& operator=(const AnrWatchdog&) = delete;

    // Registers the plug-in's class on a bridge; its operations reach the
    // engine's watchdog while that exists.
    static void registerPlugin(native::HeadlessNativeBridge& bridge, engine::Engine& e);

    // A limit that is not a positive number of seconds is logged and the old one kept.
    void configure(const Settings& s);
    Settings settings() const { return {limitSeconds_.load()}; }

    // The plug-in's static operations. Each may come more than once (every
    // scene's ads manager asks); repeats do nothing. "start" before "create"
    // is logged and starts nothing.
    void create();
    void start();
    // Makes the main thread unresponsive: the next frame blocks until the
    // watchdog has reported it (at most the limit plus 10 s).
    void generateANROnMainThreadTEST();

    bool created() const { return created_; }
    bool running() const { return thread_.joinable(); }
    size_t stalls() const { return stalls_.load(); }  // noticed so far

    // Called on the watching thread the moment a stall is noticed, while the
    // main thread is still stuck: must be safe on any thread. Set it before
    // start. Default: one line on standard error.
    void onStall(std::function<void(const Stall&)> f);

    void beginFrame() override;
    void endFrame() override;

private:
    struct Noticed {
        Stall stall;
        int64_t frameStartNs;
    };
    static int64_t nowNs();
    void watch();

    engine::Engine& engine_;
    std::atomic<double> limitSeconds_{5.0};
    bool created_ = false;
    bool blockNextFrame_ = false;

    // Written by the main thread at each frame's start and end (0 between frames).
    std::atomic<int64_t> frameStartNs_{0};
    std::atomic<uint64_t> frame_{0};
    std::atomic<bool> hasNoticed_{false};
    std::atomic<size_t> stalls_{0};

    std::mutex m_;
    std::condition_variable wake_;     // the watching thread: stop
    std::condition_variable noticed_;  // the test hook: a stall was noticed
    bool stop_ = false;
    int64_t reportedStartNs_ = 0;      // the frame last reported, by its start
    std::vector<Noticed> pending_;     // noticed, not yet in the log
    std::function<void(const Stall&)> onStall_;
    std::thread thread_;
};

}  // namespace carsim::watchdog
