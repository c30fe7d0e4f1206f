// The lifecycle event component (order of its slots, its two game-time delays) and the
// cloud-preference demo panel.
#include "analytics/ads_events.h"

#include "analytics/cloud_prefs.h"
#include "analytics/ui_bindings.h"
#include "analytics/user_data.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

// These tests cover lifecycle slots that fire in a set order, a preference wrapper that keeps
// numbers but drops texts, a JSON record, and a panel that ties buttons, a slider and a name field
// to the last two. Slot tests compare a shared list of fired names after stepping the engine.
// Storage tests write to the platform preferences directly wherever the wrapper would store
// nothing, then check what a load makes of it. In both fixtures an object is wired completely
// before it joins the scene, because joining starts its lifecycle.
class AdsEventsTest : public AnalyticsFixture {
 protected:
  // An AdsEvents whose every slot notes its name in `fired`, placed in the running scene.
  AdsEvents* Place(bool disable = false) {
    // The object is built outside the scene so that the listeners are attached before its first
    // events; attached later, they would miss Awake and Enable.
    auto object = std::make_unique<engine::SceneObject>("Events");
    auto* e = object->AddComponent<AdsEvents>();
    e->DisableOrNot = disable;
    std::pair<engine::EventSlot*, const char*> slots[] = {
        {&e->AwakeEvent, "Awake"},           {&e->OnStartEvent, "Start"},
        {&e->OnEnableEvent, "Enable"},       {&e->OnDisableEvent, "Disable"},
        {&e->OnDestroyEvent, "Destroy"},     {&e->OnTriggerEnterEvent, "Enter"},
        {&e->EventAfterTime, "AfterTime"},   {&e->OntriggerExitEvent, "Exit"},
        {&e->onAnimationEndEvent, "AnimEnd"}};
    // The log outlives the fixture: the engine fires the last slots when it goes.
    for (auto [slot, name] : slots)
      slot->AddListener([log = log_, n = std::string(name)] { log->push_back(n); });
    // Awake and Enable fire inside this call; Start waits for the next frame.
    object_ = engine.active_scene().AddRoot(std::move(object));
    return e;
  }
  // Adding a half before the cast rounds to the nearest whole frame, so float error cannot lose
  // one: 4.9 s gives 294 frames and 0.2 s gives 12.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.Step(1.0f / 60);
  }
  using Names = std::vector<std::string>;
  std::shared_ptr<Names> log_ = std::make_shared<Names>();
  // This binds to the list owned by `log_`, so it must stay declared after it: members are
  // initialised in declaration order.
  Names& fired = *log_;
  engine::SceneObject* object_ = nullptr;
};

// The delayed slot is bracketed: after 1 + 294 frames (4.92 s) it is still silent, and after 12
// more (5.12 s) it has fired. Ten further seconds show that it fires once and that the object
// stays active by default.
TEST_F(AdsEventsTest, DefaultsFireInOrderAndTheDelayedSlotAfterFiveGameSeconds) {
  Place();
  EXPECT_EQ(fired, (Names{"Awake", "Enable"}));
  engine.Step(1.0f / 60);
  EXPECT_EQ(fired, (Names{"Awake", "Enable", "Start"}));
  Seconds(4.9f);
  EXPECT_EQ(fired.size(), 3u);
  Seconds(0.2f);
  EXPECT_EQ(fired.back(), "AfterTime");
  Seconds(10);
  EXPECT_TRUE(object_->active_self());
  EXPECT_EQ(fired.size(), 4u);
}

