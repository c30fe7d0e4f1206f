/*
 * Keeps a row of daily reward cards in step with the saved game and hands out one reward at a
 * time. OnCreate brings the saved claimed flags onto the cards, CheckForAvailebleReward picks the
 * current card and decides whether a day has passed, and UpdateUi shows the result as a claim
 * button or a countdown. ClaimReward grants the current card's reward, stamps the time and saves,
 * which starts the next wait. The cards hold the working state, and StoreCards copies it into the
 * save record.
 */
#include "game/menus/daily_rewards.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/menus/store_manager.h"
#include "game/state/helper.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "game/state/wallet.h"

namespace {

using std::chrono::seconds;

constexpr long long kSecondsPerDay = 24 * 60 * 60;

UsDateTime::Seconds ToSeconds(engine::LocalTime t) { return std::chrono::time_point_cast<seconds>(t); }

engine::LocalTime RealNow() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->clock().Now() : std::chrono::system_clock::now();
}

// Finds the child by name, so the text in the scene must match. A missing root, child or label is
// passed over silently; SetPicture works the same way.
void SetText(engine::SceneObject* root, const char* child, const std::string& text) {
  if (!root) return;
  if (engine::SceneObject* c = Helper::FindChild(root, child))
    if (auto* l = c->GetComponent<engine::ui::TextLabel>()) l->SetText(text);
}

void SetPicture(engine::SceneObject* root, const char* child, const std::string& picture) {
  if (!root) return;
  if (engine::SceneObject* c = Helper::FindChild(root, child))
    if (auto* i = c->GetComponent<engine::ui::Image>()) i->SetPicture(picture);
}

void Tint(const RewardItem& card, engine::Color colour) {
  if (engine::SceneObject* o = card.rewardUiObject.get())
    if (auto* i = o->GetComponent<engine::ui::Image>()) i->SetColor(colour);
}

// Saved at once, because preferences are a separate store that SaveLoad::SaveProgress is not
// called upon to write here.
void SetPreferenceFlag(const char* key) {
  auto& prefs = engine::platform::Preferences();
  prefs.SetInt(key, 1);
  prefs.Save();
}

}  // namespace

