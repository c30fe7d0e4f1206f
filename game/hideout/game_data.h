// GameData: the legacy coin counter and mission number kept in "save.data" by DataHolder and
// RobberInventory. The game's real balance is SaveData::Coins; nothing here changes it.
#pragma once

struct GameData {
  int Coins = 0;
  int CurrentMission = 0;

  template <class V>
  void Fields(V& v) {
    v("Coins", Coins);
    v("CurrentMission", CurrentMission);
  }
};