TEST_F(AdsEventsTest, DelaysStandStillAtTimeScaleZeroAndDeactivationCancelsThem) {
  AdsEvents* e = Place(true);
  // Set after Awake but before the first frame, and still in time to count.
  e->DelayEventTime = 6;  // after the deactivation: must never fire
  engine.Step(1.0f / 60);
  engine.SetTimeScale(0);
  // Thirty seconds of frames at scale 0 are far beyond both delays, yet neither may advance.
  Seconds(30);
  EXPECT_TRUE(object_->active_self());
  EXPECT_EQ(fired, (Names{"Awake", "Enable", "Start"}));
  engine.SetTimeScale(1);
  Seconds(5.1f);
  EXPECT_FALSE(object_->active_self());
  EXPECT_EQ(fired.back(), "Disable");
  object_->SetActive(true);  // enabling again does not restart the delays
  // About 15 s of game time have now passed, well over the 6 s delay, so a surviving timer would
  // have shown up as AfterTime.
  Seconds(10);
  EXPECT_EQ(fired, (Names{"Awake", "Enable", "Start", "Disable", "Enable"}));
  engine.Destroy(object_);
  // Destruction is carried out by the next frame, and an active object gets Disable before
  // Destroy.
  engine.Step(1.0f / 60);
  EXPECT_EQ(fired, (Names{"Awake", "Enable", "Start", "Disable", "Enable", "Disable", "Destroy"}));
}

TEST_F(AdsEventsTest, TriggerSlotsNeedTheTagAndAnimationEndFires) {
  AdsEvents* e = Place();
  auto* player = engine.active_scene().CreateRoot("P");
  player->tag = "Player";
  auto* other = engine.active_scene().CreateRoot("Q");
  other->tag = "Resident";
  auto* pc = player->AddComponent<AdsEvents>();  // any component stands for the body's collider
  auto* oc = other->AddComponent<AdsEvents>();
  fired.clear();
  e->OnTriggerEnter(*oc);
  e->OnTriggerExit(*oc);
  EXPECT_TRUE(fired.empty());
  e->OnTriggerEnter(*pc);
  e->OnTriggerExit(*pc);
  // The operation is called by its name, as a scene's animation data would, so the assertion also
  // checks that the name is registered.
  ASSERT_TRUE(engine::CallOperation(*e, "AnimationEndEvent"));
  EXPECT_EQ(fired, (Names{"Enter", "Exit", "AnimEnd"}));
}

// ---- cloud preferences and their demo panel

TEST_F(AdsEventsTest, CloudPrefsStoreNumbersButNotTexts) {
  CloudPrefs::SetString("USER_NAME", "Ann");
  // SetString leaves nothing behind, while GetString does read the platform store, as the directly
  // written "Bo" shows.
  EXPECT_EQ(CloudPrefs::GetString("USER_NAME"), "");
  engine::platform::Preferences().SetString("USER_NAME", "Bo");
  EXPECT_EQ(CloudPrefs::GetString("USER_NAME"), "Bo");
  CloudPrefs::SetInt("LEVEL_PLAYED", 3);
  CloudPrefs::SetFloat("VOLUME", 0.25f, true);
  EXPECT_EQ(CloudPrefs::GetInt("LEVEL_PLAYED"), 3);
  EXPECT_EQ(CloudPrefs::GetFloat("VOLUME"), 0.25f);
  EXPECT_EQ(CloudPrefs::GetInt("missing"), 0);
  EXPECT_EQ(CloudPrefs::GetFloat("missing"), 0.0f);
}

