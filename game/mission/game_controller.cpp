// Mission controller: start-up, level start, objective progression, countdown and the
// end sequence. Algorithms follow the order of the level life cycle.
#include "game/mission/game_controller.h"

#include <cstdio>

#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/vehicle_controller.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"
#include "game/mission/mission_signals.h"
#include "game/mission/walk_style.h"
#include "game/state/ad_link.h"
#include "game/state/economy.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/helper.h"
#include "game/state/progress.h"
#include "game/state/room_links.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

using engine::Color;
using engine::Ref;
using engine::SceneObject;

engine::Ref<GameController> GameController::Instance;

namespace {
constexpr float kWarningSeconds = 15.0f;
constexpr float kTimerPeriod = 1.0f;
constexpr float kInstructionStay = 3.0f;
// A light blue: legible on the dark instruction panel at any light in the scene behind it.
const Color kInstructionColour{0.62f, 0.82f, 1, 1};

void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* p = o.get()) p->SetActive(active);
}

// The black market on `screen`: the first live component that is one.
LootMarket* MarketOn(SceneObject* screen) {
  if (!screen) return nullptr;
  for (const auto& c : screen->components())
    if (c->alive())
      if (auto* market = dynamic_cast<LootMarket*>(c.get())) return market;
  return nullptr;
}
}  // namespace

const Level_Data* GameController::CurrentLevelData() const {
  // Levels count from 1 while the vector counts from 0: level 1 is Levels[0]. Before InIt the
  // level is 0, which gives null, so callers must test the result.
  if (currentLevel < 1 || currentLevel > static_cast<int>(Levels.size())) return nullptr;
  return &Levels[currentLevel - 1];
}

GameController::~GameController() {
  GameManager_Utility::Instance().LeaveMission(this);
  LeaveWallet();
}

void GameController::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  GameManager_Utility::Instance().LeaveMission(this);
  LeaveWallet();
}

void GameController::LeaveWallet() {
  Wallet::BalanceChanged().Leave(balance_listener_);
  Wallet::GearGranted().Leave(gear_listener_);
  balance_listener_ = gear_listener_ = 0;
}

bool GameController::HoldWalkingPlayer() {
  SceneObject* player = FPS_Player.get();
  if (!player || !player->active_self()) return false;
  DisableFps();
  return true;
}

namespace {
// "Level_" + the session's current level + a suffix: the game's mission analytics texts.
std::string LevelEvent(const char* suffix) {
  // With session level 3, the suffix "_Start" gives "Level_3_Start".
  return "Level_" + std::to_string(GameManager_Utility::Instance().CurrentLevel) + suffix;
}
}  // namespace

void GameController::Start() {
  GameManager_Utility& session = Progress::Session();
  if (!Instance) {
    Instance = Ref<GameController>(this);
    session.SetMission(this);
    Ref<GameController> self(this);
    balance_listener_ = Wallet::BalanceChanged().Listen([self](int) {
      if (GameController* gc = self.get()) gc->UpdateCurrency();
    });
    gear_listener_ = Wallet::GearGranted().Listen([self](int gear) {
      if (GameController* gc = self.get(); gc && gear == Gear::kFlashlight) gc->EnableFlashBtn();
    });
  }
  session.GameStatus.clear();
  engine::SetTimeScale(1);
  engine::audio::SetListenerPaused(false);
  SaveData& save = Progress::EnsureLoaded();
  if (save.GotCar) {
    SetCarOnHousePosition();
  } else {
    // No car before the first plate is bought: it stays parked and cannot be boarded.
    StopVehicle();
    SetActive(PlayerCar.BackTrigger, false);
  }
  SetCarNumber();
  if (save.GotFlash) EnableFlashBtn();
  if (save.FootSoundMute) SetFootSoundMute(true);

  // The sound-effect source lives under the scene's "SFXController".
  AudioSource_Parent = Ref<SceneObject>(engine::FindObject("SFXController"));
  auto fx = std::make_unique<SceneObject>("FX_AudioSource");
  auto* source = fx->AddComponent<engine::audio::AudioSource>();
  source->priority = 128;
  if (SceneObject* parent = AudioSource_Parent.get()) {
    SceneObject* child = parent->AddChild(std::move(fx));
    child->transform.SetPositionAndRotation(parent->transform.position(), parent->transform.rotation());
  } else {
    engine::LogWarning("No SFXController in the scene; sound effects play from the scene root");
    engine::Engine::Current()->active_scene().AddRoot(std::move(fx));
  }
  FX_AudioSource = Ref<SceneObject>(engine::FindObject("FX_AudioSource"));

  if (save.IsFirstTime) {
    Wallet::Credit(Economy::kFirstStartCoins);
    EnableWelcome();
  }
  UpdateCurrency();
  if (!session.ArrivalNote.empty()) {
    ShowMessage(session.ArrivalNote);
    session.ArrivalNote.clear();
  }
  if (AdLink* ads = AdLink::Get()) {
    ads->CheckMyInternet();
    ads->hideNativeBannerAd();
    ads->ShowBannerAd();
    ads->CustomEvent(LevelEvent("_Start"));
  }
}

