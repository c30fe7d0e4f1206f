/*
 * Runs one lock game from opening to hand-back as a chain of tasks. Enabling the object or calling
 * StartGame starts SetupTask, which prepares the lock and leads on to RunTask, where clock and
 * input are switched on. Player actions then pass through to the Lock and its Pin, a broken pick
 * costs one of numberOfPins and shuts input off while a new one is readied, and EndGame settles
 * the result. The tasks resume once a frame but measure their waits in fixed steps.
 */
#include "game/lockpick/lock_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_canvas_manager.h"
#include "game/lockpick/pin.h"
#include "game/lockpick/player_data.h"
#include "game/lockpick/player_input.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "ui_toolkit/shared_random.h"

namespace {

// The minigame's waits count fixed steps of game time (60 a second), as its rules do, so the
// end sequence and the new pick's countdown take the same steps at any frame rate.
float StepTime() { return engine::GetTime().fixed_delta_time; }

// Fixed steps run since `seen`, which moves on to now.
int StepsSince(uint64_t& seen) {
  // A frame can cover no fixed step or several: with seen at 100 and the count at 103 this gives
  // 3, and asked again at 103 it gives 0. A count below seen gives 0 instead of wrapping round in
  // unsigned arithmetic.
  const uint64_t now = engine::GetTime().fixed_step_count;
  const uint64_t n = now > seen ? now - seen : 0;
  seen = now;
  return static_cast<int>(std::min<uint64_t>(n, 1000));
}

// The sum is taken in 64 bits, where two ints cannot overflow, and then held to the int range, so
// INT32_MAX plus 1 stays INT32_MAX.
int SaturatingAdd(int value, int change) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} + change, INT32_MIN, INT32_MAX));
}

}  // namespace

int LockManager::Skill() const {
  PlayerData* data = playerData.get();
  return data ? data->totalExperience : 0;
}

// playerData is looked up before WriteDisplay because Skill reads it and reports 0 without it. The
// lock stays hidden until SetupTask wakes it, and input stays off until RunTask.
void LockManager::OnEnable() {
  // Opened by the mission: played with the lock picks the player carries.
  if (const int picks = LockPicks::TakeHandOver(); picks >= 0) numberOfPins = picks;
  if (Lock* lock = gameLock.get()) lock->gameManager = this;
  playerData = scene_object()->GetComponent<PlayerData>();
  playerInput = scene_object()->GetComponent<PlayerInput>();
  if (PlayerInput* input = playerInput.get()) input->isInputEnabled = false;
  if (Lock* lock = gameLock.get()) lock->scene_object()->SetActive(false);
  WriteDisplay("");
  gameDifficulty = Difficulty::easy;
  StartTask(SetupTask());
}

void LockManager::StartGame(int difficulty) {
  gameDifficulty = static_cast<Difficulty>(difficulty);
  StartTask(SetupTask());
}

engine::Task LockManager::SetupTask() {
  if (LockCanvasManager* canvas = canvasManager.get()) {
    canvas->SetButtonsActive(false);
    LockCanvasManager::ShowLabel(canvas->timeText, true);
  }
  if (Lock* lock = gameLock.get()) {
    lock->scene_object()->SetActive(true);
    lock->SetupLock(gameDifficulty);
  }
  WriteDisplay(DifficultyToString(gameDifficulty));
  StartTask(RunTask());
  co_await engine::NextFrame{};
}

// Starts the clock at the full limit and clears isForcing, because PlayerInput does not swing the
// pick while that flag is set.
engine::Task LockManager::RunTask() {
  isRunning = true;
  currentTime = gameTimeLimit;
  if (PlayerInput* input = playerInput.get()) {
    input->isInputEnabled = true;
    input->isForcing = false;
  }
  co_await engine::NextFrame{};
}

void LockManager::EndGame(bool isSuccesful, bool isOutOfPins) {
  StartTask(EndTask(isSuccesful, isOutOfPins));
}