TEST_F(AdsEventsTest, UserDataRoundTripsAndRejectsNonObjects) {
  UserData d{"Ann", true, 2, 0.5f};
  // The whole text is compared, which fixes the key names and their order; 0.5 has an exact float
  // form and prints without extra digits.
  EXPECT_EQ(d.ToJson(), R"({"name":"Ann","isPurchased_500Coins":true,"LevelPlayed":2,"volume":0.5})");
  auto back = UserData::FromJson(d.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Ann");
  EXPECT_EQ(back->LevelPlayed, 2);
  for (const char* bad : {"", "[1]", "{", "\"x\""}) EXPECT_FALSE(UserData::FromJson(bad)) << bad;
  // A number too large for an int and a name of the wrong type do not reject the object; the level
  // falls back to 0.
  EXPECT_EQ(UserData::FromJson(R"({"LevelPlayed":1e300,"name":5})")->LevelPlayed, 0);
}

class UIBindingsTest : public AnalyticsFixture {
 protected:
  UIBindingsTest() {
    auto* root = engine.active_scene().CreateRoot("Panel");
    auto button = [&](const char* name) {
      return engine::Ref<engine::ui::Button>(root->CreateChild(name)->AddComponent<engine::ui::Button>());
    };
    auto object = std::make_unique<engine::SceneObject>("Bindings");
    ui = object->AddComponent<UIBindings>();
    ui->cloudLoadButton = button("Load");
    ui->cloudSaveButton = button("Save");
    ui->buy500CoinsButton = button("Buy");
    ui->lvl1Button = button("L1");
    ui->lvl2Button = button("L2");
    ui->lvl3Button = button("L3");
    ui->nameField = root->CreateChild("Name")->AddComponent<engine::ui::InputField>();
    ui->volumeSlider = root->CreateChild("Volume")->AddComponent<engine::ui::Slider>();
    engine.active_scene().AddRoot(std::move(object));
    // Clicks do nothing until this frame has run start.
    engine.Step(1.0f / 60);  // start binds the buttons
  }
  // The pressed level's button is the one that cannot be clicked, so level 2 reads as true, false,
  // true.
  std::vector<bool> Levels() const {
    return {ui->lvl1Button->interactable, ui->lvl2Button->interactable, ui->lvl3Button->interactable};
  }
  UIBindings* ui = nullptr;
};

TEST_F(UIBindingsTest, ButtonsPressLevelsAndBuy) {
  ui->lvl2Button->Click();
  EXPECT_EQ(ui->levelPressed, 2);
  EXPECT_EQ(Levels(), (std::vector<bool>{true, false, true}));
  ui->buy500CoinsButton->Click();
  EXPECT_TRUE(ui->isPurchased500Coins);
  EXPECT_FALSE(ui->buy500CoinsButton->interactable);
}

TEST_F(UIBindingsTest, SaveAndLoadByKeys) {
  ui->lvl3Button->Click();
  ui->volumeSlider->SetValue(0.75f);
  ui->nameField->SetText("Ann");
  ui->cloudSaveButton->Click();
  EXPECT_EQ(engine::platform::Preferences().GetInt("LEVEL_PLAYED"), 3);
  EXPECT_EQ(engine::platform::Preferences().GetFloat("VOLUME"), 0.75f);
  // The name goes through the text setter, which stores nothing, so the key never appears.
  EXPECT_FALSE(engine::platform::Preferences().HasKey("USER_NAME"));

  engine::platform::Preferences().SetString("USER_NAME", "Bo");
  engine::platform::Preferences().SetInt("LEVEL_PLAYED", 7);  // presses none
  // Level 1 is pressed so that the load can be judged: 3 would mean the old save was used, and
  // staying at 1 means the stored 7 was ignored.
  ui->lvl1Button->Click();
  ui->cloudLoadButton->Click();
  EXPECT_EQ(ui->nameField->text(), "Bo");
  EXPECT_EQ(ui->levelPressed, 1);
  EXPECT_EQ(ui->volumeSlider->value(), 0.75f);
}

TEST_F(UIBindingsTest, JsonSaveStoresNothingAndLoadReadsWhatOthersStored) {
  ui->saveViaJson = true;
  ui->cloudSave();
  // The JSON save is one text and is dropped like any other, so this load finds no key.
  ui->cloudLoad();
  EXPECT_TRUE(log.Contains("Nothing Saved with this Key"));
  engine::platform::Preferences().SetString("myAppKey", "{broken");
  ui->cloudLoad();
  EXPECT_TRUE(log.Contains("Data Failed to Load"));
  engine::platform::Preferences().SetString("myAppKey", UserData{"Cy", false, 2, 0.3f}.ToJson());
  ui->cloudLoad();
  EXPECT_TRUE(log.Contains("Data Loaded"));
  EXPECT_EQ(ui->nameField->text(), "Cy");
  EXPECT_EQ(ui->levelPressed, 2);
  EXPECT_FALSE(ui->buy500CoinsButton->interactable);
  EXPECT_FLOAT_EQ(ui->volumeSlider->value(), 0.3f);
}

}  // namespace
