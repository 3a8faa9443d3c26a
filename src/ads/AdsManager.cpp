/*
 * Gathers the ad components on the manager's object, hands the unit ids to the AdUnits behind it,
 * and turns each game request into a call on those units. Awake must run before Start, which uses
 * units_ and anrHandler_ without a check. Every request passes through admit, which notes it on
 * the timeline and refuses it when its gate is closed or the units are gone. Interstitials and
 * videos continue in coroutines that show the loading panel, wait, and then test units_ again,
 * since OnDestroy may have released it meanwhile.
 */
#include "ads/AdsManager.h"

#include "ads/TierAdUnits.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(AdsManager)

engine::Ref<AdsManager> AdsManager::instance;

namespace {

// Null when there is no panel or no label in it, so callers test the result before writing the
// text.
engine::Text* firstLabel(engine::GameObject* panel) {
    return panel ? panel->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// The component of the manager's object, added when the scene data left it out.
template <class T>
T* own(engine::GameObject& go) {
    // A component the scene data already placed is kept with its settings; one is added only when
    // the lookup finds none.
    if (T* c = go.GetComponent<T>()) return c;
    return go.AddComponent<T>();
}

}  // namespace

void AdsManager::declare(engine::Class<AdsManager>& c) {
    c.field("adsLoaded", &AdsManager::adsLoaded)
        .field("adsType", &AdsManager::adsType)
        .field("bannerPosition", &AdsManager::bannerPosition)
        .field("interstitialUnit", &AdsManager::interstitialUnit)
        .field("bannerUnit", &AdsManager::bannerUnit)
        .field("customBannerUnit", &AdsManager::customBannerUnit)
        .field("rewardedUnit", &AdsManager::rewardedUnit)
        .field("adsInitializer", &AdsManager::adsInitializer)
        .field("videoInterstitial", &AdsManager::videoInterstitial)
        .field("VideoAdsID", &AdsManager::VideoAdsID)
        .field("TestVideoAdsID_Android", &AdsManager::TestVideoAdsID_Android)
        .field("TestVideoAdsID_iOS", &AdsManager::TestVideoAdsID_iOS)
        .field("InterstitialID_LF", &AdsManager::InterstitialID_LF)
        .field("InterstitialID_MF", &AdsManager::InterstitialID_MF)
        .field("InterstitialID_HF", &AdsManager::InterstitialID_HF)
        .field("BannerID_LF", &AdsManager::BannerID_LF)
        .field("BannerID_MF", &AdsManager::BannerID_MF)
        .field("BannerID_HF", &AdsManager::BannerID_HF)
        .field("CustomBannerID_LF", &AdsManager::CustomBannerID_LF)
        .field("CustomBannerID_MF", &AdsManager::CustomBannerID_MF)
        .field("CustomBannerID_HF", &AdsManager::CustomBannerID_HF)
        .field("RewardedID_LF", &AdsManager::RewardedID_LF)
        .field("RewardedID_MF", &AdsManager::RewardedID_MF)
        .field("RewardedID_HF", &AdsManager::RewardedID_HF)
        .field("adLoadingBG", &AdsManager::adLoadingBG)
        .required()
        .op("_ShowBannerAd", &AdsManager::_ShowBannerAd)
        .op("_DestroyBannerAd", &AdsManager::_DestroyBannerAd)
        .op("_ShowCustomBanner", &AdsManager::_ShowCustomBanner)
        .op("_DestroyCustomBannerAd", &AdsManager::_DestroyCustomBannerAd)
        .op("_ShowInterstitialAd", &AdsManager::_ShowInterstitialAd)
        .op("_ShowVideoAd", &AdsManager::_ShowVideoAd)
        .op("_ShowRewardedAd", &AdsManager::_ShowRewardedAd)
        .op("_ResetBannerPosition", &AdsManager::_ResetBannerPosition)
        .op("SetBannerPosition", &AdsManager::SetBannerPosition);
}

void AdsManager::Awake() {
    instance = this;
    engine::GameObject& go = *gameObject();
    interstitialUnit = own<InterstitialAdUnit>(go);
    bannerUnit = own<BannerAdUnit>(go);
    customBannerUnit = own<CustomBannerAdUnit>(go);
    rewardedUnit = own<RewardedAdUnit>(go);
    adsInitializer = own<AdsInitializer>(go);
    videoInterstitial = own<VideoInterstitial>(go);
    // Units handed in through useUnits before waking are kept; otherwise TierAdUnits is built
    // here, after the component references above are filled.
    if (!units_.p) units_.p = std::make_unique<TierAdUnits>(*this);
    bool test = adsType == AdsType::TestAds;
    AdUnitConfig cfg;
    // TierIds is filled by position, in the order hf, mf, lf. Swapping two ids here would still
    // compile and would send requests to the wrong tier.
    cfg.banner = {BannerID_HF, BannerID_MF, BannerID_LF};
    cfg.customBanner = {CustomBannerID_HF, CustomBannerID_MF, CustomBannerID_LF};
    cfg.interstitial = {InterstitialID_HF, InterstitialID_MF, InterstitialID_LF};
    cfg.rewarded = {RewardedID_HF, RewardedID_MF, RewardedID_LF};
    cfg.testAds = test;
    // Test mode has a separate id for each platform, while live mode uses the single VideoAdsID
    // for both.
    cfg.videoGameIdAndroid = test ? TestVideoAdsID_Android : VideoAdsID;
    cfg.videoGameIdIPhone = test ? TestVideoAdsID_iOS : VideoAdsID;
    cfg.videoTestMode = test;
    units_.p->configure(cfg);
    SetBannerPosition();
    anrHandler_.emplace(engine());
}

// adsLoaded is true by default, so requests arriving between Awake and Start are admitted; only a
// failed start closes the gate.
void AdsManager::Start() {
    // No ad is requested here: the first request that needs one loads it.
    if (!units_.p->startSdk()) adsLoaded = false;
    anrHandler_->AnalyseANRThreads();
}

// With the units released, admit refuses any later request.
void AdsManager::OnDestroy() { units_.p.reset(); }

void AdsManager::SetBannerPosition() {
    if (units_.p) units_.p->setBannerPosition(bannerPosition);
}

// The units test is folded into `open`, so a true result lets the caller use units_.p directly.
// The attempt is noted either way: a banner request while adsLoaded is false is recorded as
// "_ShowBannerAd (ignored)" and returns false.
bool AdsManager::admit(const char* op, bool open) {
    open = open && units_.p;
    engine().note(engine::TimelineEvent::Kind::Ad, open ? std::string(op) : std::string(op) + " (ignored)");
    return open;
}

void AdsManager::_ShowBannerAd() {
    if (!admit("_ShowBannerAd", adsLoaded)) return;
    // The banner on screen goes at once, so its place stays empty until the new one has loaded.
    units_.p->destroyBanner();
    units_.p->requestBanner();
}

void AdsManager::_DestroyBannerAd() {
    if (admit("_DestroyBannerAd", adsLoaded)) units_.p->destroyBanner();
}

void AdsManager::_ShowCustomBanner() {
    // No separate destroy call is needed, because requestCustomBanner itself replaces the one that
    // is up.
    if (admit("_ShowCustomBanner", adsLoaded)) units_.p->requestCustomBanner();
}

void AdsManager::_DestroyCustomBannerAd() {
    if (admit("_DestroyCustomBannerAd", adsLoaded)) units_.p->destroyCustomBanner();
}

void AdsManager::_ShowRewardedAd() {
    if (admit("_ShowRewardedAd", adsLoaded)) units_.p->showRewarded();
}

void AdsManager::_ShowInterstitialAd() {
    if (admit("_ShowInterstitialAd", adsLoaded)) StartCoroutine(InterstitialAd());
}

void AdsManager::_ShowVideoAd() {
    // The video service is another vendor's: it does not depend on the SDK's start-up.
    if (admit("_ShowVideoAd", canShowVideoAds())) StartCoroutine(VideoAd());
}

void AdsManager::_ResetBannerPosition(BannerPosition p) {
    // The gate is the range of the value, not adsLoaded, so the position can be changed even after
    // the SDK failed to start. A value of 5 is admitted; 6 is noted as ignored.
    if (admit("_ResetBannerPosition", isBannerPosition(p))) units_.p->resetBannerPosition(p);
}

void AdsManager::showLoadingPanel() {
    engine::GameObject* panel = adLoadingBG.get();
    if (!panel) return;
    // Already up: its hide timer keeps running from when it was first shown.
    panel->SetActive(true);
    // Written on each call, so a panel still showing kWaitText from an earlier request goes back
    // to kLoadingText.
    if (engine::Text* t = firstLabel(panel)) t->text = kLoadingText;
}

engine::Routine AdsManager::InterstitialAd() {
    if (!units_.p->interstitialLoaded()) {
        units_.p->showInterstitial();  // nothing to show: this starts a load
        co_return;
    }
    showLoadingPanel();
    // Real time rather than scaled game time, so the wait also ends while the game is paused.
    co_await engine::WaitForSecondsRealtime{kPanelLeadSeconds};
    // An earlier request may have put the panel up long enough ago that it has hidden itself.
    engine::GameObject* panel = adLoadingBG.get();
    if (panel && panel->activeInHierarchy())
        if (engine::Text* t = firstLabel(panel)) t->text = kWaitText;
    // If another request used up the ad during the wait, this call finds none loaded and starts a
    // load instead.
    if (units_.p) units_.p->showInterstitial();
}

// There is no loaded test as in InterstitialAd, since AdUnits offers none for video; the only gate
// is that the service has started.
engine::Routine AdsManager::VideoAd() {
    showLoadingPanel();
    co_await engine::WaitForSecondsRealtime{kPanelLeadSeconds};
    // Read again after the wait, because the panel may have been hidden or destroyed meanwhile. A
    // hidden panel is left hidden.
    engine::GameObject* panel = adLoadingBG.get();
    if (panel && panel->activeInHierarchy())
        if (engine::Text* t = firstLabel(panel)) t->text = kWaitText;
    if (units_.p) units_.p->showVideo();
}

}  // namespace carsim
