// What the game needs of the mobile advertising SDK and of the second
// vendor's video-ad service. The ad units talk only to these interfaces; both
// default to one SimulatedAdSdk, and a phone build provides bindings to the
// real SDKs (engine.provide<AdSdk>(...), engine.provide<VideoAdService>(...)).
//
// Threading: a real SDK raises its events on its own threads. Implementations
// queue them and hand them over on the main thread at the start of a frame,
// so every listener below runs on the main thread, between frames' game code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/services.h"

namespace carsim::adsdk {

enum class AdFormat { Banner, Interstitial, Rewarded };

// Where a banner is anchored on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

struct AdSize {
    int width = 0, height = 0;  // density-independent pixels
    bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kStandardBanner{320, 50};
inline constexpr AdSize kMediumRectangle{300, 250};

// The SDK's published test units: they always serve test ads, whatever the account.
inline constexpr const char* kTestBannerUnit = "sim-test-banner";
inline constexpr const char* kTestInterstitialUnit = "sim-test-interstitial";
inline constexpr const char* kTestRewardedUnit = "sim-test-rewarded";

// Why a load failed: the SDK's error codes.
enum class LoadErrorCode { Internal = 0, InvalidRequest = 1, Network = 2, NoFill = 3 };

struct LoadError {
    int code = 0;  // a LoadErrorCode
    std::string message;
};

// A unit or placement id the SDKs accept: 1 to 128 letters, digits and
// "-_./:~". Loading any other id fails as an invalid request.
bool isValidUnitId(std::string_view id);

struct Reward {
    double amount = 0;
    std::string type;
};

// Handlers of one ad object; any may be empty. Attach them right after the
// object is created and before it is loaded.
struct AdListener {
    std::function<void()> onLoaded;
    std::function<void(const LoadError&)> onFailedToLoad;
    std::function<void()> onClosed;                    // full-screen ads: the user left it
    std::function<void(const Reward&)> onEarnedReward;  // rewarded ads only
};

// An ad object of the SDK; 0 is none. Ids are never reused within a run.
using AdId = uint32_t;

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // Starts the SDK; `onComplete` runs later on the main thread. Throws when
    // the SDK cannot start at all (e.g. its native part is missing).
    virtual void initialize(std::function<void()> onComplete) = 0;

    // New ad objects. A banner shows at `position` once show() is called.
    virtual AdId createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual AdId createInterstitial(const std::string& unitId) = 0;
    virtual AdId createRewarded(const std::string& unitId) = 0;
    virtual void setListener(AdId ad, AdListener listener) = 0;

    // Loads with an empty request (no keywords, no extras). Exactly one later
    // event follows: loaded or failed to load.
    virtual void load(AdId ad) = 0;
    // Banner: becomes visible. Interstitial or rewarded: shown full screen if
    // loaded and not shown before; a closed event follows when the user leaves it.
    virtual void show(AdId ad) = 0;
    // Moves a banner.
    virtual void setPosition(AdId banner, AdPosition position) = 0;
    // Releases the object: a banner leaves the screen, and no event of it is
    // delivered any more. A full-screen ad already up stays until the user closes it.
    virtual void destroy(AdId ad) = 0;
};

// Handlers of the video-ad service; any may be empty.
struct VideoListener {
    std::function<void()> onInitialized;
    std::function<void(const std::string& error, const std::string& message)> onInitializationFailed;
    std::function<void(const std::string& placement)> onLoaded;  // the placement can be shown once
    std::function<void(const std::string& placement, const std::string& error, const std::string& message)>
        onLoadFailed;
    std::function<void(const std::string& placement, const std::string& error, const std::string& message)>
        onShowFailed;
    std::function<void(const std::string& placement)> onShowCompleted;
};

class VideoAdService {
public:
    virtual ~VideoAdService() = default;
    // Reports initialised or failed, later, on the main thread.
    virtual void initialize(const std::string& gameId, bool testMode, VideoListener listener) = 0;
    // Reports loaded or failed to load, later. A loaded placement serves one showing.
    virtual void load(const std::string& placementId, VideoListener listener) = 0;
    // Reports completed once the user has watched it, or show failed (the
    // service has not started, another ad is up, or the placement is not loaded).
    virtual void show(const std::string& placementId, VideoListener listener) = 0;
};

// The SDKs the engine runs on: `e.service<AdSdk>()` and `e.service<VideoAdService>()`.
AdSdk& adSdk(engine::Engine& e);
VideoAdService& videoAds(engine::Engine& e);

std::string_view formatName(AdFormat f);    // "banner", "interstitial", "rewarded"
std::string_view positionName(AdPosition p);  // "top", "bottom", "top-left", ...

}  // namespace carsim::adsdk

template <>
struct engine::DefaultBackend<carsim::adsdk::AdSdk> {
    static std::shared_ptr<carsim::adsdk::AdSdk> create(engine::Engine& e);
};
template <>
struct engine::DefaultBackend<carsim::adsdk::VideoAdService> {
    static std::shared_ptr<carsim::adsdk::VideoAdService> create(engine::Engine& e);
};
