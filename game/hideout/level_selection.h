// The mission board of the hideout computer: missions are bought in order for coins and
// chosen; choosing records the mission in the session and the computer starts it when it
// is closed. LevelSelection drives the board, each entry carries a TaskScript.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
class Button;
}  // namespace engine::ui
namespace engine::audio {
class AudioSource;
}

// One mission entry on the board.
class TaskScript : public engine::Behaviour {
  SW_COMPONENT(TaskScript)

  bool requireGear = false;
  int gearIndex = 0;  // gear catalogue position of the gear the mission needs
  int index = 0;      // the mission's bought flag in SaveData::Tasks_Unlock
  engine::Ref<engine::SceneObject> Completed;
  engine::Ref<engine::ui::Button> Buy_Btn;  // its second child carries the price label
  engine::Ref<engine::ui::Button> Play_Btn;
  int price = 0;
  engine::Ref<engine::SceneObject> LockImg;
  engine::Ref<engine::SceneObject> LockInfo;
  engine::Ref<engine::SceneObject> Info;
  bool unlock = false;  // the bought flag when the entry was last refreshed
  // Further gear the mission needs beyond gearIndex (catalogue positions), e.g. lock picks for
  // a locked gate in a mission that names sleeping gas.
  std::vector<int> moreGear;

  // Every piece of gear the mission needs: gearIndex when requireGear, then moreGear.
  std::vector<int> NeededGear() const;
  // "No gear needed", or "Needs: Crowbar (owned)", "Needs: Sleeping gas (buy), Lock picks
  // (owned)": what the entry shows, bought or not, in its Info and LockInfo labels.
  std::string NeedsText() const;

  // Shows the entry as bought (play) or locked from its flag; hides the completed badge.
  void CheckLockUnlock();
  // Shows the entry as completed.
  void SetComplete();

  template <class V>
  void Fields(V& v) {
    v("requireGear", requireGear);
    v("gearIndex", gearIndex);
    v("index", index);
    v("Completed", Completed);
    v("Buy_Btn", Buy_Btn);
    v("Play_Btn", Play_Btn);
    v("price", price);
    v("LockImg", LockImg);
    v("LockInfo", LockInfo);
    v("Info", Info);
    v("moreGear", moreGear);
  }
};

// A reduced entry: on start it shows its price, and play or lock from its mission's flag.
class GearScript : public engine::Behaviour {
  SW_COMPONENT(GearScript)

  int index = 0;
  bool Unlock = false;
  engine::Ref<engine::ui::Button> Buy_Btn;
  engine::Ref<engine::ui::Button> Play_Btn;
  int price = 0;
  engine::Ref<engine::SceneObject> LockImg;

  void Start() override;

  template <class V>
  void Fields(V& v) {
    v("index", index);
    v("Buy_Btn", Buy_Btn);
    v("Play_Btn", Play_Btn);
    v("price", price);
    v("LockImg", LockImg);
  }
};

class LevelSelection : public engine::Behaviour {
  SW_COMPONENT(LevelSelection)

  int PlayableLevels = 6;
  engine::Ref<engine::ui::TextLabel> LowCash;
  engine::Ref<engine::SceneObject> LevelsPanel;  // its children are the entries, in mission order
  engine::Ref<engine::audio::AudioSource> ButtonClick;
  std::vector<engine::Ref<engine::SceneObject>> LevelButtons;

  // Every showing rebuilds the entries, binds their buttons once and refreshes them.
  void OnEnable() override;
  void Refresh();
  // Chooses mission `level` (from 1): the computer starts it when it is closed.
  void PlayLevel(int level);
  // Buys mission `level` (from 1) for its price, or shows "Low Cash".
  void BuyLevel(int level);
  void BackBtn();

  // The entry of mission `level` (from 1), or null.
  TaskScript* Entry(int level);

  template <class V>
  void Fields(V& v) {
    v("PlayableLevels", PlayableLevels);
    v("LowCash", LowCash);
    v("LevelsPanel", LevelsPanel);
    v("ButtonClick", ButtonClick);
  }

 private:
  void RebuildEntries();
  void PlayClick();
  // Mission `level` has an entry and a bought flag; otherwise logs one warning.
  bool ValidLevel(int level, const char* what);
};