void GameController::InIt() {
  GameManager_Utility& session = GameManager_Utility::Instance();
  // A level that ended in this scene load has its items taken and its way in opened: it cannot
  // be played again in place. A lost one stays lost until a result action reloads the scene.
  if (session.IsLost()) {
    engine::LogWarning("Mission " + std::to_string(currentLevel > 0 ? currentLevel : session.CurrentLevel) +
                       " is lost; it starts again after Retry, bail or Restart");
    return;
  }
  if (ended_level_ != 0 && session.CurrentLevel == ended_level_) {
    engine::LogWarning("Mission " + std::to_string(ended_level_) +
                       " is already done here; choose the next one on the mission board");
    return;
  }
  currentLevel = session.CurrentLevel;
  FinishCount = 0;
  const Level_Data* level = CurrentLevelData();
  if (!level) {
    engine::LogError("Level " + std::to_string(currentLevel) + " has no record in Levels; nothing to start");
    return;
  }
  const Level_Data& R = *level;
  // An earlier level's end sequence paused the countdown: a new level starts with it running.
  TimerPaused = false;
  // Every start is a fresh run of the level, also after a retry: getting into the car counts.
  session.incar = false;
  level_running_ = true;
  if (Progress::EnsureLoaded().Level == 1) {
    if (auto* car = PlayerCar.CarController.get()) car->scene_object()->SetActive(true);
  }
  engine::SetTimeScale(1);
  SetActive(Game_Elements.LootNotComplete, false);
  SetActive(Game_Elements.LevelComplete, false);
  SetActive(Game_Elements.LevelFailed, false);
  SetActive(Game_Elements.LoadingScreen, false);
  SetActive(Game_Elements.PauseMenu, false);

  if (R.Objectives.empty()) {
    engine::LogError("No Objectives have been defined in the inspector !");
  } else {
    for (size_t i = 0; i < R.Objectives.size(); ++i) {
      SetActive(R.Objectives[i].FinishPoint, false);
      if (R.Objectives[i].Instruction.empty())
        engine::LogWarning("Please write insctruction for Level->" + std::to_string(session.CurrentLevel) +
                           " Objective->" + std::to_string(i + 1) + " in the inspector !");
    }
  }
  for (size_t i = 0; i < Levels.size(); ++i)
    if (static_cast<int>(i) + 1 == currentLevel) SetActive(Levels[i].LevelObject, true);
  session.Objectives =
      static_cast<int>(R.Objectives.size()) + (R.HaveAdditional ? R.AdditionalObjectives : 0);

  if (!R.Objectives.empty()) {
    engine::Log("from init");
    FinishPointStep();
  }
  SetActive(Game_Elements.infoBtn, true);
  if (R.isTimeBased) {
    isTimerEnabled = true;
    SetActive(Game_Elements.Timer, true);
    LevelTime = static_cast<float>(R.DurationSeconds());
    StartCountdown();
  } else {
    isTimerEnabled = false;
    SetActive(Game_Elements.Timer, false);
  }
  if (R.usingGate) ActivateGate();
  if (R.haveperson)
    for (auto& p : R.PersonObject) SetActive(p, true);
  if (R.UsingSoundAlarm)
    for (auto& a : R.alarmTrigers) SetActive(a, true);
  MissionFeed::LevelStarted().Raise(currentLevel);
}

