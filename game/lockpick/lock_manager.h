// The lock-pick game controller, on the minigame's manager object next to PlayerData and
// PlayerInput. Activating the object starts a lock game; when it has ended (won, or lost for
// want of picks) the mission controller's UnlockLockPinGate takes control back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "game/lockpick/difficulty.h"

class PlayerData;
class PlayerInput;
class Lock;
class LockCanvasManager;

class LockManager : public engine::Behaviour {
  SW_COMPONENT(LockManager)

  Difficulty gameDifficulty = Difficulty::easy;
  engine::Ref<PlayerData> playerData;
  engine::Ref<PlayerInput> playerInput;
  bool isRunning = false;
  float gameTimeLimit = 0;
  float currentTime = 0;
  engine::Ref<Lock> gameLock;
  engine::Ref<LockCanvasManager> canvasManager;
  int numberOfPins = 3;
  int skillIncrease = 10;
  float bonusPinTime = 10;
  std::vector<std::string> winnerTextList;
  std::vector<std::string> timeupTextList;
  std::vector<std::string> gameoverTextList;

  void OnEnable() override;

  void StartGame(int difficulty);
  void SetGameDifficulty(Difficulty d) { gameDifficulty = d; }
  void MovePin(bool isClockwise);
  void MoveLock();
  void ReleasePressure();
  void EndGame(bool isSuccesful, bool isOutOfPins);
  void BreakPin();
  void UpdateCanvasGameText(int skill, int pins, std::string level);
  static std::string DifficultyToString(Difficulty d);

  // Restarts the game's shared random generator (sweet spots, end texts), for replays.
  void SetRandomSeed(int seed);
  // Opens the minigame the way the mission controller does: this object takes the position
  // and rotation of `player`, then it and the canvas become active.
  void OpenAt(engine::SceneObject* player);

  template <class V>
  void Fields(V& v) {
    v("gameDifficulty", gameDifficulty);
    v("gameTimeLimit", gameTimeLimit);
    v("gameLock", gameLock);
    v("canvasManager", canvasManager);
    v("numberOfPins", numberOfPins);
    v("skillIncrease", skillIncrease);
    v("bonusPinTime", bonusPinTime);
    v("winnerTextList", winnerTextList);
    v("timeupTextList", timeupTextList);
    v("gameoverTextList", gameoverTextList);
  }

 private:
  engine::Task SetupTask();
  engine::Task RunTask();
  engine::Task EndTask(bool isSuccesful, bool isOutOfPins);
  engine::Task BreakPinTask();
  void WriteDisplay(std::string level);
  std::string PickText(const std::vector<std::string>& list, const char* which);
  void HandBack();
  int Skill() const;
};
