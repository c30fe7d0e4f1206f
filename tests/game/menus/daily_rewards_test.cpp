// The daily-reward calendar against a clock the test sets: when a reward is due, the
// countdown, what each card grants, the saved sub-record and its faults.
#include "game/menus/daily_rewards.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/platform/files.h"
#include "engine/ui/selectable.h"
#include "game/menus/us_date_time.h"
#include "game/state/progress.h"
#include "game/state/save_load.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

using namespace std::chrono_literals;

// Runs the reward calendar of a small test scene under a clock set by hand, and checks its fields,
// its labels, the coin balance, the preference flags and the save file. A test first puts the
// clock and the saved record in place, by Seed or directly, and then calls Start, which loads the
// scene and stores its component in `calendar`. The other helpers read the loaded scene or the
// current save, so they need Start to have run. Calling Start again stands for a new visit to the
// menu.
class DailyRewardsTest : public MenuFixture {
 protected:
  DailyRewardsTest() { Clock().SetNow(engine::LocalTime(*UsDateTime::Parse("6/15/2026 12:00:00 PM"))); }

  // A saved calendar whose first `claimed` cards are claimed, the last `ago` before now.
  void Seed(int claimed, std::chrono::seconds ago, int entries = 7) {
    Clock().SetNow(engine::LocalTime(Now()));  // on a whole second, as the saved text is
    DailyRewardsSaveableData data;
    for (int i = 0; i < entries; ++i) data.rewards.push_back({"Day " + std::to_string(i + 1), i < claimed});
    // A negative `ago` puts the last claim in the future, which is how a clock set back is played.
    data.lastRewardClaimTime = UsDateTime::Format(Now() - ago);
    Progress::EnsureLoaded().dailyRewardsData = data;
  }
  // Loads the scene anew, so `calendar` points at a new component afterwards and changes made to
  // the old one's fields are gone.
  void Start() {
    Load("RewardsTiny");
    Frames(1);
    calendar = Obj("/Calendar")->GetComponent<DailyRewards>();
    ASSERT_NE(calendar, nullptr);
  }
  // Cut to whole seconds, the finest step the saved text can hold.
  UsDateTime::Seconds Now() { return std::chrono::time_point_cast<std::chrono::seconds>(Clock().Now()); }
  void Later(std::chrono::seconds s) { Clock().SetNow(Clock().Now() + s); }
  bool ClaimInteractable() {
    return Obj("/Canvas/Panel/Claim")->GetComponent<engine::ui::Button>()->interactable;
  }
  engine::Color Tint(int card) {
    return Obj("/Canvas/Panel/Card" + std::to_string(card))->GetComponent<engine::ui::Image>()->color;
  }
  // Dereferences both the save instance and its optional calendar record, so a save with that
  // record must already be loaded.
  const DailyRewardsSaveableData& Saved() { return *SaveData::Instance->dailyRewardsData; }
  DailyRewards* calendar = nullptr;
};

const engine::Color kAvailable{1, 0.8f, 0.2f, 1};
const engine::Color kClaimed{0.5f, 0.5f, 0.5f, 1};

TEST_F(DailyRewardsTest, AFreshRecordIsDueAtOnceAndSavesItsCards) {
  Start();
  EXPECT_TRUE(calendar->isRewardAvailable);
  EXPECT_EQ(calendar->currentRewardDay, 0);
  EXPECT_EQ(Tint(0), kAvailable);
  EXPECT_TRUE(Active("/Canvas/Panel"));
  EXPECT_EQ(Text("/Canvas/Panel/TimeDue"), "CLAIM YOUR REWARD!");
  EXPECT_TRUE(ClaimInteractable());
  EXPECT_EQ(Text("/Canvas/Panel/Card0/Text Day"), "DAY 1");
  EXPECT_EQ(Text("/Canvas/Panel/Card1/Text Reward"), "25.5 Coins");
  EXPECT_EQ(Text("/Canvas/Panel/Card2/Text Reward"), "Racer");
  EXPECT_EQ(Text("/Canvas/Panel/Card3/Text Reward"), "REMOVE ADS");
  EXPECT_EQ(Text("/Canvas/Panel/Card5/Text Reward"), "UNLOCK EVERYTHING");
  EXPECT_EQ(Obj("/Canvas/Panel/Card6/Image Reward")->GetComponent<engine::ui::Image>()->picture, "card6");
  // From 1/1/0001 to 1/1/2026 are 2025 years, or 739616 days, and 6/15 lies 165 days further on:
  // 739781. A record that was never claimed therefore counts as long overdue.
  EXPECT_TRUE(log.Contains("DAYS PASSED ==== 739781  --- isRewardAvailable = True"));
  // Read back from the file into a separate object, so the checks show what was written and not
  // what is in memory.
  SaveData saved;
  ASSERT_TRUE(saved.OverwriteFromJson(*engine::platform::ReadTextFile(SaveFile())));
  ASSERT_TRUE(saved.dailyRewardsData);
  EXPECT_EQ(saved.dailyRewardsData->rewards.size(), 7u);
  EXPECT_EQ(saved.dailyRewardsData->rewards[6].name, "Day 7");
  EXPECT_EQ(saved.dailyRewardsData->lastRewardClaimTime, "1/1/0001 12:00:00 AM");
}

