// The lock-pick minigame in a tiny scene: a manager with its lock and pick, the canvas, and
// a stand-in mission controller (tag "GameController") whose UnlockLockPinGate counts its
// calls and closes the minigame as the real controller does.
#pragma once

#include <string>

#include "engine/core/registry.h"
#include "engine/input/input_module.h"
#include "engine/scene_file/field_reader.h"
#include "engine/ui/graphic.h"
#include "game/lockpick/lock.h"
#include "game/lockpick/lock_canvas_manager.h"
#include "game/lockpick/lock_manager.h"
#include "game/lockpick/pin.h"
#include "game/lockpick/player_data.h"
#include "game/lockpick/player_input.h"
#include "tests/support/game_fixture.h"
#include "ui_toolkit/shared_random.h"

class LockTestController : public engine::Behaviour {
  SW_COMPONENT(LockTestController)
  int calls = 0;
  void UnlockLockPinGate() {
    ++calls;
    auto* e = engine::Engine::Current();
    e->Find("/Manager")->SetActive(false);
    e->Find("/Canvas")->SetActive(false);
  }
  template <class V>
  void Fields(V&) {}
};

class LockFixture : public GameFixture {
 protected:
  LockFixture() {
    static const bool registered = [] {
      engine::scene_file::RegisterComponent<LockTestController>().Op("UnlockLockPinGate",
                                                                     &LockTestController::UnlockLockPinGate);
      return true;
    }();
    (void)registered;
    SharedRandom::Seed(1);
  }
  void SetUp() override { Load("LockTiny"); }

  // Opens the minigame as the mission controller does: manager, then canvas.
  void Open() {
    Obj("/Manager")->SetActive(true);
    Obj("/Canvas")->SetActive(true);
  }
  LockManager& manager() { return *Obj("/Manager")->GetComponent<LockManager>(); }
  Lock& lock() { return *Obj("/Manager/Lock")->GetComponent<Lock>(); }
  Pin& pin() { return *Obj("/Manager/Lock/Pin")->GetComponent<Pin>(); }
  PlayerData& data() { return *Obj("/Manager")->GetComponent<PlayerData>(); }
  PlayerInput& input() { return *Obj("/Manager")->GetComponent<PlayerInput>(); }
  LockTestController& controller() { return *Obj("/Controller")->GetComponent<LockTestController>(); }
  std::string Text(const std::string& path) { return Obj(path)->GetComponent<engine::ui::TextLabel>()->text; }
  void Key(const char* key, bool down) { engine::input::GetInput().InjectKey(key, down); }
};
