// The player's lock-pick experience, kept in memory on the minigame's manager object.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "game/lockpick/difficulty.h"

class PlayerData : public engine::Behaviour {
  SW_COMPONENT(PlayerData)

  SkillLevel skillLevel = SkillLevel::Amateur;
  // Grading reads the first two entries: below 50 is Amateur, 50 to 74 Proffessional, 75 and up
  // Master.
  std::vector<int> experienceRanges{50, 75, 100};
  int totalExperience = 0;

  // Recomputes skillLevel from the total, so the field can lag behind an experience change until
  // this is called.
  SkillLevel GetPlayerSkillLevel();
  void IncreaseExperience(int exp);
  int GetExperience() const { return totalExperience; }
  void ResetExperience() { totalExperience = 0; }

  template <class V>
  void Fields(V& v) {
    v("skillLevel", skillLevel);
    v("experienceRanges", experienceRanges);
    v("totalExperience", totalExperience);
  }
};
