/*
 * Test screen that shows the store alias and lets buttons drive the banner. The button operations
 * go through the scene's AdsManager, looked up on each press, and the six position methods share
 * setBanner.
 */
#include "ads/test.h"

#include "ads/AdsManager.h"
#include "platform/engine/data_asset.h"
#include "platform/engine/engine.h"

namespace carsim {

CARSIM_REGISTER(test)

void test::declare(engine::Class<test>& c) {
    c.field("storeText", &test::storeText)
        .op("ShowBanner", &test::ShowBanner)
        .op("SetBanner_TopCenter", &test::SetBanner_TopCenter)
        .op("SetBanner_TopRight", &test::SetBanner_TopRight)
        .op("SetBanner_TopLeft", &test::SetBanner_TopLeft)
        .op("SetBanner_BottomCenter", &test::SetBanner_BottomCenter)
        .op("SetBanner_BottomRight", &test::SetBanner_BottomRight)
        .op("SetBanner_BottomLeft", &test::SetBanner_BottomLeft);
}

namespace {

// Returns null after logging when there is no manager, so callers test the result and drop the
// request.
AdsManager* adsManager(engine::Engine& e) {
    AdsManager* ads = AdsManager::instance.get();
    if (!ads) e.log().error("test: no AdsManager in this scene; banner request dropped");
    return ads;
}

}  // namespace

void test::Start() {
    storeData = engine::dataAsset<StoreData>(engine().assets(), "StoreData");
    // Both the text component and the asset may be absent; the label then keeps the text it had.
    if (engine::Text* t = storeText.get(); t && storeData) t->text = storeData->keystoreAlias;
}

void test::ShowBanner() {
    if (AdsManager* ads = adsManager(engine())) ads->_ShowBannerAd();
}

// Moves the banner through the manager's reset call and does not request one; that is ShowBanner's
// part.
void test::setBanner(BannerPosition p) {
    if (AdsManager* ads = adsManager(engine())) ads->_ResetBannerPosition(p);
}

void test::SetBanner_TopCenter() { setBanner(BannerPosition::TopCenter); }
void test::SetBanner_TopRight() { setBanner(BannerPosition::TopRight); }
void test::SetBanner_TopLeft() { setBanner(BannerPosition::TopLeft); }
void test::SetBanner_BottomCenter() { setBanner(BannerPosition::BottomCenter); }
void test::SetBanner_BottomRight() { setBanner(BannerPosition::BottomRight); }
void test::SetBanner_BottomLeft() { setBanner(BannerPosition::BottomLeft); }

}  // namespace carsim
