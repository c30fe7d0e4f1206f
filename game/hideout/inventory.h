// Inventory: one entry of the legacy stolen-goods list kept by DataHolder and RobberInventory.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

struct Inventory {
  int StolenItemID = 0;
  bool Stolen = false;
  engine::Ref<engine::SceneObject> Item;  // stored by its object path
  float Price = 0;

  template <class V>
  void Fields(V& v) {
    v("StolenItemID", StolenItemID);
    v("Stolen", Stolen);
    v("Item", Item);
    v("Price", Price);
  }
};
