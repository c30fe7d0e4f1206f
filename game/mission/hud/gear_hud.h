// The HUD's gear line: what the player carries and how many of each counted piece, from the
// save's gear list ("Gear: Flashlight, Crowbar, Lock picks x3"). It follows purchases and
// gear used up in a mission on the frame they happen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

class SaveData;

class GearHud : public engine::Behaviour {
  SW_COMPONENT(GearHud)

  void OnEnable() override;
  void Update() override;

  // The line for `save`'s gear list.
  static std::string Line(const SaveData& save);

  template <class V>
  void Fields(V&) {}

 private:
  void Refresh(bool force);
  std::vector<int> shown_;  // units per saved entry when the label was last written
};
