// Many tests share one process: what one test leaves behind (a changed session value, a saved
// record, a kept preference, a switched flag, an override) must not reach the next once the
// fixtures' reset has run. Without the reset each piece does reach it, so every row checks
// something the reset really undoes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "ads/ad_state.h"
#include "analytics/veltroma_analysis_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/reachability.h"
#include "game/state/ad_link.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "services/consent.h"
#include "tests/support/data_dir.h"
#include "tests/support/recording_ads.h"
#include "tests/support/reset.h"

namespace {

namespace platform = engine::platform;

// Pairs an action that changes one piece of process-wide state with a check that the piece is as
// in a fresh process, and takes every pair through three stages. The first resets, confirms the
// check holds and makes the change; the second looks again without a reset, where the check must
// fail; the third resets and expects it to hold. The middle stage shows that the change really
// outlives its block, so the last cannot pass for a row that leaves nothing behind.
struct Case {
  const char* what;
  std::function<void()> leave;  // what a test does to the process
  std::function<bool()> fresh;  // true while the process is as a fresh one in that respect
};

TEST(ProcessReset, NothingOneTestLeavesReachesTheNextAfterTheReset) {
  // Declared outside the loop because one row installs its address as the ad link; it is still
  // alive when the last reset runs.
  RecordingAds ads;
  const Case cases[] = {
      {"a changed session value", [] { Progress::Session().CurrentLevel = 7; },
       [] { return Progress::Session().CurrentLevel == 0; }},
      {"a saved record",
       [] {
         // The check for this row asks IfLoaded before EnsureLoaded, and the order matters:
         // EnsureLoaded loads the record, so asking it first would make the record look left over.
         Progress::EnsureLoaded().Coins = 123456;
         SaveLoad::SaveProgress();
       },
       [] { return !Progress::IfLoaded() && Progress::EnsureLoaded().Coins == SaveData().Coins; }},
      {"a saved preference",
       [] {
         platform::Preferences().SetInt("ResetProbe", 5);
         platform::Preferences().Save();
       },
       [] { return !platform::Preferences().HasKey("ResetProbe"); }},
      {"a kept consent answer", [] { services::ConsentInformation::Instance().RecordAnswer(true); },
       [] { return !services::ConsentInformation::Instance().ConsentGiven(); }},
      {"the ad layer's flags",
       [] {
         AdState::Get().limitAds = true;
         AdState::Get().isInitialized = true;
       },
       [] { return !AdState::Get().limitAds && !AdState::Get().isInitialized; }},
      {"the analytics switches",
       [] {
         // The check tests whether a function is set, not what it returns, so this one counts as
         // left behind although it answers false.
         VeltromaAnalysisManager::isFirstTime = false;
         VeltromaAnalysisManager::sendAdPaidEvents = [] { return false; };
       },
       [] { return VeltromaAnalysisManager::isFirstTime && !VeltromaAnalysisManager::sendAdPaidEvents; }},
      {"an installed ad link", [&ads] { AdLink::Set(&ads); }, [] { return AdLink::Get() == nullptr; }},
      {"a device override",
       [] {
         platform::DeviceInfo phone;
         phone.model = "Reset probe phone";
         platform::SetDeviceOverride(phone);
       },
       [] { return platform::Device().model != "Reset probe phone"; }},
      {"a reachability override",
       [] {
         platform::SetReachabilityOverride(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
       },
       [] {
         // The true answer depends on the machine, so it is worked out from the real interfaces
         // instead of being a fixed value.
         return platform::InternetReachability() ==
                platform::ReachabilityOf(platform::ListNetworkInterfaces());
       }},
      {"a file fault",
       [] {
         // The check for this row is a real write, which fails while the fault is in force. It
         // runs before the fault is set in the first stage, so the second stage's probe is the
         // first to meet it.
         platform::InjectFileFault({platform::FileStep::Write, 1, EIO, true});
       },
       [] { return platform::WriteFileAtomic(platform::PersistentDataPath() + "/probe.txt", "x"); }},
      {"a screen density", [] { platform::SetScreenDpi(320); },
       [] { return platform::ScreenDpi() == 160.0f; }},
      {"a content folder", [] { platform::SetContentPath("/elsewhere/content"); },
       [] { return platform::ContentPath() == SW_CONTENT_DIR; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const test_support::DataDir data("reset-first");
      test_support::ResetProcessState();
      // A check that was already false here would make the second stage pass for the wrong reason.
      ASSERT_TRUE(c.fresh());
      c.leave();
    }
    {
      // Leave the reset out of this block: with it the check would hold and the row would fail.
      const test_support::DataDir data("reset-unreset");
      EXPECT_FALSE(c.fresh()) << "reaches the next test without the reset";
    }
    {
      const test_support::DataDir data("reset-next");
      test_support::ResetProcessState();
      EXPECT_TRUE(c.fresh()) << "reaches the next test through the reset";
    }
  }
  test_support::ResetProcessState();
}

}  // namespace