// With LevelTime at 90 the label first reads 01:29, and 01:28 one second later.
void GameController::StartCountdown() {
  // First tick at once, then one per second of game time. A countdown restarted by an
  // objective replaces the running one instead of stacking a second repeating call.
  CancelInvoke("GameTimer");
  GameTimer();
  InvokeRepeating("GameTimer", kTimerPeriod, kTimerPeriod);
}

void GameController::TaskComplete() {
  engine::Log("task complete called");
  GameManager_Utility& session = GameManager_Utility::Instance();
  // Buying a plate and boarding the car also call this, so outside a mission the call must count
  // nothing.
  if (session.GameState != GamePhase::OnMission) return;
  // The session keeps the count; the check is this controller's own.
  session.CountObjectiveDone();
  OnLevelCheck(0);
}

void GameController::ReachObjective(int objective) {
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (!level_running_ || session.GameState != GamePhase::OnMission || session.IsLost()) return;
  const int current = FinishCount;  // the objective whose instruction is shown now
  if (objective == current + 1 && !session.incar) {
    // The car is only the way there: walked there instead, getting in counts as done.
    session.incar = true;
    TaskComplete();
  }
  if (objective == FinishCount && level_running_) TaskComplete();
}

void GameController::OnLevelCheck(int reasonIndex) {
  GameManager_Utility& session = GameManager_Utility::Instance();
  const Level_Data* R = CurrentLevelData();
  if (!R) {
    // No level was started (or its record is missing): there is nothing to progress or end.
    engine::LogWarning("OnLevelCheck: no level is running; nothing to check");
    return;
  }
  const bool has_records = R && !R->Objectives.empty();
  if (session.Objectives > 0 && !session.IsLost()) {
    if (has_records)
      FinishPointStep();
    else
      engine::LogWarning("No Objectives have been defined in the inspector !");
    return;
  }
  if (session.Objectives != 0 && session.IsLost()) {
    DisableAudio();
    // The reason line names the loss that was reported. A later check while lost (a tool
    // finishing, an objective counted during the loss's delay) passes index 0 without an
    // alarm having fired, and must not rewrite it.
    if (ReasonBased && !loss_reason_written_) {
      SetGameOverReason(reasonIndex);
      loss_reason_written_ = true;
    }
    StartTask(EndSequence());
    return;
  }
  if (session.Objectives == 0) {
    if (has_records)
      FinishPointStep();
    else
      engine::LogWarning("No Objectives have been defined in the inspector !");
    PlayEffect(SFX_Elements.LevelCompleteSFX);
    StartTask(EndSequence());
  }
}

void GameController::FinishPointStep() {
  const Level_Data* R = CurrentLevelData();
  if (!R) return;
  const int L = static_cast<int>(R->Objectives.size());
  const int k = FinishCount;
  if (k == 0) {
    engine::Log("finish count zero");
    ActivateFinishPoint(0);
    // Getting into the car (no place of its own) only leads to the next objective's place:
    // that place is live from the start, so reaching it another way counts.
    if (L > 1 && !R->Objectives[0].FinishPoint && R->Objectives[1].FinishPoint) ActivateFinishPoint(1);
    ShowInstruction();
  } else if (k == L) {
    engine::Log("finish count equal objective");
    HideFinishPoint(k - 1);
  } else if (k < L) {
    engine::Log("finish count else");
    HideFinishPoint(k - 1);
    ActivateFinishPoint(k);
    if (R->Objectives[k].HaveTime) {
      SetActive(Game_Elements.Timer, true);
      LevelTime = static_cast<float>(R->DurationSeconds());
      StartCountdown();
    } else {
      isTimerEnabled = false;
      SetActive(Game_Elements.Timer, false);
    }
    ShowInstruction();
  }
}

void GameController::HideFinishPoint(int k) {
  const Level_Data* R = CurrentLevelData();
  if (R && k >= 0 && k < static_cast<int>(R->Objectives.size()))
    SetActive(R->Objectives[k].FinishPoint, false);
}

void GameController::ActivateFinishPoint(int k) {
  const Level_Data* R = CurrentLevelData();
  if (!R || k < 0 || k >= static_cast<int>(R->Objectives.size())) return;
  SceneObject* fp = R->Objectives[k].FinishPoint.get();
  // An objective without a finish point leaves the minimap route as it was; its instruction is
  // still shown by the caller.
  if (!fp) return;
  fp->SetActive(true);
  RouteMinimapTo(fp);
}

