// The diagnostics screen: shows the store account the build was made for
// and offers the standard banner at each of its six positions.
#pragma once

#include "ads/BannerPosition.h"
#include "ads/StoreData.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

class test : public engine::Behaviour {
    CARSIM_COMPONENT(test, engine::Behaviour)

public:
    static void declare(engine::Class<test>& c);
    test() = default;
    test(const test&) = default;

    const StoreData* storeData = nullptr;  // the build's "StoreData", loaded when the screen starts
    engine::Ref<engine::Text> storeText;   // optional: shows the alias

    // Each makes one advertising request of AdsManager::instance.
    void ShowBanner();
    void SetBanner_TopCenter();
    void SetBanner_TopRight();
    void SetBanner_TopLeft();
    void SetBanner_BottomCenter();
    void SetBanner_BottomRight();
    void SetBanner_BottomLeft();

    void Start() override;

private:
    void setBanner(BannerPosition p);
};

}  // namespace carsim
