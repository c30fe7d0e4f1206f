// A placeholder behaviour scenes may carry: no fields, no operations, does nothing.
#pragma once

#include "engine/core/behaviour.h"

class FindAdsPluginFolder : public engine::Behaviour {
  SW_COMPONENT(FindAdsPluginFolder)
  template <class V>
  void Fields(V&) {}
};