// Picks and experience are settled first, so the WriteDisplay below shows the new totals; then the
// end text blinks, the lock is put away and control goes back. Running out of picks outranks
// success, and neither flag set means the time ran out.
engine::Task LockManager::EndTask(bool isSuccesful, bool isOutOfPins) {
  if (!isRunning) {  // this lock game has ended already
    co_await engine::NextFrame{};
    co_return;
  }
  // Cleared before the blinking starts to wait, so a second EndGame in that time stops at the
  // check above and cannot reward twice.
  isRunning = false;
  if (PlayerInput* input = playerInput.get()) input->isInputEnabled = false;

  std::string text;
  if (isOutOfPins) {
    numberOfPins = 3;
    if (PlayerData* data = playerData.get()) data->totalExperience = 0;
    text = PickText(gameoverTextList, "gameoverTextList");
  } else if (isSuccesful) {
    // RunTask sets currentTime to the limit, so the difference is the time used: with a
    // bonusPinTime of 10, a win after 9 seconds earns a pick and one after exactly 10 does not.
    if (gameTimeLimit - currentTime < bonusPinTime) {
      numberOfPins = SaturatingAdd(numberOfPins, 1);
      LockPicks::BonusPickWon();
    }
    // Experience stops at 100: 95 with a skillIncrease of 10 gives 100.
    if (PlayerData* data = playerData.get())
      data->totalExperience = std::min(SaturatingAdd(data->totalExperience, skillIncrease), 100);
    text = PickText(winnerTextList, "winnerTextList");
  } else {
    text = PickText(timeupTextList, "timeupTextList");
  }

  LockCanvasManager* canvas = canvasManager.get();
  if (canvas && canvas->endText) canvas->endText->SetText(text);
  WriteDisplay("");
  if (canvas) LockCanvasManager::ShowLabel(canvas->endText, true);

  // The end text toggles every fourth step for about a second. The first portion counts the
  // step it runs in; each later one the steps since.
  int frames = 0;
  // At 60 steps a second this makes about 60 steps, with a toggle on steps 4, 8, 12 and so on.
  float remaining = 1.0f;
  uint64_t seen = engine::GetTime().fixed_step_count;
  int steps = 1;
  do {
    for (int i = 0; i < steps && remaining > 0; ++i) {
      if (++frames > 3) {
        frames = 0;
        if ((canvas = canvasManager.get()))
          LockCanvasManager::ShowLabel(canvas->endText, !LockCanvasManager::LabelShown(canvas->endText));
      }
      remaining -= StepTime();
    }
    co_await engine::NextFrame{};
    // A frame shorter than a step can give 0 here; the loop above then changes nothing and the
    // task simply waits for another frame.
    steps = StepsSince(seen);
  } while (remaining > 0);

  if ((canvas = canvasManager.get())) LockCanvasManager::ShowLabel(canvas->endText, false);
  Lock* lock = gameLock.get();
  if (lock)
    if (Pin* pin = lock->gamePin.get()) pin->ResetPin();
  if (lock) lock->scene_object()->SetActive(false);
  if (canvas) {
    LockCanvasManager::ShowLabel(canvas->timeText, false);
    canvas->SetButtonsActive(true);
  }
  HandBack();
  co_await engine::NextFrame{};
}

void LockManager::BreakPin() { StartTask(BreakPinTask()); }

// Input is off from the break until the new pick is in place, so the flying pick cannot be swung.
engine::Task LockManager::BreakPinTask() {
  if (PlayerInput* input = playerInput.get()) input->isInputEnabled = false;
  Lock* lock = gameLock.get();
  if (lock)
    if (Pin* pin = lock->gamePin.get()) pin->LaunchPin();
  numberOfPins = SaturatingAdd(numberOfPins, -1);
  LockPicks::PickBroken();
  WriteDisplay(DifficultyToString(gameDifficulty));
  // The count was lowered above, so breaking the last pick takes it from 1 to 0 and ends the game.
  // EndTask resets the pick in that case, and input stays off.
  if (numberOfPins <= 0) {
    EndGame(false, true);
    co_await engine::NextFrame{};
    co_return;
  }

  // A new pick is readied over about three seconds: 3, 2, 1.
  float count = 4;
  LockCanvasManager* canvas = canvasManager.get();
  if (canvas && canvas->countdownText) canvas->countdownText->SetText("4");
  if (canvas) LockCanvasManager::ShowLabel(canvas->countdownText, true);
  uint64_t seen = engine::GetTime().fixed_step_count;
  int steps = 1;  // the step this runs in
  while (count > 1) {
    // Going from 4 to 1 takes about 180 steps of 1/60 second, several at once after a slow frame.
    // The label shows the whole part, so 3.98 after the first step reads 3.
    for (int i = 0; i < steps && count > 1; ++i) count -= StepTime();
    if ((canvas = canvasManager.get()) && canvas->countdownText)
      canvas->countdownText->SetText(std::to_string(static_cast<int>(std::floor(std::max(count, 0.0f)))));
    co_await engine::NextFrame{};
    steps = StepsSince(seen);
  }
  if ((lock = gameLock.get()))
    if (Pin* pin = lock->gamePin.get()) pin->ResetPin();
  if ((canvas = canvasManager.get())) LockCanvasManager::ShowLabel(canvas->countdownText, false);
  if (PlayerInput* input = playerInput.get()) {
    input->isInputEnabled = true;
    input->isForcing = false;
  }
  co_await engine::NextFrame{};
}

