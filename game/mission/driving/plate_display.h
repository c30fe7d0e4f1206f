// Writes the saved plate text on the car's plates (front and back) whenever it changes.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::render {
class BlockText;
}

class PlateDisplay : public engine::Behaviour {
  SW_COMPONENT(PlateDisplay)

  std::vector<engine::Ref<engine::render::BlockText>> plates;

  void Update() override;

  template <class V>
  void Fields(V& v) {
    v("plates", plates);
  }
};
