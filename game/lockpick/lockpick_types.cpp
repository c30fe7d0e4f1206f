/*
 * Enters the minigame's component types in the engine's scene-file registry and pairs chosen
 * methods with the text names they are called by. The names are plain strings, so renaming a
 * method here does not rename its operation, and changing a string breaks whatever calls it by
 * that text.
 */
#include "game/lockpick/lockpick_types.h"

#include "engine/scene_file/field_reader.h"
#include "game/lockpick/audio_manager.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_canvas_manager.h"
#include "game/lockpick/lock_feel.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "game/lockpick/player_data.h"
#include "game/lockpick/player_input.h"
#include "game/lockpick/virtual_key_button.h"

void RegisterLockpickTypes() {
  using engine::scene_file::RegisterComponent;
  // StartGame is offered with an int argument that LockManager casts to Difficulty. EndGame has no
  // operation name, so it is reached from C++ code.
  RegisterComponent<LockManager>()
      .Op("StartGame", &LockManager::StartGame)
      .Op("MovePin", &LockManager::MovePin)
      .Op("MoveLock", &LockManager::MoveLock)
      .Op("ReleasePressure", &LockManager::ReleasePressure)
      .Op("BreakPin", &LockManager::BreakPin)
      .Op("SetRandomSeed", &LockManager::SetRandomSeed)
      .Op("OpenAt", &LockManager::OpenAt);
  RegisterComponent<LockCanvasManager>()
      .Op("SetTimeText", &LockCanvasManager::SetTimeText)
      .Op("SetButtonsActive", &LockCanvasManager::SetButtonsActive)
      .Op("SetSkillText", &LockCanvasManager::SetSkillText)
      .Op("SetPinsText", &LockCanvasManager::SetPinsText)
      .Op("SetLockLevelText", &LockCanvasManager::SetLockLevelText)
      .Op("OnHowToPlayClick", &LockCanvasManager::OnHowToPlayClick)
      .Op("OnVolumeClick", &LockCanvasManager::OnVolumeClick);
  RegisterComponent<AudioManager>().Op("ToggleAudioMute", &AudioManager::ToggleAudioMute);
  // These act on the lock directly; MoveLock and LockManager's ReleasePressure forward to the same
  // two methods.
  RegisterComponent<Lock>().Op("RotateLock", &Lock::RotateLock).Op("ReleasePressure", &Lock::ReleasePressure);
  // Registered without operations: this type offers no calls by name here.
  RegisterComponent<LockFeel>();
  RegisterComponent<Pin>()
      .Op("SetPinAngle", &Pin::SetPinAngle)
      .Op("RotatePin", &Pin::RotatePin)
      .Op("LaunchPin", &Pin::LaunchPin)
      .Op("ResetPin", &Pin::ResetPin);
  RegisterComponent<PlayerData>()
      .Op("IncreaseExperience", &PlayerData::IncreaseExperience)
      .Op("ResetExperience", &PlayerData::ResetExperience);
  RegisterComponent<PlayerInput>();
  RegisterComponent<VirtualKeyButton>();
}
