// The daily-reward calendar's saved sub-record: which day cards were claimed and when the
// last claim happened. It travels inside the save record (SaveData::dailyRewardsData).
#pragma once

#include <string>
#include <vector>

// One day card's saved state.
struct DailyRewardSaveableAttributes {
  std::string name;  // the card's day label
  bool isClaimed = false;

  bool operator==(const DailyRewardSaveableAttributes&) const = default;
};

struct DailyRewardsSaveableData {
  std::vector<DailyRewardSaveableAttributes> rewards;  // one entry per card, in card order
  std::string lastRewardClaimTime;                     // local date and time of the last claim, as text

  bool operator==(const DailyRewardsSaveableData&) const = default;
};
