// A stealable item: what it is (0..20 index the saved stock of stolen goods, 21 is a cash
// bundle) and whether it may be picked now. Stealable items show their highlight outline.
#pragma once

#include "engine/core/behaviour.h"

class ItemID : public engine::Behaviour {
  SW_COMPONENT(ItemID)

  int ID = 0;
  bool CanSteal = false;

  // Outline on (the item's and its first child's, when that has one) and pickable.
  void SetToSteal();
  // Outline off and not pickable.
  void SetToNormal();

  template <class V>
  void Fields(V& v) {
    v("ID", ID);
    v("CanSteal", CanSteal);
  }

 private:
  void SetOutlines(bool on);
};