// Writes the shortest text that reads back as the same float, whatever the locale: 100 gives "100"
// and 2.5 gives "2.5". to_chars adds no terminating null, hence the string built from the range.
std::string DailyRewards::PlainNumber(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

void DailyRewards::OnCreate() {
  SaveData& save = Progress::EnsureLoaded();
  if (!save.dailyRewardsData) save.dailyRewardsData = DailyRewardsSaveableData{{}, UsDateTime::kEarliestText};
  DailyRewardsSaveableData& data = *save.dailyRewardsData;
  if (data.lastRewardClaimTime.empty()) data.lastRewardClaimTime = UsDateTime::kEarliestText;
  // Flags are copied before any rebuild, since StoreCards clears the saved list. With 5 saved
  // entries and 7 cards, the first 5 cards take their saved flags, the last 2 keep their own, and
  // 7 entries are then saved.
  const size_t common = std::min(data.rewards.size(), rewards.size());
  for (size_t i = 0; i < common; ++i) rewards[i].claimed = data.rewards[i].isClaimed;
  // A list that has no cards yet, or was saved for another number of cards, is rebuilt from
  // the cards (keeping what both have) and saved.
  if (data.rewards.empty() || data.rewards.size() != rewards.size()) {
    if (!data.rewards.empty())
      engine::LogWarning("Saved daily rewards list has " + std::to_string(data.rewards.size()) +
                         " entries for " + std::to_string(rewards.size()) + " cards; rebuilt from the cards");
    StoreCards();
    SaveLoad::SaveProgress();
  }
}

void DailyRewards::OnEnable() {
  if (initOnEnable) InitDailyRewards();
}

void DailyRewards::InitDailyRewards() {
  // The check must come first, as UpdateUi reads the isRewardAvailable it sets.
  CheckForAvailebleReward();
  UpdateUi();
}

void DailyRewards::ShowDailyRewardsPanel(bool forceShow) {
  InitDailyRewards();
  // Without forceShow the panel is opened only by UpdateUi, when a reward is due.
  if (forceShow)
    if (auto* p = dailyRewardsPanel.get()) p->SetActive(true);
}

// Changes only the record in memory; the caller has to save it.
void DailyRewards::StoreCards() {
  SaveData* save = Progress::IfLoaded();
  if (!save || !save->dailyRewardsData) return;
  auto& list = save->dailyRewardsData->rewards;
  list.clear();
  for (const RewardItem& card : rewards) list.push_back({card.day, card.claimed});
}

UsDateTime::Seconds DailyRewards::LastClaim() {
  SaveData* save = Progress::IfLoaded();
  const std::string text = save && save->dailyRewardsData ? save->dailyRewardsData->lastRewardClaimTime : "";
  if (auto t = UsDateTime::Parse(text)) return *t;
  // No text yet (a record written before any claim): the earliest date, nothing to report.
  if (text.empty()) return UsDateTime::Earliest();
  engine::LogWarning("lastRewardClaimTime \"" + text.substr(0, 64) +
                     "\" is no date; counted as the earliest date, so a reward is due");
  return UsDateTime::Earliest();
}

void DailyRewards::CheckForAvailebleReward() {
  SaveData* save = Progress::IfLoaded();
  if (!save || !save->dailyRewardsData) return;
  const UsDateTime::Seconds now = ToSeconds(isDebug ? debugNowTime : RealNow());
  const long long elapsed = (now - LastClaim()).count();
  for (size_t i = 0; i < rewards.size(); ++i) {
    if (rewards[i].claimed) {
      Tint(rewards[i], claimedColor);
    } else {
      // The first unclaimed card becomes the current one and ends the loop: with cards 0 and 1
      // claimed, currentRewardDay is 2. Later cards keep the colour they have.
      currentRewardDay = static_cast<int>(i);
      Tint(rewards[i], unclaimedAvailableColor);
      break;
    }
  }
  // 86399 seconds give 0 days and no reward, 86400 give 1. A last claim in the future gives zero
  // or less, so nothing is due. Three days away still make one reward due, because only days above
  // 0 is tested and the claim stamps the present time.
  const long long days = elapsed / kSecondsPerDay;  // whole days, toward zero
  isRewardAvailable = days > 0;
  engine::Log("DAYS PASSED ==== " + std::to_string(days) +
              "  --- isRewardAvailable = " + (isRewardAvailable ? "True" : "False"));
}

void DailyRewards::UpdateUi() {
  if (isDebug)
    if (auto* d = debugPanel.get()) d->SetActive(true);
  // Ends a countdown left from an earlier call, which would otherwise go on writing to timeDueText
  // beside the new one or over the claim text.
  StopAllTasks();
  if (isRewardAvailable) {
    if (auto* p = dailyRewardsPanel.get()) p->SetActive(true);
    if (auto* t = timeDueText.get()) t->SetText("CLAIM YOUR REWARD!");
    if (auto* b = claimBtn.get()) b->SetInteractable(true);
  } else {
    if (auto* b = claimBtn.get()) b->SetInteractable(false);
    // The countdown runs on the system clock's nanosecond time, which ends within a few
    // centuries of 1970; a last claim further than a century from now is held at a century.
    const auto now = ToSeconds(RealNow());
    // 36500 days are 3153600000 seconds, more than a 32-bit int holds; kSecondsPerDay being long
    // long keeps the product in 64 bits.
    const seconds century(100 * 365 * kSecondsPerDay);
    auto start = std::clamp(LastClaim(), now - century, now + century);
    // A calendar that is not shown starts its countdown when it is enabled again.
    if (IsActiveAndEnabled())
      Helper::StartRealtimeCountdown(this, engine::LocalTime(start), kDayMinutes,
                                     "COME BACK IN {0} FOR YOUR NEXT REWARD", timeDueText.get(), nullptr);
  }
  for (size_t i = 0; i < rewards.size(); ++i) {
    const RewardItem& card = rewards[i];
    engine::SceneObject* o = card.rewardUiObject.get();
    // Cards are numbered from 0 but shown from 1, so card 0 reads DAY 1.
    SetText(o, "Text Day", "DAY " + std::to_string(i + 1));
    SetPicture(o, "Image Reward", card.rewardImage);
    std::string what;
    switch (card.rewardType) {
      case RewardType::COINS:
        what = PlainNumber(card.rewardAmount) + " " + card.rewardName;
        break;
      case RewardType::PLAYER:
        what = card.rewardName;
        break;
      case RewardType::REMOVE_ADS:
        what = "REMOVE ADS";
        break;
      case RewardType::UNLOCK_EVERYTHING:
        what = "UNLOCK EVERYTHING";
        break;
    }
    SetText(o, "Text Reward", what);
  }
}

void DailyRewards::ClaimReward() {
  const int d = currentRewardDay;
  if (d < 0 || d >= static_cast<int>(rewards.size())) {
    engine::LogWarning("DailyRewards has no card " + std::to_string(d) + " to claim");
    return;
  }
  // Claiming must work without a loaded record, so one is made here if needed; the writes to
  // dailyRewardsData further down rely on it.
  SaveData& save = Progress::EnsureLoaded();
  if (!save.dailyRewardsData) save.dailyRewardsData = DailyRewardsSaveableData{{}, UsDateTime::kEarliestText};
  RewardItem& card = rewards[d];
  switch (card.rewardType) {
    case RewardType::COINS:
      // The amount's whole part; saved below with the claimed card.
      Wallet::Credit(Wallet::WholeCoins(card.rewardAmount));
      break;
    case RewardType::PLAYER:
      // The flag depends on the card's position, not its name: index 1 is DAY 2 and index 6 is DAY
      // 7. Moving a PLAYER card in the list therefore changes what it unlocks.
      if (d == 1) SetPreferenceFlag("Formula Car 2");
      if (d == 6) SetPreferenceFlag("Formula Car 5");
      break;
    case RewardType::REMOVE_ADS:
      if (InAppController* iap = InAppController::Instance())
        iap->RemoveAds();
      else
        SetPreferenceFlag(InAppController::kRemoveAds);
      break;
    case RewardType::UNLOCK_EVERYTHING:
      if (InAppController* iap = InAppController::Instance()) {
        iap->UnlockEverything();
      } else {
        engine::LogWarning("No InAppController in this run; UNLOCK EVERYTHING sets only REMOVE_ADS");
        SetPreferenceFlag(InAppController::kRemoveAds);
      }
      break;
  }
  // The flag and the time are set before StoreCards and the save, so coins, card and claim time
  // are written together. The next reward falls due 24 hours after this moment, not at midnight.
  card.claimed = true;
  save.dailyRewardsData->lastRewardClaimTime = UsDateTime::Format(ToSeconds(RealNow()));
  StoreCards();
  SaveLoad::SaveProgress();

  // UpdateUi is not called here, so the button is switched off directly to stop a second press.
  if (auto* b = claimBtn.get()) b->SetInteractable(false);
  if (engine::SceneObject* panel = rewardCollectPanel.get()) {
    panel->SetActive(true);
    SetPicture(panel, "Image Reward", card.rewardImage);
    // Only these two types write the info text; for the others the panel keeps the text it has.
    if (card.rewardType == RewardType::COINS)
      SetText(panel, "Text Info", "You've Got " + PlainNumber(card.rewardAmount) + " " + card.rewardName);
    else if (card.rewardType == RewardType::PLAYER)
      SetText(panel, "Text Info", "You've Unlocked " + card.rewardName);
  }
  // Invoked last, so listeners find the reward already granted and saved.
  OnRewardClaim.Invoke();
}

// Moves only the debug clock, which CheckForAvailebleReward reads while isDebug is set, then
// repeats the check and redraws the cards.
void DailyRewards::AdvanceOneDay() {
  debugNowTime += std::chrono::hours(24);
  InitDailyRewards();
}