void LockManager::MovePin(bool isClockwise) {
  if (Lock* lock = gameLock.get())
    if (Pin* pin = lock->gamePin.get()) pin->RotatePin(isClockwise);
}

void LockManager::MoveLock() {
  if (Lock* lock = gameLock.get()) lock->RotateLock();
}

void LockManager::ReleasePressure() {
  if (Lock* lock = gameLock.get()) lock->ReleasePressure();
}

void LockManager::UpdateCanvasGameText(int skill, int pins, std::string level) {
  LockCanvasManager* canvas = canvasManager.get();
  if (!canvas) return;
  canvas->SetSkillText(skill);
  canvas->SetPinsText(pins);
  canvas->SetLockLevelText(std::move(level));
}

void LockManager::WriteDisplay(std::string level) {
  UpdateCanvasGameText(Skill(), numberOfPins, std::move(level));
}

std::string LockManager::DifficultyToString(Difficulty d) {
  switch (d) {
    case Difficulty::easy:
      return "EASY";
    case Difficulty::medium:
      return "MEDIUM";
    case Difficulty::hard:
      return "HARD";
  }
  return "WTF M8";
}

// Draws from the shared generator, so a seed set with SetRandomSeed also repeats the end texts. An
// empty list takes no draw, only warns, and the game still ends normally.
std::string LockManager::PickText(const std::vector<std::string>& list, const char* which) {
  if (list.empty()) {
    engine::LogWarning(std::string("LockManager: ") + which + " is empty; the end text stays empty");
    return "";
  }
  return list[static_cast<size_t>(SharedRandom::Range(0, static_cast<int>(list.size())))];
}

void LockManager::HandBack() {
  if (MissionEvents* mission = GameManager_Utility::Instance().mission()) {
    mission->HandBackLock();
    return;
  }
  // A scene whose controller has not started yet: the one tagged as the mission controller.
  engine::SceneObject* controller = nullptr;
  if (engine::Engine* e = engine::Engine::Current()) controller = e->FindWithTag("GameController");
  if (!controller) {
    engine::LogWarning(
        "LockManager: no mission controller (tag \"GameController\") to hand the lock back to");
    return;
  }
  // The operation is found by this text, so it must match the name the controller registers.
  engine::CallOperation(*controller, "UnlockLockPinGate");
}

void LockManager::SetRandomSeed(int seed) {
  // The cast wraps negative seeds modulo 2^32: -1 becomes 4294967295 and still repeats.
  SharedRandom::Seed(static_cast<uint32_t>(seed));
  engine::Log("LockManager: random seed " + std::to_string(seed));
}

void LockManager::OpenAt(engine::SceneObject* player) {
  if (!player) {
    engine::LogWarning("LockManager.OpenAt needs the object to open the lock game at");
    return;
  }
  // The object is moved before it is activated, because activation runs OnEnable and starts the
  // game.
  transform().SetPositionAndRotation(player->transform.position(), player->transform.rotation());
  scene_object()->SetActive(true);
  if (LockCanvasManager* canvas = canvasManager.get()) canvas->scene_object()->SetActive(true);
}
