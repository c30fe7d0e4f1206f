// Shuffles lists in place, drawing from the game's shared generator. Reached through
// ListUtility::Instance() like the other toolkit singletons.
#pragma once

#include <utility>
#include <vector>

#include "ui_toolkit/mono_singleton.h"
#include "ui_toolkit/shared_random.h"

class ListUtility : public MonoSingleton<ListUtility> {
  SW_COMPONENT(ListUtility)

  // Swaps each element i, in order, with one drawn from i..end; returns the same list.
  template <class T>
  std::vector<T>& ShuffleList(std::vector<T>& _list) {
    const int count = static_cast<int>(_list.size());
    for (int i = 0; i < count; ++i) {
      const int j = SharedRandom::Range(i, count);
      if (j != i) std::swap(_list[i], _list[j]);
    }
    return _list;
  }

  template <class V>
  void Fields(V&) {}
};

// Registers ListUtility for scene files (a designer may place one).
void RegisterSingletonTypes();
