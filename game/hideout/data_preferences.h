// Data_Preferences: legacy settings kept in the preference store under "level",
// "levelUnlock", "score", "rateUs", "control", "sword1Unlock" and "sword2Unlock". One
// instance, created on first use, which loads them; setting a property saves them all.
// Reset() clears the whole preference store, the keys of every other screen included.
#pragma once

#include "engine/core/behaviour.h"

class Data_Preferences : public engine::Behaviour {
  SW_COMPONENT(Data_Preferences)

  // The one instance: one found in the loaded scenes, else a new persistent object
  // "Data_Preferences". Null only when no engine runs.
  static Data_Preferences* Instance();

  void OnCreate() override;

  // Reads every key (defaults for missing ones) / writes every key and saves the store /
  // clears the store, saves it and reads again.
  void Load();
  void Save();
  void Reset();

  int Level() const { return _level; }
  int LevelUnlock() const { return _levelUnlock; }
  int Score() const { return _score; }
  int RateUs() const { return _rateUs; }
  int Control() const { return _control; }
  int Sword1Unlock() const { return _Sword1Unlock; }
  int Sword2Unlock() const { return _Sword2Unlock; }
  int SwordSelected() const { return _SwordSelected; }
  void SetLevel(int v) { Set(_level, v); }
  void SetLevelUnlock(int v) { Set(_levelUnlock, v); }
  void SetScore(int v) { Set(_score, v); }
  void SetRateUs(int v) { Set(_rateUs, v); }
  void SetControl(int v) { Set(_control, v); }
  void SetSword1Unlock(int v) { Set(_Sword1Unlock, v); }
  void SetSword2Unlock(int v) { Set(_Sword2Unlock, v); }

  template <class V>
  void Fields(V&) {}

 private:
  void Set(int& field, int value) {
    field = value;
    Save();
  }

  int _level = 1;
  int _levelUnlock = 1;
  int _score = 0;
  int _rateUs = 1;
  int _SwordSelected = 1;  // not stored
  int _Sword1Unlock = 0;
  int _Sword2Unlock = 0;
  int _control = 1;
};
