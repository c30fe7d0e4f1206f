/*
 * Adds up lock-pick experience and grades it against two thresholds when asked.
 */
#include "game/lockpick/player_data.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"

SkillLevel PlayerData::GetPlayerSkillLevel() {
  if (experienceRanges.size() < 2) {
    engine::LogWarning(
        "PlayerData: experienceRanges needs 2 entries to grade the skill; the player counts as Amateur");
    skillLevel = SkillLevel::Amateur;
  } else if (totalExperience < experienceRanges[0]) {
    skillLevel = SkillLevel::Amateur;
  } else if (totalExperience < experienceRanges[1]) {
    skillLevel = SkillLevel::Proffessional;
  } else {
    skillLevel = SkillLevel::Master;
  }
  return skillLevel;
}

void PlayerData::IncreaseExperience(int exp) {
  // Added in 64 bits so the sum cannot overflow before the clamp: 90 plus 25 makes 115, which is
  // stored as 100.
  const int64_t sum = int64_t{totalExperience} + exp;
  totalExperience = static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, 100));
}