void GameController::GameTimer() {
  if (TimerPaused) return;
  GameManager_Utility& session = GameManager_Utility::Instance();
  if (LevelTime >= 0 && !session.IsLost() && session.Objectives > 0) LevelTime -= 1;
  const int s = static_cast<int>(LevelTime);
  seconds = s % 60;
  minutes = s / 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  time = buf;
  engine::ui::TextLabel* label = Game_Elements.Timer_txt.get();
  if (label) label->SetText(time);
  if (LevelTime > 0 && LevelTime <= kWarningSeconds) {
    if (label) label->SetColor(Color{1, 0, 0, 1});
    SetActive(SFX_Elements.CountDown, true);
    if (session.Objectives <= 0) SetActive(SFX_Elements.CountDown, false);
  } else if (LevelTime == 0 && !session.IsLost() && session.Objectives > 0) {
    SetActive(SFX_Elements.CountDown, false);
    MissionSignals::Lost().Raise(LossCause::Clock);
    session.GameLoose(1);
  }
}

void GameController::SetGameOverReason(int reasonIndex) {
  // An index outside States is logged and leaves the label's text as it was.
  if (!States.empty() && reasonIndex >= 0 && reasonIndex < static_cast<int>(States.size())) {
    if (auto* label = Game_Elements.GameOverText.get()) label->SetText(States[reasonIndex].Reason);
  } else {
    engine::LogError("Game over reason for index " + std::to_string(reasonIndex) + " does not exist !");
  }
}

