// The menu scene's handlers: steering mode and its marks, settings kept in the preference
// store, Play into the gameplay scene, side panels with their ad steps, balance and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/audio/audio_module.h"
#include "engine/input/input_module.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/platform/browser.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/slider.h"
#include "game/menus/game_settings.h"
#include "game/menus/main_menu.h"
#include "game/state/progress.h"
#include "game/state/save_data.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

// Loads a small menu scene, calls the handler's methods or presses keys as a player would, and
// reads the outcome from the panels, labels, car, preference store, save file and recorded ad
// steps. Start loads the scene and points `menu` at its handler. Whatever the menu should find on
// opening, such as stored settings, coins or the ad controller, has to be in place before Start. A
// second Start in a test is a new visit, and with ResetPreferences before it, a restart of the
// program.
class MenuTest : public MenuFixture {
 protected:
  void Start() {
    Load("MenuTiny");
    Frames(1);
    menu = Obj("/Menu")->GetComponent<MenuHandler>();
    ASSERT_NE(menu, nullptr);
  }
  // The result is indexed by steering mode, so entry 2 is the mark on the button for mode 2.
  std::vector<bool> Marks() {
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(Active("/Canvas/B" + std::to_string(i) + "/Mark"));
    return shown;
  }
  engine::physics::SteeringMode CarMode() {
    return Obj("/Car")->GetComponent<engine::physics::VehicleController>()->steering_mode();
  }
  engine::ui::Slider* Slider(const std::string& path) {
    return Obj(path)->GetComponent<engine::ui::Slider>();
  }
  MenuHandler* menu = nullptr;
};

// With no stored "Controls" value the mode is 0, and that default must not count as a bad value,
// hence no warning.
TEST_F(MenuTest, FreshInstallSteersWithKeysAndMarksTheFirstButton) {
  Start();
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(CarMode(), engine::physics::SteeringMode::Buttons);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(MenuTest, ChoosingASteeringModeMovesTheMarkSetsTheCarAndIsSaved) {
  Start();
  // Indexed by the stored number: 0 is Buttons, 1 is Tilt and 2 is SteeringWheel.
  const engine::physics::SteeringMode modes[] = {engine::physics::SteeringMode::Buttons,
                                                 engine::physics::SteeringMode::Tilt,
                                                 engine::physics::SteeringMode::SteeringWheel};
  // Each step changes the mode, and 2 comes back at the end, so both setting and clearing of its
  // mark are seen.
  for (int mode : {2, 1, 0, 2}) {
    SCOPED_TRACE(mode);
    menu->SelectControls(mode);
    std::vector<bool> expected(3, false);
    expected[mode] = true;
    EXPECT_EQ(Marks(), expected);
    EXPECT_EQ(CarMode(), modes[mode]);
    // Opened afresh on the file after each choice, so the choice must have been written at once.
    // The fallback of -99 keeps a missing key from passing as mode 0.
    engine::platform::PreferenceStore on_disk(data_dir + "/prefs.json");
    EXPECT_EQ(on_disk.GetInt("Controls", -99), mode);
  }
}

TEST_F(MenuTest, AControlsValueWithoutAButtonShowsNoMarkAndWarnsOnce) {
  // -1 and 3 lie just outside the valid range of 0 to 2.
  for (int bad : {-1, 3, 7, INT_MIN}) {
    SCOPED_TRACE(bad);
    // A valid mode is stored before each start, so there is a mark and a car mode that the bad
    // choice must leave alone.
    Prefs().SetInt("Controls", 1);
    Start();
    menu->SelectControls(bad);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));  // the old mark is left as it was
    EXPECT_EQ(CarMode(), engine::physics::SteeringMode::Tilt);    // and so is the car
    EXPECT_EQ(log.Count("has no steering button"), 1);
    log.Clear();
  }
  // A stored value that indexes no button, read at start: no mark at all.
  Prefs().SetInt("Controls", 5);
  Start();
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(log.Count("has no steering button"), 1);
}

