// The game's ad seam follows the advertising controller: installed when it comes, cleared when
// it goes, and reading the controller's remote switches.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/my_ads_manager.h"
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

namespace {

TEST(AdLinkAdapter, FollowsTheControllerAndReadsItsRemoteSwitches) {
  engine::SetLogEcho(false);
  char tmpl[] = "/tmp/sablewick-adlink-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  engine::platform::SetPersistentDataPath(dir);
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/WebsiteSettingsData.json", R"({"websitesToPing": []})"));
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/switches.json", R"({"LevelComplete_Ad_Active": true})"));
  services::RemoteConfigSettings settings;
  settings.source = "switches.json";
  services::RemoteConfig::Reset(std::make_unique<services::RemoteConfig>(settings));
  AdState::ResetForTests();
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
  services::RemoteConfig::Reset(nullptr);
  engine::platform::Dispatcher().RunPending();
  engine::platform::ResetPreferences();
  engine::platform::SetPersistentDataPath("");
  std::filesystem::remove_all(dir);
}

}  // namespace