engine::Task GameController::EndSequence() {
  CancelInvoke();
  // A gassing cut short by the end leaves no hold on the walker: after the result the player
  // walks home.
  if (SceneObject* player = FPS_Player.get())
    if (WalkStyle* style = player->GetComponent<WalkStyle>()) style->SetHeld(false);
  level_running_ = false;
  ended_level_ = currentLevel;
  GameManager_Utility& session = GameManager_Utility::Instance();
  TimerPaused = true;
  SetActive(SFX_Elements.CountDown, false);
  const bool lost = session.IsLost();
  co_await engine::WaitForSeconds{lost ? GameLooseDelay : GameWinDelay};
  if (lost) {
    SetActive(Game_Elements.LevelFailed, true);
    if (AdLink* ads = AdLink::Get()) {
      ads->showNativeBannerAd();
      ads->HideBannerAd(AdLink::BannerAdTypes::BANNER);
      if (ads->RemoteFlag("LevelFail_Ad_Active")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
      ads->CustomEvent(LevelEvent("_Fail"));
    }
    co_return;
  }
  session.CanSteal = false;
  // Every won level points the way back: to the car, then home.
  RouteMinimapHome();
  // The win is written in one save: the newest level advanced together with the loot credited,
  // so a kill can never keep the one without the other.
  SaveData& save = Progress::EnsureLoaded();
  const bool first_mission = save.Level == 1;
  const bool advance = currentLevel == save.Level;
  if (advance) save.Level += 1;
  bool saved = false;
  if (first_mission) {
    SetActive(Game_Elements.LevelComplete, true);
  } else if (session.ItemList.empty()) {
    SetActive(Game_Elements.LootNotComplete, true);
  } else {
    if (LootMarket* market = MarketOn(LootScreenObj.get())) {
      market->AddStealItems();  // saves
      saved = true;
    } else {
      engine::LogError("No LootScreenObj on the mission controller; the stolen items stay uncredited");
    }
    SetActive(Game_Elements.LevelComplete, true);
    session.GameState = GamePhase::Idle;
    DeactivateStealObjects();
    ShowInstructionHouse();
    if (AdLink* ads = AdLink::Get()) {
      if (ads->RemoteFlag("LevelComplete_Ad_Active")) ads->ShowAd(AdLink::AdType::INTERSTITIAL);
      ads->CustomEvent(LevelEvent("_Complete"));
    }
  }
  SetActive(Game_Elements.infoBtn, false);
  SetActive(Game_Elements.Timer, false);
  if (advance && !saved) SaveLoad::SaveProgress();
}

void GameController::UpdateLevel() {
  SaveData& save = Progress::EnsureLoaded();
  // Only the furthest level moves progress on: with a saved level of 4, winning 4 stores 5, while
  // replaying 2 changes nothing.
  if (currentLevel == save.Level) {
    save.Level += 1;
    SaveLoad::SaveProgress();
  }
}

void GameController::UpdateCurrency() {
  const std::string text = Wallet::Text(Wallet::Balance());
  for (auto& label : currencyTxt)
    if (auto* l = label.get()) l->SetText(text);
}

void GameController::EnableWelcome() {
  // Cleared before the save below, so the welcome is not repeated on the next start.
  Progress::EnsureLoaded().IsFirstTime = false;
  SetActive(Game_Elements.welcomePanel, true);
  SaveLoad::SaveProgress();
}

void GameController::ShowWelcomePanel() { SetActive(Game_Elements.welcomePanel, true); }

void GameController::ShowMessage(const std::string& text) {
  engine::ui::TextLabel* label = Game_Elements.InstructionText.get();
  // Each of the mission's messages gets its whole time: an earlier one's fade-out no longer
  // hides it part way.
  if (auto* tweens = engine::tween::TweenEngine::Current(); tweens && label) tweens->KillTweensOf(label);
  Helper::ShowMessageWithParent(label, text, kInstructionColour, kInstructionStay);
}

void GameController::ShowInstruction() {
  const Level_Data* R = CurrentLevelData();
  if (R && FinishCount >= 0 && FinishCount < static_cast<int>(R->Objectives.size()))
    ShowMessage(R->Objectives[FinishCount].Instruction);
  // Advances even when there was no instruction to show; FinishPointStep relies on this to move
  // on.
  FinishCount++;
}

void GameController::ShowInstructionOnBtn() {
  if (!level_running_) {
    // No level runs: what comes next instead of a finished level's instruction.
    if (const std::string next = NextStep(); !next.empty()) ShowMessage(next);
    return;
  }
  const Level_Data* R = CurrentLevelData();
  const int k = FinishCount - 1;
  if (R && k >= 0 && k < static_cast<int>(R->Objectives.size())) ShowMessage(R->Objectives[k].Instruction);
}

std::string GameController::ChosenNextStep(int level) {
  return "Mission " + std::to_string(level) + " chosen: open and close the computer to set off.";
}

std::string GameController::NextStep() const {
  const GameManager_Utility& session = GameManager_Utility::Instance();
  if (session.IsLost()) return kLostNextStep;
  if (level_running_) {
    const Level_Data* R = CurrentLevelData();
    const int k = FinishCount - 1;
    if (!R || k < 0 || k >= static_cast<int>(R->Objectives.size())) return {};
    return R->Objectives[static_cast<size_t>(k)].Instruction;
  }
  if (session.GameState == GamePhase::OnMission && session.CurrentLevel != ended_level_)
    return ChosenNextStep(session.CurrentLevel);
  if (ended_level_ != 0) {
    // Loot waiting at the black market first; otherwise the next job.
    const SaveData* save = Progress::IfLoaded();
    bool stock = false;
    if (save)
      for (int n : save->StealItemsAmount) stock = stock || n > 0;
    return session.GameState == GamePhase::Idle && stock ? kSellNextStep : kBoardNextStep;
  }
  const SaveData* save = Progress::IfLoaded();
  return save && !save->GotCar ? kPlateNextStep : kIdleNextStep;
}

void GameController::ShowInstructionHouse() { ShowMessage("Get your car and go to house to sell items"); }

void GameController::ShowInstructionHouseAlarm() { ShowMessage("Sound Alarm activated due to Feet Sound"); }

void GameController::EnableFlashBtn() { SetActive(FlashLightBtn, true); }

// Switches off the music loops only; one-shot effects go through FX_AudioSource and can still be
// heard.
void GameController::DisableAudio() {
  for (auto& o : SFX_Elements.BGMusicLoops) SetActive(o, false);
}

void GameController::EnableAudio() {
  for (auto& o : SFX_Elements.BGMusicLoops) SetActive(o, true);
}

void GameController::PlayEffect(const std::string& clip) {
  if (clip.empty()) return;
  if (SceneObject* fx = FX_AudioSource.get())
    if (auto* source = fx->GetComponent<engine::audio::AudioSource>()) source->PlayOneShot(clip);
}