TEST_F(MenuTest, SettingsApplyAtOnceAndAreKeptAcrossARestart) {
  Start();
  Slider("/Canvas/Options/Volume")->SetValue(0.25f);
  Slider("/Canvas/Options/Sensitivity")->SetValue(2.0f);
  menu->ToggleInvertLook();
  menu->ToggleFullscreen();
  menu->SelectControls(2);
  EXPECT_FLOAT_EQ(engine::audio::GetAudio().system().MasterVolume(), 0.25f);

  // A new run reads the store from the file.
  engine::platform::ResetPreferences();
  // The volume lives in the audio system and would outlast the reset. Set to 1 here, it can only
  // return to 0.25 if Start applies the stored value.
  engine::audio::SetMasterVolume(1);
  Start();
  EXPECT_FLOAT_EQ(Slider("/Canvas/Options/Volume")->value(), 0.25f);
  EXPECT_FLOAT_EQ(Slider("/Canvas/Options/Sensitivity")->value(), 2.0f);
  EXPECT_FLOAT_EQ(engine::audio::GetAudio().system().MasterVolume(), 0.25f);
  EXPECT_EQ(Text("/Canvas/Options/Invert"), "Invert look: On");
  EXPECT_EQ(Text("/Canvas/Options/Fullscreen"), "Fullscreen: On");
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(CarMode(), engine::physics::SteeringMode::SteeringWheel);
  // Mouse look: twice as fast, and moving the mouse down looks down instead of up.
  const auto* look_y = engine::input::GetInput().Actions().FindAxis("LookY");
  ASSERT_NE(look_y, nullptr);
  // Without this flag an axis with no mouse part would pass, since the loop would then check
  // nothing.
  bool found_mouse = false;
  for (const auto& part : *look_y)
    if (part.kind == engine::input::AxisPart::Kind::Mouse) {
      found_mouse = true;
      // The size 0.2 is twice 0.1 for the sensitivity of 2, and the inverted look gives it its
      // sign.
      EXPECT_FLOAT_EQ(part.scale, 0.2f);
    }
  EXPECT_TRUE(found_mouse);
}

// The render scale button steps Auto -> 100 % -> 75 % -> 50 % -> Auto, stores each step where the
// window reads it, and a value edited by hand into the store shows clamped (or full when unreadable).
TEST_F(MenuTest, RenderScaleCyclesItsStepsAndIsStored) {
  // The unset store counts as 100%, so the first press lands on 75% and the fifth is back there
  // after a full round.
  Start();
  EXPECT_EQ(Text("/Canvas/Options/RenderScale"), "Render scale: 100%") << "unset draws at full resolution";
  const char* labels[] = {"Render scale: 75%", "Render scale: 50%", "Render scale: Auto",
                          "Render scale: 100%", "Render scale: 75%"};
  // Automatic scaling is reported as 0, a value that no clamped number can give.
  const float stored[] = {0.75f, 0.5f, 0.0f, 1.0f, 0.75f};
  for (int i = 0; i < 5; ++i) {
    menu->CycleRenderScale();
    EXPECT_EQ(Text("/Canvas/Options/RenderScale"), labels[i]);
    EXPECT_FLOAT_EQ(GameSettings::RenderScale(), stored[i]);
  }
  // The last press left 0.75, and after the reset that value has to be read from the file.
  engine::platform::ResetPreferences();
  EXPECT_FLOAT_EQ(GameSettings::RenderScale(), 0.75f) << "kept in the file";

  struct Hand {
    const char* text;
    float scale;
  };
  // The whole text must be a number: "0.6" is taken, but "0.6x" falls back to full scale, as do
  // "fast" and "nan". Numbers out of range are clamped, so 7 becomes 1 and 0.1 becomes the
  // minimum.
  for (const Hand& h :
       {Hand{"auto", 0.0f}, Hand{"0.6", 0.6f}, Hand{"0.1", GameSettings::kMinRenderScale}, Hand{"7", 1.0f},
        Hand{"fast", 1.0f}, Hand{"0.6x", 1.0f}, Hand{"nan", 1.0f}, Hand{"", 1.0f}}) {
    engine::platform::Preferences().SetString(GameSettings::kRenderScale, h.text);
    EXPECT_FLOAT_EQ(GameSettings::RenderScale(), h.scale) << '"' << h.text << '"';
  }
  // The value may also be stored as a number instead of text, and must be read just the same.
  engine::platform::Preferences().SetFloat(GameSettings::kRenderScale, 0.8f);
  EXPECT_FLOAT_EQ(GameSettings::RenderScale(), 0.8f);
  engine::platform::Preferences().SetInt(GameSettings::kRenderScale, 0);
  EXPECT_FLOAT_EQ(GameSettings::RenderScale(), GameSettings::kMinRenderScale)
      << "a number is a scale, clamped; only \"auto\" is automatic";
}

