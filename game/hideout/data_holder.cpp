/*
 * Claims the Instance slot before touching storage, so a duplicate leaves without loading; a
 * holder under a parent still loads, though it is not made persistent.
 */
#include "game/hideout/data_holder.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

engine::Ref<DataHolder> DataHolder::Instance;

void DataHolder::OnCreate() {
  if (Instance && Instance.get() != this) {
    engine::Destroy(scene_object());
    return;
  }
  Instance = this;
  if (!scene_object()->parent())
    scene_object()->DontDestroyOnLoad();
  else
    engine::LogWarning("DataHolder on " + scene_object()->Path() +
                       " is not on a root object, so it goes with its scene when another one loads");
  LoadGame();
  LoadInventory();
}
