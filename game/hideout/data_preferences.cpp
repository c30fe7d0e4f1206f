/*
 * Copies seven integers between member fields and the preference store. Load and Save have to
 * agree on key names, and the component registered first is the one Instance() hands out.
 */
#include "game/hideout/data_preferences.h"

#include "engine/core/engine.h"
#include "engine/platform/preference_store.h"

namespace {

engine::Ref<Data_Preferences>& Registered() {
  static engine::Ref<Data_Preferences> instance;
  return instance;
}

}  // namespace

Data_Preferences* Data_Preferences::Instance() {
  engine::Ref<Data_Preferences>& instance = Registered();
  if (instance) return instance.get();
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  instance = e->FindComponent<Data_Preferences>();
  if (!instance) {
    engine::SceneObject* object = e->active_scene().CreateRoot(std::string(kTypeName));
    object->DontDestroyOnLoad();
    instance = object->AddComponent<Data_Preferences>();
  }
  return instance.get();
}

void Data_Preferences::OnCreate() {
  // A component placed in a scene registers itself here, so Instance() need not search for it. A
  // later one does not take over the slot but still loads its own copy of the values.
  if (!Registered()) Registered() = this;
  Load();
}

void Data_Preferences::Load() {
  const engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
  _level = prefs.GetInt("level", 1);
  _levelUnlock = prefs.GetInt("levelUnlock", 1);
  _score = prefs.GetInt("score", 0);
  _rateUs = prefs.GetInt("rateUs", 1);
  _control = prefs.GetInt("control", 1);
  _Sword1Unlock = prefs.GetInt("sword1Unlock", 0);
  _Sword2Unlock = prefs.GetInt("sword2Unlock", 0);
}

void Data_Preferences::Save() {
  engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
  prefs.SetInt("level", _level);
  prefs.SetInt("levelUnlock", _levelUnlock);
  prefs.SetInt("score", _score);
  prefs.SetInt("rateUs", _rateUs);
  prefs.SetInt("control", _control);
  prefs.SetInt("sword1Unlock", _Sword1Unlock);
  prefs.SetInt("sword2Unlock", _Sword2Unlock);
  prefs.Save();
}

void Data_Preferences::Reset() {
  engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
  prefs.DeleteAll();
  prefs.Save();
  // The store is empty now, so this read returns the stored fields to their defaults, such as
  // level 1 and score 0; _SwordSelected keeps its value.
  Load();
}