// The wait is 24 hours counted from the last claim, and exactly 24 hours is already enough. The
// label shows one second less than the seeded remainder, without padding zeros: 23 h 59 min ago
// leaves 60 seconds and reads 0:0:59, while one second ago leaves 23:59:59 and reads 23:59:58.
TEST_F(DailyRewardsTest, DueOnceAWholeDayHasPassedAndCountsDownOtherwise) {
  struct Case {
    const char* name;
    std::chrono::seconds ago;
    bool due;
    const char* label;  // the countdown's first line while not due
  } cases[] = {
      {"23 h 59 min", 23h + 59min, false, "COME BACK IN 0:0:59 FOR YOUR NEXT REWARD"},
      {"exactly 24 h", 24h, true, "CLAIM YOUR REWARD!"},
      {"three days", 72h, true, "CLAIM YOUR REWARD!"},
      {"one second ago", 1s, false, "COME BACK IN 23:59:58 FOR YOUR NEXT REWARD"},
      // The clock set back two hours before the last claim: 26 hours to wait, days not shown.
      {"clock set back", -2h, false, "COME BACK IN 1:59:59 FOR YOUR NEXT REWARD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seed(1, c.ago);
    Start();
    EXPECT_EQ(calendar->isRewardAvailable, c.due);
    EXPECT_EQ(ClaimInteractable(), c.due);
    EXPECT_EQ(Text("/Canvas/Panel/TimeDue"), c.label);
    EXPECT_EQ(Tint(0), kClaimed);
    // One card is claimed in each case, so the next is index 1 whether it is due yet or not.
    EXPECT_EQ(calendar->currentRewardDay, 1);
  }
  // The countdown goes on once a real second.
  Seed(1, 23h + 59min);
  // Starts at 0:0:59 as in the first case, so one second later the label must read 0:0:58 without
  // another call to the calendar.
  Start();
  Seconds(1.0f);
  EXPECT_EQ(Text("/Canvas/Panel/TimeDue"), "COME BACK IN 0:0:58 FOR YOUR NEXT REWARD");
}

// The balance takes whole coins, so 1000 and a card of 25.5 make 1025, while the message keeps the
// amount as the card states it.
TEST_F(DailyRewardsTest, AFractionalCoinCardGrantsItsWholePartAndSaysItsAmount) {
  Seed(1, 25h);
  Progress::EnsureLoaded().Coins = 1000;
  Start();
  int fired = 0;
  calendar->OnRewardClaim.AddListener([&] { ++fired; });
  Clock().SetNow(engine::LocalTime(Now()));  // claimed on a whole second
  calendar->ClaimReward();
  EXPECT_EQ(SaveData::Instance->Coins, 1025);
  EXPECT_EQ(Text("/Canvas/Collect/Text Info"), "You've Got 25.5 Coins");
  EXPECT_EQ(Obj("/Canvas/Collect/Image Reward")->GetComponent<engine::ui::Image>()->picture, "card1");
  EXPECT_TRUE(Active("/Canvas/Collect"));
  EXPECT_FALSE(ClaimInteractable());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Saved().lastRewardClaimTime, "6/15/2026 12:00:00 PM");
  EXPECT_TRUE(Saved().rewards[1].isClaimed);
  // The next look finds nothing due for a day.
  calendar->InitDailyRewards();
  EXPECT_FALSE(calendar->isRewardAvailable);
  EXPECT_EQ(Text("/Canvas/Panel/TimeDue"), "COME BACK IN 23:59:59 FOR YOUR NEXT REWARD");
}

