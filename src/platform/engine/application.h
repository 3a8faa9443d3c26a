// Screen, quality and application state that the game sets and reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Resolution {
    int width = 1920, height = 1080;
};

class Screen {
public:
    static constexpr int kNeverSleep = -1;
    int sleepTimeout = 0;  // seconds, or kNeverSleep
    bool fullScreen = false;
    int width = 1280, height = 720;
    Resolution currentResolution;  // the display's own mode
    void SetResolution(int w, int h, bool full) {
        if (w <= 0 || h <= 0) return;
        width = w;
        height = h;
        fullScreen = full;
    }
};

class QualitySettings {
public:
    enum class ShadowMode { Disable, HardOnly, All };
    static constexpr int kLevels = 6;  // 0..5
    int level = 3;
    ShadowMode shadows = ShadowMode::Disable;
    void SetQualityLevel(int l, bool /*applyExpensiveChanges*/) {
        if (l >= 0 && l < kLevels) level = l;
    }
};

class Application {
public:
    std::string identifier = "com.carsim.opendrive";
    enum class Platform { Android, IPhone, Desktop };
    Platform platform = Platform::Android;
    bool quitRequested = false;
    std::vector<std::string> openedUrls;
    // Called for each address opened; the window front end opens it with the
    // desktop's opener, headless runs only record it.
    std::function<void(const std::string&)> urlOpener;

    void Quit() { quitRequested = true; }
    void OpenURL(const std::string& url) {
        openedUrls.push_back(url);
        if (urlOpener) urlOpener(url);
    }
};

}  // namespace engine
