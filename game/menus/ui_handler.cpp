/*
 * Freezes and resumes play, and takes the player to another scene. Update turns the "Pause" button
 * into Pause or Resume by asking whether the pause panel is active, so the panel itself is the
 * paused state. Pause stops scaled time and the sound listener, and both Resume and ChangeScene
 * undo the two. Restart and Home go through ChangeScene, where leaving_ lets one delayed load run
 * at a time.
 */
#include "game/menus/ui_handler.h"

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/ui/graphic.h"
#include "game/state/ad_link.h"
#include "game/state/game_manager_utility.h"

engine::Ref<UIHandler> UIHandler::Instance;

namespace {

// The name is taken by value so that the coroutine's frame owns it: the caller has returned long
// before the wait ends.
engine::Task LoadAfterRealSeconds(float seconds, std::string scene) {
  co_await engine::WaitForRealSeconds{seconds};
  if (auto* e = engine::Engine::Current()) e->LoadScene(scene);
}

std::string LevelEvent(const char* what) {
  return "Level_" + std::to_string(GameManager_Utility::Instance().CurrentLevel) + "_" + what;
}

}  // namespace

void UIHandler::OnCreate() {
  if (!Instance) Instance = engine::Ref<UIHandler>(this);
}

void UIHandler::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

bool UIHandler::paused() const {
  const auto* p = PausePanel.get();
  return p && p->active_self();
}

void UIHandler::Update() {
  // Such a panel may have closed on this very Escape earlier in the frame: last frame counts too.
  bool panel_up = false;
  for (const auto& panel : escapeClosesFirst)
    if (panel && panel->active_in_hierarchy()) panel_up = true;
  const bool panel_takes_escape = panel_up || panel_took_escape_;
  // Stored before the early return, so an ignored press still updates it. A panel up in frame 10
  // and closed by Escape early in frame 11 leaves panel_up false, but the old value true, so frame
  // 11 does not pause; frame 12 may.
  panel_took_escape_ = panel_up;
  if (leaving_ || panel_takes_escape || !engine::input::GetInput().GetButtonDown("Pause")) return;
  if (paused())
    Resume();
  else
    Pause();
}

void UIHandler::ChangeInstructionTxt(std::string InstructionString) {
  engine::ui::TextLabel* label = InstructionTxt.get();
  if (!label) return;
  if (engine::SceneObject* box = label->scene_object()->parent(); box && !box->active_self())
    box->SetActive(true);
  label->SetText(std::move(InstructionString));
}

void UIHandler::Pause() {
  if (auto* p = PausePanel.get()) p->SetActive(true);
  if (AdLink* ads = AdLink::Get()) {
    ads->HideBannerAd(AdLink::BannerAdTypes::BANNER);
    ads->showNativeBannerAd();
    if (ads->RemoteFlag("PauseButton_Ad_Active")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
    ads->CustomEvent(LevelEvent("Pause"));
  }
  engine::audio::SetListenerPaused(true);
  engine::SetTimeScale(0);
}

void UIHandler::Resume() {
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  if (AdLink* ads = AdLink::Get()) {
    ads->hideNativeBannerAd();
    ads->ShowBannerAd();
    ads->CustomEvent(LevelEvent("Resume"));
  }
  if (auto* p = PausePanel.get()) p->SetActive(false);
}

void UIHandler::Restart() {
  // The chosen mission is kept across the reload; the scene says how it goes on.
  GameManager_Utility& session = GameManager_Utility::Instance();
  // Must come before ChangeScene, which sets leaving_. A repeated press then leaves the note
  // alone.
  if (!leaving_ && session.GameState == GamePhase::OnMission)
    session.ArrivalNote = "Mission " + std::to_string(session.CurrentLevel) +
                          " starts again when you close the hideout computer.";
  ChangeScene("Sablewick");
}
void UIHandler::Home() { ChangeScene("Home"); }

void UIHandler::ChangeScene(const char* scene) {
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  if (auto* l = LoadingPanel.get()) l->SetActive(true);
  if (leaving_) return;  // one scene change at a time
  // Without a valid task leaving_ stays false, so a later request can try again.
  leaving_ = StartTask(LoadAfterRealSeconds(kSceneChangeSeconds, scene)).valid();
}