TEST_F(DailyRewardsTest, AllSevenClaimedThenTheSeventhRepeatsUntilTheSceneLoadsAgain) {
  Progress::EnsureLoaded().Coins = 0;
  Start();
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE(day);
    ASSERT_TRUE(calendar->isRewardAvailable);
    EXPECT_EQ(calendar->currentRewardDay, day);
    calendar->ClaimReward();
    Later(24h);
    // No frame runs after the clock is moved, so this call is what makes the calendar look again.
    // Without it the next round would still see the state left by the claim.
    calendar->ShowDailyRewardsPanel(false);
  }
  // 100 from the first card, 25 from the 25.5 of the second and 200 from a later one. The other
  // cards add no coins.
  EXPECT_EQ(SaveData::Instance->Coins, 100 + 25 + 200);
  for (const auto& r : Saved().rewards) EXPECT_TRUE(r.isClaimed);
  EXPECT_EQ(Text("/Canvas/Collect/Text Info"), "You've Unlocked Champion");
  // Day 8: the seventh card again (a PLAYER card at index 6).
  Prefs().SetInt("Formula Car 5", 0);
  ASSERT_TRUE(calendar->isRewardAvailable);
  EXPECT_EQ(calendar->currentRewardDay, 6);
  calendar->ClaimReward();
  EXPECT_EQ(Prefs().GetInt("Formula Car 5"), 1);
  // A new visit of the menu starts from the first card.
  Later(24h);
  // All seven cards are claimed in the save, yet the new component begins at index 0 and pays the
  // first card's 100 coins once more.
  Start();
  EXPECT_EQ(calendar->currentRewardDay, 0);
  calendar->ClaimReward();
  EXPECT_EQ(SaveData::Instance->Coins, 100 + 25 + 200 + 100);
}

// Sets currentRewardDay by hand, so each claim pays a chosen card without waiting for a day to
// pass. For a PLAYER card the index decides which flag is set: index 1 sets "Formula Car 2", index
// 2 sets none.
TEST_F(DailyRewardsTest, EachRewardTypeGrantsItsFlags) {
  Start();
  calendar->currentRewardDay = 1;  // PLAYER on day 2: "Formula Car 2"
  calendar->rewards[1].rewardType = RewardType::PLAYER;
  calendar->ClaimReward();
  EXPECT_EQ(Prefs().GetInt("Formula Car 2"), 1);
  calendar->currentRewardDay = 2;  // PLAYER on day 3 grants nothing
  calendar->ClaimReward();
  EXPECT_EQ(Text("/Canvas/Collect/Text Info"), "You've Unlocked Racer");
  calendar->currentRewardDay = 3;
  calendar->ClaimReward();
  EXPECT_EQ(Prefs().GetInt("REMOVE_ADS"), 1);
  EXPECT_EQ(Text("/Canvas/Collect/Text Info"), "You've Unlocked Racer");  // left as it was
  // The claim before set this flag, so it is put back to 0 to prove that the card at index 5 sets
  // it too.
  Prefs().SetInt("REMOVE_ADS", 0);
  calendar->currentRewardDay = 5;
  calendar->ClaimReward();
  for (const char* key : {"Hero A", "Hero B", "Track 1", "REMOVE_ADS"})
    EXPECT_EQ(Prefs().GetInt(key), 1) << key;
  // A second store opened on the same file shows that the claim itself wrote the flags to disk.
  engine::platform::PreferenceStore on_disk(data_dir + "/prefs.json");
  EXPECT_EQ(on_disk.GetInt("Track 1"), 1);
}

TEST_F(DailyRewardsTest, CoinsStopAtTheLargestBalance) {
  // Only 50 below the limit, so adding 100 would overflow an int. The balance must stop at INT_MAX
  // instead of wrapping to a negative number.
  Progress::EnsureLoaded().Coins = INT_MAX - 50;
  Start();
  calendar->ClaimReward();  // 100 coins
  EXPECT_EQ(SaveData::Instance->Coins, INT_MAX);
  // None of these amounts has an int value, and converting such a float is undefined in C++. The
  // test fixes no exact result, only that the player never loses coins.
  for (float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    SaveData::Instance->Coins = 10;
    calendar->rewards[0].rewardAmount = odd;
    calendar->ClaimReward();
    EXPECT_GE(SaveData::Instance->Coins, 10) << odd;
  }
}