// Steering follows the pointer's distance from the middle of the screen. At x = 960 it is 320 of
// 640 pixels to the right, about 0.5, and the edges give -1 and 1. The last case leaves the
// pointer at the right edge but picks mode 0, where steering must stay 0.
TEST_F(MenuTest, InTheMouseModeThePointerSteersTheCar) {
  Start();
  engine::input::Input& in = engine::input::GetInput();
  struct Case {
    int mode;
    float x;  // of a 1280 pixel wide screen
    float steer_min, steer_max;
  } cases[] = {
      {1, 1280, 0.99f, 1.0f}, {1, 0, -1.0f, -0.99f}, {1, 640, 0, 0},  // the middle is straight ahead
      {1, 960, 0.4f, 0.55f},  {0, 1280, 0, 0},                        // keys: the pointer does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " at " << c.x);
    menu->SelectControls(c.mode);
    in.BeginFrame();
    in.InjectMouseMove({c.x, 360});
    Frames(1);
    const float steer = in.GetAxis("Steer");
    EXPECT_GE(steer, c.steer_min);
    EXPECT_LE(steer, c.steer_max);
  }
}

TEST_F(MenuTest, PlayShowsLoadingAndEntersTheGameplaySceneAfterSixSeconds) {
  AdLink::Set(&ads);
  ads.true_flags = {"PlayButton_Ad_Active"};
  Start();
  // Drops the steps recorded while the menu opened, so the list below holds only those of the two
  // presses.
  ads.calls.clear();
  menu->Play();
  menu->Play();  // a second press changes nothing
  EXPECT_FALSE(Active("/Canvas/Main"));
  EXPECT_TRUE(Active("/Canvas/Loading"));
  // Both presses are recorded with their ad and event. It is the panels and the wait that the
  // second one leaves as they are.
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"ShowAd 1 @1", "CustomEvent PlayButton_Clicked @1",
                                                 "ShowAd 1 @1", "CustomEvent PlayButton_Clicked @1"}));
  // 5.9 seconds is just short of the wait and the further 0.2 makes 6.1, so the scene change is
  // pinned between the two.
  Seconds(5.9f);
  EXPECT_EQ(SceneName(), "MenuTiny");
  Seconds(0.2f);
  EXPECT_EQ(SceneName(), "Sablewick");
}

// The order of the steps matters: opening a side panel hides the banner before the native ad is
// shown, and closing it does the reverse. Only the exit flag is on, so opening the settings
// records no ShowAd while opening the exit panel does.
TEST_F(MenuTest, SidePanelsSwapWithTheMainPanelAndAskForTheirAds) {
  AdLink::Set(&ads);
  ads.true_flags = {"ExitButton_Ad_Active"};
  Start();
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{"FlowEvent main_menu_started main_menu_started started @1",
                                      "CheckMyInternet @1", "hideNativeBannerAd @1", "ShowBannerAd @1"}));
  ads.calls.clear();
  menu->OpenSettingsPanel();
  EXPECT_TRUE(Active("/Canvas/Options"));
  EXPECT_FALSE(Active("/Canvas/Main"));
  menu->CloseSettingsPanel();
  EXPECT_FALSE(Active("/Canvas/Options"));
  EXPECT_TRUE(Active("/Canvas/Main"));
  menu->OpenExitPanel();
  EXPECT_EQ(
      ads.calls,
      (std::vector<std::string>{
          "HideBannerAd 0 @1", "showNativeBannerAd @1", "CustomEvent SettingButton_Clicked @1",
          "hideNativeBannerAd @1", "ShowBannerAd @1",  // settings closed
          "HideBannerAd 0 @1", "showNativeBannerAd @1", "CustomEvent ExitButton_Clicked @1", "ShowAd 1 @1"}));
}

