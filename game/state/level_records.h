// Designer records of the gameplay scene, filled from scene data on the mission
// controller: levels and their objectives, loss reasons, avatars, the car, panels, sounds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine::ui {
// The UI and vehicle types are only named inside Ref here, so forward declarations do and the
// header need not include theirs.
class TextLabel;
class CanvasGroup;
}  // namespace engine::ui
namespace engine::physics {
class VehicleController;
}
class GameController;

// One objective of a level, held in Level_Data's Objectives list. FinishPoint starts out null and
// Instruction empty, so users must cope with an entry that the scene data fills only in part.
struct Objectives_Info {
  bool HaveTime = false;
  engine::Ref<engine::SceneObject> FinishPoint;
  std::string Instruction;
  // Hands each member to the visitor by reference, together with its text key, so the visitor can
  // fill the member in place. The key is separate from the C++ name: when renaming a member, keep
  // the string, or existing scene data no longer matches it.
  template <class V>
  void Fields(V& v) {
    v("HaveTime", HaveTime);
    v("FinishPoint", FinishPoint);
    v("Instruction", Instruction);
  }
};

// The set-up of one level. A fresh record has its flags false, its lists empty and its references
// null, so a level needs to state only what differs. The flags and the references are independent
// values: a flag that is true does not prove that the matching reference is set, so test the
// reference too.
struct Level_Data {
  bool usingMultisteal = false;
  engine::Ref<engine::SceneObject> LevelObject;
  engine::Ref<engine::SceneObject> StealObject;
  engine::Ref<engine::SceneObject> StealObjectOther;
  bool UsingSlepingGas = false;
  bool UsingSoundAlarm = false;
  std::vector<engine::Ref<engine::SceneObject>> alarmTrigers;
  bool haveperson = false;
  std::vector<engine::Ref<engine::SceneObject>> PersonObject;
  bool usingGate = false;
  bool open = false;
  bool crowbaropen = false;
  bool lockpickopen = false;
  engine::Ref<engine::SceneObject> GateObject;
  engine::Ref<engine::SceneObject> GateObject2;
  // These elements have a Fields method of their own, so a visitor that meets this list must be
  // able to go down into each element.
  std::vector<Objectives_Info> Objectives;
  bool HaveAdditional = false;
  int AdditionalObjectives = 0;
  bool isTimeBased = false;
  int Minutes = 0;
  int Seconds = 0;

  // Neither field is limited to a range: 2 minutes 30 seconds gives 150, and so does 1 minute 90
  // seconds. isTimeBased is not looked at, so a result of 0 alone does not tell whether the level
  // is timed.
  int DurationSeconds() const { return Minutes * 60 + Seconds; }

  // A visitor learns of members only through this list, so a new member also needs a line here;
  // without one it keeps its default whatever the scene data says.
  template <class V>
  void Fields(V& v) {
    v("usingMultisteal", usingMultisteal);
    v("LevelObject", LevelObject);
    v("StealObject", StealObject);
    v("StealObjectOther", StealObjectOther);
    v("UsingSlepingGas", UsingSlepingGas);
    v("UsingSoundAlarm", UsingSoundAlarm);
    v("alarmTrigers", alarmTrigers);
    v("haveperson", haveperson);
    v("PersonObject", PersonObject);
    v("usingGate", usingGate);
    v("open", open);
    v("crowbaropen", crowbaropen);
    v("lockpickopen", lockpickopen);
    v("GateObject", GateObject);
    v("GateObject2", GateObject2);
    v("Objectives", Objectives);
    v("HaveAdditional", HaveAdditional);
    v("AdditionalObjectives", AdditionalObjectives);
    v("isTimeBased", isTimeBased);
    v("Minutes", Minutes);
    v("Seconds", Seconds);
  }
};

// Holds text only and no scene references, so an entry stays usable after the scene's objects are
// destroyed.
struct GameOver {
  std::string Icon;  // picture name; shown by scene data only
  std::string Reason;
  template <class V>
  void Fields(V& v) {
    v("Icon", Icon);
    v("Reason", Reason);
  }
};

