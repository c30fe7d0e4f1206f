// Says how far the sleeping gas reaches while a resident is near: the distance to the nearest
// awake resident of the running level that the player can see, and whether the gas reaches it
// now (aimed at within range), would reach it once aimed at, or is still too far. The gas's
// own ring on the floor (GasRange) shows the same range in the room.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}

class GasHint : public engine::Behaviour {
  SW_COMPONENT(GasHint)

  engine::Ref<engine::SceneObject> box;  // shown while a resident is near
  engine::Ref<engine::ui::TextLabel> label;
  // {d} is the distance to the resident, {r} the gas's range, both in metres.
  std::string inRangeText = "In gas range: {d} m";
  std::string aimText = "Aim at the resident to gas ({d} m)";
  std::string farText = "Too far to gas: {d} m (it reaches {r} m)";
  float showBeyond = 4.0f;  // metres past the range where the distance is still shown

  void Update() override;

  // `pattern` with {d} and {r} written as metres to one decimal.
  static std::string Format(const std::string& pattern, float distance, float range);

  template <class V>
  void Fields(V& v) {
    v("box", box);
    v("label", label);
    v("inRangeText", inRangeText);
    v("aimText", aimText);
    v("farText", farText);
    v("showBeyond", showBeyond);
  }

 private:
  std::string text_;
};