TEST_F(MenuTest, BalanceShowsTheSavedCoinsAndTheCashRewardAddsFiveHundred) {
  Progress::EnsureLoaded().Coins = 5000;
  // A different number under a preference key, to show that the label takes its balance from the
  // save and not from here.
  Prefs().SetInt("PlayerBalance", 7);
  Start();
  EXPECT_EQ(Text("/Canvas/Coins"), "5000$");
  EXPECT_FALSE(Active("/Canvas/Cash"));  // no video to watch without an ad controller
  SaveData::Instance->Coins = 5100;      // a daily reward, say
  // The label is brought up to date by this call after the coins were changed directly in the
  // save.
  menu->ShowBalance();
  EXPECT_EQ(Text("/Canvas/Coins"), "5100$");
  SaveData::Instance->Coins = 5000;

  AdLink::Set(&ads);
  // Started again with the controller in place, because the cash button's visibility was settled
  // without one on the first visit.
  Start();
  EXPECT_TRUE(Active("/Canvas/Cash"));
  ads.calls.clear();
  menu->WatchVideoAD_ForCash();
  EXPECT_EQ(ads.calls,
            (std::vector<std::string>{
                "SetRewardConfirmationText Are You Sure You Want To Watch Reward Video AD ? \n To Get 500 "
                "Cash @1",
                "ShowAd 3 @1"}));
  EXPECT_EQ(SaveData::Instance->Coins, 5000);  // nothing until the reward arrives

  // The reward comes as a separate call after the ad request. It adds 500 to the 5000, updates the
  // label and writes the save, which is read back from the file below.
  menu->GiveRewardAfterAD();
  EXPECT_EQ(Text("/Canvas/Coins"), "5500$");
  SaveData saved;
  ASSERT_TRUE(saved.OverwriteFromJson(*engine::platform::ReadTextFile(SaveFile())));
  EXPECT_EQ(saved.Coins, 5500);

  // 500 more would pass the largest int by 400, so the balance has to stop at INT_MAX.
  SaveData::Instance->Coins = INT_MAX - 100;
  menu->GiveRewardAfterAD();
  EXPECT_EQ(SaveData::Instance->Coins, INT_MAX);
}