// An avatar with two possible forms of on-screen controls, a canvas group or a plain scene object,
// each with its own flag. Nothing here makes the two exclusive, so code that shows or hides
// controls has to handle each flag on its own.
struct Player_Attributes {
  engine::Ref<engine::SceneObject> PlayerObject;
  bool isCanvasGroup = false;
  engine::Ref<engine::ui::CanvasGroup> _PlayerControlsGroup;
  bool isGameObject = false;
  engine::Ref<engine::SceneObject> _PlayerControlsObject;
  template <class V>
  void Fields(V& v) {
    v("PlayerObject", PlayerObject);
    v("isCanvasGroup", isCanvasGroup);
    v("_PlayerControlsGroup", _PlayerControlsGroup);
    v("isGameObject", isGameObject);
    v("_PlayerControlsObject", _PlayerControlsObject);
  }
};

// CarController refers to a component, while the other two refer to scene objects; each can be
// null separately and needs its own test.
struct PlayerCar {
  engine::Ref<engine::physics::VehicleController> CarController;
  engine::Ref<engine::SceneObject> PlayerPos;
  engine::Ref<engine::SceneObject> BackTrigger;
  template <class V>
  void Fields(V& v) {
    v("CarController", CarController);
    v("PlayerPos", PlayerPos);
    v("BackTrigger", BackTrigger);
  }
};

// Panels are held as scene objects, to be switched on and off, and texts as their label component,
// to be written to. To show or hide a text, go through the label's scene_object(), as the message
// helpers do.
struct Game_Dialogues {
  engine::Ref<engine::ui::TextLabel> FailLowCash;
  engine::Ref<engine::SceneObject> infoBtn;
  engine::Ref<engine::SceneObject> welcomePanel;
  engine::Ref<engine::SceneObject> HudPanel;
  engine::Ref<engine::SceneObject> LevelComplete;
  engine::Ref<engine::SceneObject> LootNotComplete;
  engine::Ref<engine::SceneObject> LevelFailed;
  engine::Ref<engine::ui::TextLabel> GameOverText;
  engine::Ref<engine::SceneObject> PauseMenu;
  engine::Ref<engine::SceneObject> LoadingScreen;
  engine::Ref<engine::SceneObject> Timer;
  engine::Ref<engine::ui::TextLabel> Timer_txt;
  engine::Ref<engine::ui::TextLabel> InstructionText;
  template <class V>
  void Fields(V& v) {
    v("FailLowCash", FailLowCash);
    v("infoBtn", infoBtn);
    v("welcomePanel", welcomePanel);
    v("HudPanel", HudPanel);
    v("LevelComplete", LevelComplete);
    v("LootNotComplete", LootNotComplete);
    v("LevelFailed", LevelFailed);
    v("GameOverText", GameOverText);
    v("PauseMenu", PauseMenu);
    v("LoadingScreen", LoadingScreen);
    v("Timer", Timer);
    v("Timer_txt", Timer_txt);
    v("InstructionText", InstructionText);
  }
};

// Two kinds of sound source are mixed here: loops, countdown and alarm are objects placed in the
// scene, whereas the two level-end sounds are names, empty by default, that have to be looked up
// when played.
struct SFX_Objects {
  std::vector<engine::Ref<engine::SceneObject>> BGMusicLoops;
  std::string LevelCompleteSFX;  // clip name
  std::string LevelFailedSFX;
  engine::Ref<engine::SceneObject> CountDown;
  engine::Ref<engine::SceneObject> HouseAlarm;
  template <class V>
  void Fields(V& v) {
    v("BGMusicLoops", BGMusicLoops);
    v("LevelCompleteSFX", LevelCompleteSFX);
    v("LevelFailedSFX", LevelFailedSFX);
    v("CountDown", CountDown);
    v("HouseAlarm", HouseAlarm);
  }
};
