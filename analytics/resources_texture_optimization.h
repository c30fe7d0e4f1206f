// A placeholder behaviour scenes may carry: no fields, no operations, does nothing.
#pragma once

#include "engine/core/behaviour.h"

class ResourcesTextureOptimization : public engine::Behaviour {
  SW_COMPONENT(ResourcesTextureOptimization)
  template <class V>
  void Fields(V&) {}
};
