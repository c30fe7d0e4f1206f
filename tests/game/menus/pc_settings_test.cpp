// The desktop settings live in the preference store: each survives a restart (the store read
// again from its file), and a rebinding that would give two actions one key is refused with a
// message and changes nothing.
#include "game/menus/pc_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/input/actions.h"
#include "engine/input/input_module.h"
#include "engine/platform/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/canvas2d.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/menus/brightness_calibration.h"
#include "game/menus/more_settings.h"
#include "tests/support/game_fixture.h"

namespace {

using PcSettings::BindableAction;

// Checks the settings functions first on their own, against the preference store and the live
// action map with a small hand-made table of bindable rows. Then it checks them through scenes
// loaded from the content folder, where the same settings must reach the camera, the mixer buses,
// the text scale and the scene renderer. Input, audio, UI and renderer are reached through global
// accessors, and resetting the preferences renews only the store. A test that plays a new run
// therefore also puts the live objects back to their defaults, or it would only see what the old
// run left there.
class PcSettingsTest : public GameFixture {
 protected:
  // The store sits behind a global accessor, so it is dropped here to keep one test's settings out
  // of the next.
  void TearDown() override { engine::platform::ResetPreferences(); }
  // A new run: the store is read again from the data folder and the input starts from its
  // defaults before the stored bindings are applied, as at a scene start.
  void Restart() {
    // The order matters: the store is dropped first so the bindings come from the file, and the
    // live map is put back to defaults before they are applied. Without the middle step a binding
    // left over from before would pass for a stored one.
    engine::platform::ResetPreferences();
    Live() = engine::input::ActionMap::Defaults();
    PcSettings::ApplyStoredBindings();
  }
  // Returns a reference to the input's own map, so assigning to Live() in Restart replaces the
  // bindings the game uses.
  static engine::input::ActionMap& Live() { return engine::input::GetInput().Actions(); }
  // Samples the action while the key is down and lets the key go again before returning, so calls
  // in a row do not affect each other. No frame is stepped in between: the injected key has to
  // count at once.
  bool Pressing(const std::string& key, const char* action) {
    auto& in = engine::input::GetInput();
    in.InjectKey(key, true);
    const bool held = in.GetButton(action);
    in.InjectKey(key, false);
    return held;
  }

