// RobberInventory: the legacy holder of one scene. The first one created becomes Instance;
// each loads its file and inventory on its first frame.
#pragma once

#include "game/hideout/legacy_holder.h"

class RobberInventory : public LegacyHolder {
  SW_COMPONENT(RobberInventory)

  static engine::Ref<RobberInventory> Instance;

  void OnCreate() override;
  void Start() override;

  template <class V>
  void Fields(V& v) {
    HolderFields(v);
  }
};
