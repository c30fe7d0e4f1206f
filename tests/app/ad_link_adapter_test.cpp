// The game's ad seam follows the advertising controller: installed when it comes, cleared when
// it goes, and reading the controller's remote switches.
#include <gtest/gtest.h>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/my_ads_manager.h"
#include "ads/rate_dialog.h"
#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/scene_file/loader.h"
#include "game/state/ad_link.h"
#include "services/remote_config.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset.h"

namespace {

TEST(AdLinkAdapter, FollowsTheControllerAndReadsItsRemoteSwitches) {
  const test_support::DataDir data("adlink");
  const std::string& dir = data.path();
  test_support::ResetProcessState();
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/WebsiteSettingsData.json", R"({"websitesToPing": []})"));
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/switches.json", R"({"LevelComplete_Ad_Active": true})"));
  services::RemoteConfigSettings settings;
  settings.source = "switches.json";
  services::RemoteConfig::Reset(std::make_unique<services::RemoteConfig>(settings));
  {
    engine::Engine engine;
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    EXPECT_EQ(AdLink::Get(), nullptr);
    engine::SceneObject* controller = engine.Instantiate("AdController");
    ASSERT_NE(controller, nullptr);
    AdLink* link = AdLink::Get();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->RemoteFlag("LevelComplete_Ad_Active"));  // nothing fetched yet
    services::RemoteConfig::Instance().FetchAsync(0);
    for (int i = 0; i < 10; ++i) {
      engine::platform::Dispatcher().RunPending();
      engine.Step(1.0f / 60.0f);
    }
    services::RemoteConfig::Instance().ActivateAsync(nullptr);
    EXPECT_TRUE(link->RemoteFlag("LevelComplete_Ad_Active"));
    EXPECT_FALSE(link->RemoteFlag("PauseButton_Ad_Active"));
    // Panels' banner calls land on the static facade, which does nothing else.
    My_Ads_Manager::ResetCalls();
    link->FacadeShowBanner();
    link->FacadeShowBanner();
    link->FacadeHideBanner();
    EXPECT_EQ(My_Ads_Manager::Calls(My_Ads_Manager::Op::ShowBanner), 2);
    EXPECT_EQ(My_Ads_Manager::Calls(My_Ads_Manager::Op::HideBanner), 1);
    EXPECT_EQ(My_Ads_Manager::Calls(My_Ads_Manager::Op::ShowInterstitial), 0);
    engine.DestroyImmediate(controller);
    EXPECT_EQ(AdLink::Get(), nullptr);
  }
  test_support::ResetProcessState();
  engine::platform::Dispatcher().RunPending();
}

// A rate offer through the seam honours the rate flags: the player has not rated ("RATE_KEY")
// and the internet worked at the start; one dialog at a time; rating five stars ends the offers.
TEST(AdLinkAdapter, ARateOfferHonoursTheRateFlagsAndBringsOneDialog) {
  const test_support::DataDir data("adlink-rate");
  test_support::ResetProcessState();
  ASSERT_TRUE(engine::platform::WriteFileAtomic(data.path() + "/WebsiteSettingsData.json",
                                                R"({"websitesToPing": []})"));
  {
    engine::Engine engine;
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    ASSERT_NE(engine.Instantiate("AdController"), nullptr);
    engine.Step(1.0f / 60.0f);
    AdLink* link = AdLink::Get();
    ASSERT_NE(link, nullptr);
    auto all_dialogs = [&] {
      std::vector<NativeAndroidRateDialogListener*> found;
      for (engine::Scene* scene : {&engine.persistent_scene(), &engine.active_scene()})
        for (const auto& root : scene->roots()) root->GetComponentsInChildren(found, true);
      return found;
    };
    auto dialogs = [&] { return all_dialogs().size(); };
    AdState::Get().shouldShowRateMenu = false;  // the internet did not work at the start
    EXPECT_FALSE(link->OfferRating());
    AdState::Get().shouldShowRateMenu = true;
    engine::platform::Preferences().SetInt("RATE_KEY", 0);  // rated already
    EXPECT_FALSE(link->OfferRating());
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(dialogs(), 0u);
    engine::platform::Preferences().SetInt("RATE_KEY", 1);
    EXPECT_TRUE(link->OfferRating());
    EXPECT_FALSE(link->OfferRating());  // one at a time
    engine.Step(1.0f / 60.0f);
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_EQ(engine.time().time_scale, 0.0f);  // the dialog holds the game
    // Five stars and rate: the key goes to 0 and no offer comes again.
    engine::SceneObject* star = engine.Find("/AdController/RateDialog/Panel/Stars/4");
    ASSERT_NE(star, nullptr);
    const std::vector<NativeAndroidRateDialogListener*> found = all_dialogs();
    ASSERT_EQ(found.size(), 1u);
    found[0]->starsClicked(star);
    found[0]->rateInStoreClicked();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(dialogs(), 0u);
    EXPECT_EQ(engine::platform::Preferences().GetInt("RATE_KEY", 1), 0);
    EXPECT_FALSE(link->OfferRating());
  }
  test_support::ResetProcessState();
  engine::platform::Dispatcher().RunPending();
}

}  // namespace