  // Each row holds a name, the actions it binds and a context. Rows in "foot" and "car" may share
  // a key, while a row with an empty context clashes with both. "Forward" drives two actions from
  // one key, and the plus sign picks the positive side of an axis.
  const std::vector<BindableAction> table{
      {"Use", {"Interact"}, ""},           {"Open door", {"OpenDoor"}, "foot"},
      {"Sprint", {"Sprint"}, "foot"},      {"Lock pick", {"LockPick"}, "foot"},
      {"Handbrake", {"Handbrake"}, "car"}, {"Forward", {"MoveForward+", "Throttle+"}, ""}};
};

// Every case goes through the same steps: check the default, set the value, restart, check the
// value again. The cases share one store, so a setting must also leave alone those that are
// checked after it.
TEST_F(PcSettingsTest, EverySettingSurvivesARestart) {
  using namespace PcSettings;
  Restart();
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<bool()> holds;  // after the restart
    std::function<bool()> was_default;
  } cases[] = {
      {"field of view", [] { SetFieldOfView(95); }, [] { return FieldOfView() == 95; },
       [] { return FieldOfView() == kDefaultFov; }},
      {"crouch toggle", [] { SetCrouchToggle(true); }, [] { return CrouchToggle(); },
       [] { return !CrouchToggle(); }},
      {"sprint toggle", [] { SetSprintToggle(true); }, [] { return SprintToggle(); },
       [] { return !SprintToggle(); }},
      {"music volume", [] { SetMusicVolume(0.25f); }, [] { return MusicVolume() == 0.25f; },
       [] { return MusicVolume() == 1; }},
      {"effects volume", [] { SetEffectsVolume(0.5f); }, [] { return EffectsVolume() == 0.5f; },
       [] { return EffectsVolume() == 1; }},
      {"head bob", [] { SetHeadBob(false); }, [] { return !HeadBob(); }, [] { return HeadBob(); }},
      {"captions", [] { SetCaptions(false); }, [] { return !Captions(); }, [] { return Captions(); }},
      {"larger text", [] { SetLargerText(true); }, [] { return LargerText(); }, [] { return !LargerText(); }},
      {"brightness", [] { ChooseBrightness(1.3f); },
       [] { return std::fabs(Brightness() - 1.3f) < 1e-5f && BrightnessChosen(); },
       [] { return Brightness() == 1 && !BrightnessChosen(); }},
      {"key binding", [this] { EXPECT_EQ(Rebind(table, "Use", "F"), ""); },
       [this] {
         // The new key replaces the old one instead of joining it, so E must no longer trigger the
         // action. The pad binding of the same row stays as it was.
         return KeyFor(table, "Use") == "F" && PadFor(table, "Use") == "PadA" && Pressing("F", "Interact") &&
                !Pressing("E", "Interact");
       },
       [this] { return KeyFor(table, "Use") == "E"; }},
      {"pad binding", [this] { EXPECT_EQ(Rebind(table, "Open door", "pady"), ""); },
       [this] { return PadFor(table, "Open door") == "PadY" && KeyFor(table, "Open door") == "R"; },
       [this] { return PadFor(table, "Open door") == "PadRightShoulder"; }},
      {"axis binding", [this] { EXPECT_EQ(Rebind(table, "Forward", "I"), ""); },
       [this] {
         // Only the positive key of the first pair changes: W/S becomes I/S, and the second pair
         // Up/Down is kept.
         return KeyFor(table, "Forward") == "I" &&
                Live().BindingsTable().find("MoveForward=I/S,Up/Down") != std::string::npos;
       },
       [this] { return KeyFor(table, "Forward") == "W"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows that the value about to be set differs from the default; otherwise the check after the
    // restart would pass even if nothing had been stored.
    EXPECT_TRUE(c.was_default());
    c.set();
    Restart();
    EXPECT_TRUE(c.holds());
  }
}

// Each setter is given a value outside its range and the getter must return the nearest limit.
TEST_F(PcSettingsTest, OutOfRangeValuesAreClampedAndNaNKeepsTheOld) {
  using namespace PcSettings;
  SetFieldOfView(500);
  EXPECT_EQ(FieldOfView(), kMaxFov);
  // NaN compares false with everything, so it has no nearest limit. The value from the line
  // before, the maximum, has to stand.
  SetFieldOfView(std::nanf(""));
  EXPECT_EQ(FieldOfView(), kMaxFov);
  SetMusicVolume(-3);
  EXPECT_EQ(MusicVolume(), 0);
  // A huge but finite number is an ordinary value above the range and ends at the maximum, unlike
  // NaN.
  ChooseBrightness(1e30f);
  EXPECT_EQ(Brightness(), kMaxBrightness);
}

// Rebind returns its message, and an empty string means the binding was accepted. A refusal must
// leave the key table, the pad table and the store untouched.
TEST_F(PcSettingsTest, AConflictingRebindingIsRefusedWithAMessage) {
  using namespace PcSettings;
  Restart();
  // Copies of both tables from before the attempts, as a key name and a pad name end up in
  // different ones.
  const std::string keys = Live().BindingsTable(), pads = Live().PadBindingsTable();
  struct Case {
    const char* row;
    const char* key;
    std::string message;
  } cases[] = {
      {"Open door", "E", "E is already used by Use"},
      {"Open door", "e", "E is already used by Use"},  // names ignore case
      {"Use", "PadLeftStick", "PadLeftStick is already used by Sprint"},
      {"Use", "Up", "Up is already used by Forward"},  // a second key counts too
      {"Use", "NoSuchKey", "That is not a key"},
      {"Jump", "J", "There is no action to bind by that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.key);
    EXPECT_EQ(Rebind(table, c.row, c.key), c.message);
    EXPECT_EQ(Live().BindingsTable(), keys);
    EXPECT_EQ(Live().PadBindingsTable(), pads);
    // Holds only as long as no rebinding has succeeded in this test, so accepted ones have to stay
    // below this loop.
    EXPECT_FALSE(engine::platform::Preferences().HasKey(kKeyBindings));
  }
  // Binding a row to its own key, a key freed by moving its row, and a key of another context
  // (the handbrake is in the car, the lock pick on foot) all pass.
  EXPECT_EQ(Rebind(table, "Use", "E"), "");
  // Moves Use away from E, which lets Open door take E on the next line. Then Use is refused its
  // own default key: clashes are judged by the current bindings, not the default ones.
  EXPECT_EQ(Rebind(table, "Use", "T"), "");
  EXPECT_EQ(Rebind(table, "Open door", "E"), "");
  EXPECT_EQ(Rebind(table, "Use", "E"), "E is already used by Open door");
  EXPECT_EQ(Rebind(table, "Handbrake", "L"), "");
}

TEST_F(PcSettingsTest, ResetPutsEveryBindingBackAndForgetsTheStoredOnes) {
  using namespace PcSettings;
  Restart();
  // One key, one pad button and one axis key are changed, so both stored tables exist before the
  // reset.
  EXPECT_EQ(Rebind(table, "Use", "F"), "");
  EXPECT_EQ(Rebind(table, "Sprint", "PadY"), "");
  EXPECT_EQ(Rebind(table, "Forward", "I"), "");
  EXPECT_TRUE(engine::platform::Preferences().HasKey(kKeyBindings));
  EXPECT_TRUE(engine::platform::Preferences().HasKey(kPadBindings));
  ResetBindings();
  const engine::input::ActionMap defaults = DefaultBindings();
  EXPECT_EQ(Live().BindingsTable(), defaults.BindingsTable());
  EXPECT_EQ(Live().PadBindingsTable(), defaults.PadBindingsTable());
  EXPECT_TRUE(Pressing("E", "Interact"));
  Restart();
  EXPECT_FALSE(engine::platform::Preferences().HasKey(kKeyBindings));
  EXPECT_EQ(KeyFor(table, "Use"), "E");
  EXPECT_EQ(PadFor(table, "Sprint"), "PadLeftStick");
  EXPECT_EQ(KeyFor(table, "Forward"), "W");
}

}  // namespace

namespace {

// The brightness screen of the first start: shown until a level is chosen, then never again.
class BrightnessScreen : public GameFixture {
 protected:
  // Scenes come from the content folder in this fixture, so "Home" and "Sablewick" below are the
  // game's own scenes and not small test ones.
  void SetUp() override {
    engine::platform::ResetPreferences();
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
  }
  // Points the loaders at the test fixtures again, since the other tests load their scenes from
  // there.
  void TearDown() override {
    engine::platform::ResetPreferences();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
};

TEST_F(BrightnessScreen, ShownOnTheFirstStartOnlyAndKeepsTheLevel) {
  Load("Home");
  Frames(2);
  ASSERT_TRUE(Active("/UI/Brightness"));
  auto* screen = Obj("/UI/Brightness")->GetComponent<BrightnessCalibration>();
  // More presses than the range has steps, so the level must stop at the minimum and not run past
  // it.
  for (int i = 0; i < 20; ++i) screen->Darker();
  EXPECT_FLOAT_EQ(screen->level(), PcSettings::kMinBrightness);
  screen->Brighter();
  screen->Brighter();
  screen->Done();
  EXPECT_FALSE(Active("/UI/Brightness"));

  engine::platform::ResetPreferences();  // a restart
  // The stored level is the minimum plus two steps up. It is reached by adding floats, hence the
  // tolerance.
  EXPECT_NEAR(PcSettings::Brightness(), 0.7f, 1e-5f);
  Load("Home");
  Frames(2);
  EXPECT_FALSE(Active("/UI/Brightness"));
}

}  // namespace

namespace {

// The setting has to reach a camera that already exists, and also one created by a later scene
// load.
TEST_F(BrightnessScreen, TheChosenFieldOfViewReachesTheWalkingCameraAndSurvivesARestart) {
  Load("Sablewick");
  Frames(2);
  std::vector<engine::render::Camera*> cameras;
  Obj("/Player")->GetComponentsInChildren(cameras, true);
  // Stops the test here if no camera was found, because front() on an empty vector is undefined.
  ASSERT_FALSE(cameras.empty());
  const float designed = cameras.front()->fieldOfView;  // kept while nothing is chosen
  PcSettings::SetFieldOfView(95);
  // No frame runs between the setter and this check, so the camera must change within the call
  // itself.
  EXPECT_FLOAT_EQ(cameras.front()->fieldOfView, 95);
  engine::platform::ResetPreferences();
  Load("Sablewick");
  Frames(2);
  // The list is emptied so that front() is a camera of the newly loaded scene and not a pointer
  // from the earlier load.
  cameras.clear();
  Obj("/Player")->GetComponentsInChildren(cameras, true);
  EXPECT_FLOAT_EQ(cameras.front()->fieldOfView, 95);
  // If the scene's own angle were already 95, the checks above would prove nothing.
  EXPECT_NE(designed, 95);
}

}  // namespace

namespace {

// Records the size each label is drawn at; measures with the headless text layout.
class RecordingCanvas final : public engine::render::Canvas2D {
 public:
  struct Drawn {
    engine::Vec2 min, max;
    // An owned copy, since the string_view handed to Text need not outlive that call.
    std::string text;
    float size;
    bool wrap;
  };
  std::vector<Drawn> texts;
  // Answers Size and MeasureText, so layout gets the same numbers in every pass.
  engine::render::NullCanvas2D measure;

  void NewFrame() override {}
  void Render() override {}
  engine::Vec2 Size() const override { return measure.Size(); }
  void FillRect(engine::Vec2, engine::Vec2, engine::Color, float) override {}
  void StrokeRect(engine::Vec2, engine::Vec2, engine::Color, float, float) override {}
  void FillRectRotated(engine::Vec2, engine::Vec2, float, engine::Color) override {}
  void Line(engine::Vec2, engine::Vec2, engine::Color, float) override {}
  void Circle(engine::Vec2, float, engine::Color, bool, float) override {}
  void Text(engine::Vec2 min, engine::Vec2 max, std::string_view text, float size, engine::Color,
            engine::render::TextAlign, bool wrap) override {
    texts.push_back({min, max, std::string(text), size, wrap});
  }
  // Text drawn at a point has no box to fit into and is not recorded.
  void TextAt(engine::Vec2, std::string_view, float, engine::Color) override {}
  engine::Vec2 MeasureText(std::string_view text, float size, float wrap) const override {
    return measure.MeasureText(text, size, wrap);
  }
  void Image(std::string_view, engine::Vec2, engine::Vec2, engine::Color, engine::render::ImageFill,
             float) override {}
  bool ImageSize(std::string_view, engine::Vec2*) override { return false; }
  void PushClip(engine::Vec2, engine::Vec2) override {}
  void PopClip() override {}
};

// Settings that act on the running game: the volumes on the mixer's buses (music sources are
// marked as music in the scene data), the larger text on the UI, the brightness on the scene
// renderer; a new run applies them again.
TEST_F(BrightnessScreen, VolumesAndTextSizeActOnTheGameAndAgainAfterARestart) {
  using namespace PcSettings;
  engine::audio::AudioSystem& audio = engine::audio::GetAudio().system();
  Load("Sablewick");
  Frames(2);
  // The music volume reaches this source only through its bus, so the bus name in the scene data
  // has to match the one the setting writes to.
  auto* music = Obj("/SFXController/Music")->GetComponent<engine::audio::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->bus, kMusicBus);
  SetMusicVolume(0.25f);
  SetEffectsVolume(0.5f);
  SetLargerText(true);
  ChooseBrightness(1.3f);
  EXPECT_FLOAT_EQ(engine::render::GetSceneRenderer().brightness(), 1.3f);
  EXPECT_FLOAT_EQ(audio.BusVolume(kMusicBus), 0.25f);
  EXPECT_FLOAT_EQ(audio.BusVolume(kEffectsBus), 0.5f);
  EXPECT_FLOAT_EQ(engine::ui::UiSystem::Current()->text_scale(), kLargerTextScale);

  engine::platform::ResetPreferences();  // a new run starts from the mixer's and UI's defaults
  audio.SetBusVolume(kMusicBus, 1);
  audio.SetBusVolume(kEffectsBus, 1);
  engine::ui::UiSystem::Current()->SetTextScale(1);
  engine::render::GetSceneRenderer().SetBrightness(1);
  // Either scene may be the first of a run, so each has to apply the stored settings on its own.
  for (const char* scene : {"Home", "Sablewick"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    Frames(2);
    EXPECT_FLOAT_EQ(audio.BusVolume(kMusicBus), 0.25f);
    EXPECT_FLOAT_EQ(audio.BusVolume(kEffectsBus), 0.5f);
    EXPECT_FLOAT_EQ(engine::ui::UiSystem::Current()->text_scale(), kLargerTextScale);
    EXPECT_FLOAT_EQ(engine::render::GetSceneRenderer().brightness(), 1.3f);
    // Back to defaults after each scene, or the second one would pass on the values the first had
    // set.
    engine::render::GetSceneRenderer().SetBrightness(1);
    audio.SetBusVolume(kMusicBus, 1);
    audio.SetBusVolume(kEffectsBus, 1);
    engine::ui::UiSystem::Current()->SetTextScale(1);
  }
}

// Larger text grows the menu's labels where their boxes have room and never pushes one out of
// a box it fitted at its own size.
TEST_F(BrightnessScreen, LargerTextGrowsLabelsOnlyWithinTheirBoxes) {
  Load("Home");
  Frames(2);
  engine::ui::UiSystem& ui = *engine::ui::UiSystem::Current();
  RecordingCanvas plain, larger;
  // Both passes paint the same UI with no frame between them, so label i of one is label i of the
  // other.
  engine::render::PaintUi(ui, plain, 0);
  PcSettings::SetLargerText(true);
  engine::render::PaintUi(ui, larger, 0);
  ASSERT_EQ(plain.texts.size(), larger.texts.size());
  int grown = 0;
  for (size_t i = 0; i < plain.texts.size(); ++i) {
    const RecordingCanvas::Drawn& a = plain.texts[i];
    const RecordingCanvas::Drawn& b = larger.texts[i];
    SCOPED_TRACE(a.text);
    EXPECT_GE(b.size, a.size);
    EXPECT_LE(b.size, a.size * PcSettings::kLargerTextScale + 1e-3f);
    // A label that did not grow is not measured: one that already overflowed its box at its own
    // size may keep that size.
    if (b.size <= a.size) continue;
    ++grown;
    const engine::Vec2 box = b.max - b.min;
    // A wrapping label is measured at its box's width, any other with 0, which sets no wrap width.
    const engine::Vec2 m = larger.MeasureText(b.text, b.size, b.wrap ? box.x : 0);
    EXPECT_LE(m.x, box.x + 0.5f);
    EXPECT_LE(m.y, box.y + 0.5f);
  }
  // Without this the test would pass with no label grown, as the loop would skip every fit check.
  EXPECT_GT(grown, 3);
}

}  // namespace

namespace {

// The settings page: a row waits for a key, the key binds the row shown (on either page of rows),
// a refused key says why, and the reset brings the defaults back on the labels too.
TEST_F(BrightnessScreen, TheKeysPageBindsTheRowShownOnEachPage) {
  Load("Home");
  Frames(2);
  engine::SceneObject* more = Obj("/UI/Settings/Box/More");
  // Turns on Settings, then Box, then More, because an object under an inactive parent does not
  // count as active.
  more->parent()->parent()->SetActive(true);
  more->parent()->SetActive(true);
  more->SetActive(true);
  auto* page = more->GetComponent<MoreSettings>();
  ASSERT_NE(page, nullptr);
  auto label = [&](const std::string& path) {
    return Obj("/UI/Settings/Box/More/" + path)->GetComponent<engine::ui::TextLabel>()->text;
  };
  // Press and release fall in separate frames, each opened by BeginFrame, so the page sees a fresh
  // key press every time.
  auto press = [&](const char* key) {
    auto& in = engine::input::GetInput();
    in.BeginFrame();
    in.InjectKey(key, true);
    engine.Step(1.0f / 60.0f);
    in.BeginFrame();
    in.InjectKey(key, false);
    engine.Step(1.0f / 60.0f);
  };
  EXPECT_EQ(label("Bind4/Label"), "Use: E / PadA");
  page->ListenForKey(4);
  EXPECT_EQ(label("Bind4/Label"), "Use: press a key...");
  press("F");
  // This page uses the game's own rows, where F belongs to Flashlight; in the small table above F
  // was free.
  EXPECT_EQ(label("Message"), "F is already used by Flashlight");
  EXPECT_EQ(label("Bind4/Label"), "Use: E / PadA");
  // The refused key ended the wait, so the row has to be asked to listen again.
  page->ListenForKey(4);
  press("T");
  EXPECT_EQ(label("Bind4/Label"), "Use: T / PadA");
  // Only the first key is replaced. MouseLeft stays, and the line break in the search text shows
  // that nothing follows it.
  EXPECT_TRUE(engine::input::GetInput().Actions().BindingsTable().find("Interact=T,MouseLeft\n") !=
              std::string::npos);

  page->NextKeysPage();
  EXPECT_EQ(label("KeysPage/Label"), "Keys 2/2 >");
  // Bind0 is a place on the page and not a fixed action, so its row depends on the page shown.
  EXPECT_EQ(label("Bind0/Label"), "Open door: R / PadRightShoulder");
  page->ListenForKey(0);
  press("Y");
  EXPECT_EQ(label("Bind0/Label"), "Open door: Y / PadRightShoulder");
  page->ListenForKey(8);  // no such row on a page
  // -1 means that no row is waiting for a key.
  EXPECT_EQ(page->listening(), -1);

  page->ResetKeys();
  EXPECT_EQ(label("Bind0/Label"), "Open door: R / PadRightShoulder");
  // The second page is the last, so this wraps round to the first. Use was rebound there and must
  // be reset too, though its page was not showing.
  page->NextKeysPage();
  EXPECT_EQ(label("KeysPage/Label"), "Keys 1/2 >");
  EXPECT_EQ(label("Bind4/Label"), "Use: E / PadA");
}

}  // namespace
