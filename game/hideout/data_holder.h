// DataHolder: the legacy holder kept for the whole run. The first one created becomes
// Instance, survives scene loads (on a root object) and loads its file and inventory; any
// later one destroys its own object.
#pragma once

#include "game/hideout/legacy_holder.h"

class DataHolder : public LegacyHolder {
  SW_COMPONENT(DataHolder)

  static engine::Ref<DataHolder> Instance;

  void OnCreate() override;

  template <class V>
  void Fields(V& v) {
    HolderFields(v);
  }
};
