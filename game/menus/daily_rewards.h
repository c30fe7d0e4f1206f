// The daily-reward calendar: a row of day cards (scene data) of which the next unclaimed one
// may be claimed once a full day has passed since the last claim. Which cards are claimed and
// when the last claim happened live in the save record's daily sub-record; while nothing is
// due a label counts down to the next reward in real time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event_slot.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/scene_file/reflect.h"
#include "game/menus/us_date_time.h"

namespace engine::ui {
class TextLabel;
class Button;
}  // namespace engine::ui

enum class RewardType : int32_t { COINS = 0, PLAYER = 1, REMOVE_ADS = 2, UNLOCK_EVERYTHING = 3 };

template <>
struct engine::scene_file::EnumNames<RewardType> {
  static constexpr std::pair<RewardType, const char*> kNames[] = {
      {RewardType::COINS, "COINS"},
      {RewardType::PLAYER, "PLAYER"},
      {RewardType::REMOVE_ADS, "REMOVE_ADS"},
      {RewardType::UNLOCK_EVERYTHING, "UNLOCK_EVERYTHING"}};
};

// One day card.
struct RewardItem {
  std::string day;  // the card's label, also its saved name
  std::string rewardName;
  std::string rewardImage;  // picture name
  RewardType rewardType = RewardType::COINS;
  float rewardAmount = 0;  // coins for COINS
  int playerIndexToUnlock = 0;
  bool claimed = false;
  engine::Ref<engine::SceneObject> rewardUiObject;  // tinted image; "Text Day", "Image Reward", "Text Reward"

  template <class V>
  void Fields(V& v) {
    v("day", day);
    v("rewardName", rewardName);
    v("rewardImage", rewardImage);
    v("rewardType", rewardType);
    v("rewardAmount", rewardAmount);
    v("playerIndexToUnlock", playerIndexToUnlock);
    v("claimed", claimed);
    v("rewardUiObject", rewardUiObject);
  }
};

class DailyRewards : public engine::Behaviour {
  SW_COMPONENT(DailyRewards)

  static constexpr float kDayMinutes = 1440.0f;

  bool isDebug = false;
  bool initOnEnable = true;
  std::vector<RewardItem> rewards;
  engine::Color claimedColor{0.45f, 0.45f, 0.45f, 1};
  engine::Color unclaimedAvailableColor{1, 0.85f, 0.3f, 1};
  engine::Ref<engine::SceneObject> debugPanel;
  engine::Ref<engine::SceneObject> dailyRewardsPanel;
  engine::Ref<engine::SceneObject> rewardCollectPanel;  // "Image Reward" and "Text Info" below it
  engine::Ref<engine::ui::TextLabel> timeDueText;
  engine::Ref<engine::ui::Button> claimBtn;
  engine::EventSlot OnRewardClaim;
  int currentRewardDay = 0;
  bool isRewardAvailable = false;
  engine::LocalTime debugNowTime = std::chrono::system_clock::now();

  void OnCreate() override;
  void OnEnable() override;

  void InitDailyRewards();
  void ShowDailyRewardsPanel(bool forceShow);
  void CheckForAvailebleReward();
  void UpdateUi();
  void ClaimReward();
  void AdvanceOneDay();

  // "500 Coins": the amount as the shortest plain number that reads back the same.
  static std::string PlainNumber(float value);

  template <class V>
  void Fields(V& v) {
    v("isDebug", isDebug);
    v("initOnEnable", initOnEnable);
    v("rewards", rewards);
    v("claimedColor", claimedColor);
    v("unclaimedAvailableColor", unclaimedAvailableColor);
    v("debugPanel", debugPanel);
    v("dailyRewardsPanel", dailyRewardsPanel);
    v("rewardCollectPanel", rewardCollectPanel);
    v("timeDueText", timeDueText);
    v("claimBtn", claimBtn);
    v("OnRewardClaim", OnRewardClaim);
    v("currentRewardDay", currentRewardDay);
  }

 private:
  // The last claim; an unreadable text counts as the earliest date (a reward is due).
  UsDateTime::Seconds LastClaim();
  void StoreCards();
};
