// The game asks AdLink::Get() for ads and analytics; this adapter answers on top of the
// AdController of this run, so the game never includes the ad layer and the ad layer never
// includes the game.
#include "app/ad_link_adapter.h"

#include "ads/ad_controller.h"
#include "ads/ad_state.h"
#include "ads/my_ads_manager.h"
#include "ads/rate_dialog.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/core/log.h"
#include "game/state/ad_link.h"

namespace app {
namespace {

class AdLinkAdapter final : public AdLink {
 public:
  explicit AdLinkAdapter(AdController& controller) : controller_(&controller) {}

  void ShowAd(AdType type) override {
    if (AdController* c = controller_.get()) c->ShowAd(type);
  }
  void ShowAppOpenAdAtFirstTimeIfAvailable() override {
    if (AdController* c = controller_.get()) c->ShowAppOpenAdAtFirstTimeIfAvailable();
  }
  void ShowBannerAd() override {
    if (AdController* c = controller_.get()) c->ShowBannerAd();
  }
  void HideBannerAd(BannerAdTypes type) override {
    if (AdController* c = controller_.get()) c->HideBannerAd(type);
  }
  void showNativeBannerAd() override {
    if (AdController* c = controller_.get()) c->showNativeBannerAd();
  }
  void hideNativeBannerAd() override {
    if (AdController* c = controller_.get()) c->hideNativeBannerAd();
  }
  void CheckMyInternet() override {
    if (AdController* c = controller_.get()) c->CheckMyInternet();
  }
  bool RemoteFlag(const std::string& key) override {
    AdController* c = controller_.get();
    return c && c->RemoteFlag(key);
  }
  void SetRewardConfirmationText(const std::string& text) override {
    AdController* c = controller_.get();
    if (engine::ui::TextLabel* label = c ? c->RewardConfirmationText.get() : nullptr) label->SetText(text);
  }
  // Offered where the controller has a rewarded format to show.
  bool OffersRewardedAds() const override {
    AdController* c = controller_.get();
    return c && (!c->ANDROID_Rewarded.empty() || !c->ANDROID_Rewarded_Interstitial.empty());
  }
  // The rate key ("RATE_KEY", checked by PromptRateMenu) and the start-up's internet answer.
  bool OfferRating() override {
    AdController* c = controller_.get();
    if (!c || !AdState::Get().shouldShowRateMenu || !AdConstants::shouldDisplayRateMenu()) return false;
    if (NativeAndroidRateDialogListener::IsOpen()) return false;
    c->PromptRateMenu(true);
    return NativeAndroidRateDialogListener::IsOpen();
  }
  void FacadeShowBanner() override { My_Ads_Manager::ShowBanner(); }
  void FacadeHideBanner() override { My_Ads_Manager::HideBanner(); }
  // Through the analytics manager the controller holds; skipped without one.
  void CustomEvent(const std::string& text) override {
    if (VeltromaAnalysisManager* m = Analytics()) m->CustomEvent(text);
  }

 private:
  VeltromaAnalysisManager* Analytics() const {
    AdController* c = controller_.get();
    if (!c) return nullptr;
    return c->analyticsHandler ? c->analyticsHandler.get() : VeltromaAnalysisManager::Instance.get();
  }
  // Said once a run: every screen asks for banners, and the log need not repeat it.
  static void NotYet(const char* what) {
    static bool told = false;
    if (told) return;
    told = true;
    engine::Log(std::string("AdLink.") + what + ": rewarded ads are not offered in this build yet");
  }
  engine::Ref<AdController> controller_;
};

AdLinkAdapter* g_adapter = nullptr;

void OnInstanceChanged(AdController* controller) {
  if (AdLink::Get() == g_adapter) AdLink::Set(nullptr);
  delete g_adapter;
  g_adapter = nullptr;
  if (!controller) return;
  g_adapter = new AdLinkAdapter(*controller);
  AdLink::Set(g_adapter);
}

}  // namespace

void InstallAdLinkAdapter() { AdState::Get().instanceChanged = OnInstanceChanged; }

}  // namespace app
