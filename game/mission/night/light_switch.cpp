/*
 * Keeps one on/off state and pushes it to a list of lamps; Start, SetOn and, through SetOn, Toggle
 * all end in Apply.
 */
#include "game/mission/night/light_switch.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/light.h"
#include "engine/render/shape.h"

// The lamps take the state set in the scene, whatever their own settings were.
void LightSwitch::Start() { Apply(); }

void LightSwitch::Toggle() { SetOn(!on); }

void LightSwitch::SetOn(bool value) {
  on = value;
  Apply();
}

void LightSwitch::Apply() {
  if (lights.empty() && scene_object())
    engine::LogWarning("LightSwitch on " + scene_object()->name + " works no lamps");
  for (const auto& ref : lights) {
    engine::SceneObject* lamp = ref.get();
    // An empty slot is skipped so the remaining lamps still switch.
    if (!lamp) continue;
    if (auto* light = lamp->GetComponent<engine::render::Light>()) light->SetEnabled(on);
    if (auto* bulb = lamp->GetComponent<engine::render::Shape>()) bulb->emissive = on;
  }
}