// One list is shorter than the seven cards and one is longer. The two claimed marks fit in both
// and must survive, while the list is brought back to seven entries. With three saved entries, the
// name "Day 7" can only come from the cards.
TEST_F(DailyRewardsTest, ASavedListOfAnotherLengthKeepsWhatBothHaveAndIsRebuilt) {
  for (int entries : {3, 9}) {
    SCOPED_TRACE(entries);
    Seed(2, 30h, entries);
    Start();
    EXPECT_TRUE(calendar->rewards[0].claimed);
    EXPECT_TRUE(calendar->rewards[1].claimed);
    EXPECT_FALSE(calendar->rewards[2].claimed);
    EXPECT_EQ(calendar->currentRewardDay, 2);
    ASSERT_EQ(Saved().rewards.size(), 7u);
    EXPECT_EQ(Saved().rewards[6].name, "Day 7");
    SaveData saved;
    ASSERT_TRUE(saved.OverwriteFromJson(*engine::platform::ReadTextFile(SaveFile())));
    EXPECT_EQ(saved.dailyRewardsData->rewards.size(), 7u);
    EXPECT_TRUE(log.Contains("rebuilt from the cards", engine::LogLevel::Warning));
    // Emptied so that the second length has to log a warning of its own.
    log.Clear();
  }
}

TEST_F(DailyRewardsTest, AnUnreadableLastClaimCountsAsTheEarliestDate) {
  for (const char* text : {"yesterday", "18.12.2026 03:04:05", "2/30/2026 1:00:00 AM", ""}) {
    SCOPED_TRACE(text);
    // An hour after a claim nothing would be due. The reward being due below thus shows that the
    // replaced text was read as the earliest date.
    Seed(1, 1h);
    SaveData::Instance->dailyRewardsData->lastRewardClaimTime = text;
    Start();
    EXPECT_TRUE(calendar->isRewardAvailable);
    if (*text) {
      EXPECT_TRUE(log.Contains("is no date", engine::LogLevel::Warning));
    }
    log.Clear();
  }
}

// The calendar's own clock starts level with the real one, an hour after the claim, so nothing is
// due. One day forward makes it 25 hours and the reward is due, yet the claim is saved under the
// real date, 6/15 and not 6/16.
TEST_F(DailyRewardsTest, DebugDayAdvanceMovesOnlyTheCalendarsClock) {
  Seed(1, 1h);
  Start();
  calendar->isDebug = true;
  calendar->debugNowTime = Clock().Now();
  calendar->InitDailyRewards();
  EXPECT_FALSE(calendar->isRewardAvailable);
  calendar->AdvanceOneDay();
  EXPECT_TRUE(calendar->isRewardAvailable);
  calendar->ClaimReward();
  EXPECT_EQ(Saved().lastRewardClaimTime, "6/15/2026 12:00:00 PM");  // the claim keeps the real time
}

// Each text must come back unchanged after reading and writing, which covers the first and last
// years, a leap day and both halves of the day.
TEST(UsDateTime, WritesAndReadsTheUsGeneralForm) {
  for (const char* text : {"12/18/2026 3:04:05 AM", "1/1/0001 12:00:00 AM", "2/29/2028 12:59:59 PM",
                           "7/4/2026 11:00:00 PM", "12/31/9999 11:59:59 PM"}) {
    auto t = UsDateTime::Parse(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(UsDateTime::Format(*t), text);
  }
  // 12 AM is midnight and 12 PM is noon, so the two are 12 hours apart.
  EXPECT_EQ(*UsDateTime::Parse("12/18/2026 12:30:00 PM") - *UsDateTime::Parse("12/18/2026 12:30:00 AM"), 12h);
  // Refused are a month or day the calendar lacks, hours outside 1 to 12, a missing AM or PM, text
  // after the end, a two-digit year, a one-digit minute and the year 0. Months, days and hours of
  // one digit are fine, as the texts above show.
  for (const char* bad : {"13/1/2026 1:00:00 AM", "2/29/2026 1:00:00 AM", "12/18/2026 13:04:05 PM",
                          "12/18/2026 0:04:05 AM", "12/18/2026 3:04:05", "12/18/2026 3:04:05 AM extra",
                          "12/18/26 3:04:05 AM", "12/18/2026 3:4:05 AM", "1/1/0000 1:00:00 AM", ""})
    EXPECT_FALSE(UsDateTime::Parse(bad)) << bad;
}

}  // namespace