TEST_F(MenuTest, LinksOpenOnlyWebAddresses) {
  std::vector<std::string> opened;
  // Takes the place of the real browser launcher, so nothing opens and each address that gets
  // through is recorded.
  engine::platform::SetUrlLauncher([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Start();
  // Only the first two get through, one https and one http. Other schemes, an address with a space
  // in it and text that is no address are dropped without reaching the launcher.
  for (const char* url :
       {"https://sablewick.example.com/privacy", "http://example.com/a?b=c", "file:///etc/passwd",
        "javascript:alert(1)", "https://example.com/a b", "", "; rm -rf ~", "xdg-open://x"})
    menu->Link(url);
  // The launcher refers to the local list `opened`, so it must be removed before the test returns.
  engine::platform::SetUrlLauncher(nullptr);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://sablewick.example.com/privacy", "http://example.com/a?b=c"}));
}

TEST_F(MenuTest, MainMenuStartsWithHiddenPanelsAndLoadsTheSave) {
  AdLink::Set(&ads);
  Start();
  EXPECT_TRUE(GameManager_Utility::Instance().Initialized);
  // The data folder starts without a save, so the file's presence shows that opening the menu also
  // writes one.
  EXPECT_TRUE(engine::platform::FileExists(SaveFile()));
  EXPECT_FALSE(Active("/Canvas/Help"));
  EXPECT_FALSE(Active("/Canvas/Exit"));
  EXPECT_EQ(ads.calls.front(), "FlowEvent main_menu_started main_menu_started started @1");
}

TEST_F(MenuTest, EscapeAsksToLeaveAndClosesWhatIsOpen) {
  AdLink::Set(&ads);
  ads.true_flags = {"ExitButton_Ad_Active"};
  Start();
  ads.calls.clear();
  engine::input::Input& in = engine::input::GetInput();
  auto escape = [&] {
    in.BeginFrame();
    in.InjectKey("Escape", true);
    Frames(1);
    in.BeginFrame();
    in.InjectKey("Escape", false);
    Frames(1);
  };
  escape();
  EXPECT_TRUE(Active("/Canvas/Exit"));
  EXPECT_FALSE(Active("/Canvas/Main"));
  // The back key only asks: no "ExitButton_Clicked", no interstitial, the banners as they were.
  EXPECT_EQ(ads.calls, std::vector<std::string>{});
  escape();
  EXPECT_FALSE(Active("/Canvas/Exit"));
  EXPECT_TRUE(Active("/Canvas/Main"));
  // The Exit button still does both.
  ads.calls.clear();
  menu->OpenExitPanel();
  EXPECT_NE(std::find(ads.calls.begin(), ads.calls.end(), "CustomEvent ExitButton_Clicked @1"),
            ads.calls.end());
  EXPECT_NE(std::find(ads.calls.begin(), ads.calls.end(), "ShowAd 1 @1"), ads.calls.end());
  escape();
  EXPECT_FALSE(Active("/Canvas/Exit"));
  menu->OpenSettingsPanel();
  escape();
  EXPECT_FALSE(Active("/Canvas/Options"));
  EXPECT_TRUE(Active("/Canvas/Main"));
}

// The rate dialog is offered on the menu after a won mission: once per newly won mission, when
// the menu's other screens are closed, and again on a later visit when the ad layer said no.
TEST_F(MenuTest, TheRateOfferComesOnTheMenuOnceAfterEachWonMission) {
  AdLink::Set(&ads);
  auto offers = [&] { return std::count(ads.calls.begin(), ads.calls.end(), "OfferRating @1"); };
  auto visit = [&](float seconds) {
    Start();
    Frames(static_cast<int>(seconds * 60));
  };
  Progress::EnsureLoaded().Level = 1;  // nothing won yet
  visit(3);
  EXPECT_EQ(offers(), 0);

  SaveData::Instance->Level = 2;  // mission 1 won
  Start();
  menu->OpenSettingsPanel();  // a screen is up: the offer waits for it
  Frames(60 * 3);
  EXPECT_EQ(offers(), 0);
  menu->CloseSettingsPanel();
  Frames(2);
  EXPECT_EQ(offers(), 1);
  EXPECT_EQ(Prefs().GetInt(MenuHandler::kRateOfferedAtLevel, 1), 2);
  visit(3);  // the same win: not again
  EXPECT_EQ(offers(), 1);

  SaveData::Instance->Level = 3;
  ads.rating_answer = false;  // already rated, or offline at the start
  visit(3);
  EXPECT_EQ(offers(), 2);
  EXPECT_EQ(Prefs().GetInt(MenuHandler::kRateOfferedAtLevel, 1), 2);  // not recorded
  ads.rating_answer = true;
  visit(1);  // not before its delay
  EXPECT_EQ(offers(), 2);
  Frames(60);
  EXPECT_EQ(offers(), 3);
  EXPECT_EQ(Prefs().GetInt(MenuHandler::kRateOfferedAtLevel, 1), 3);

  // Without an ad layer nothing is offered and nothing recorded.
  AdLink::Set(nullptr);
  SaveData::Instance->Level = 4;
  visit(3);
  EXPECT_EQ(Prefs().GetInt(MenuHandler::kRateOfferedAtLevel, 1), 3);
}

}  // namespace
