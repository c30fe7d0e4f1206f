// The wallet: the one saturating add, changes that save once or not at all, gear grants and
// the balance event every coin label listens to; and the game event the rooms talk through.
#include "game/state/wallet.h"

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "game/state/gear.h"
#include "game/state/progress.h"
#include "tests/game/state/save_test_fixture.h"

namespace {

// Each wallet test starts from a record of 1000 coins already written to the save file, so
// comparing the file's coins with the balance in memory shows whether a change was saved or only
// made. The fixture listens to the balance and gear events and collects their values in order,
// which lets a test check that a refused change announces nothing. The arithmetic and event tests
// need neither record nor folder and run without the fixture.
class WalletTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    Progress::ForgetRun();
    Progress::EnsureLoaded().Coins = 1000;
    SaveLoad::SaveProgress();
    balance_ = Wallet::BalanceChanged().Listen([this](int b) { heard_.push_back(b); });
    gear_ = Wallet::GearGranted().Listen([this](int g) { gear_heard_.push_back(g); });
  }
  void TearDown() override {
    // The listeners capture this fixture, so they leave before it is destroyed; one left behind
    // would push into a dead vector at the next raise.
    Wallet::BalanceChanged().Leave(balance_);
    Wallet::GearGranted().Leave(gear_);
    Progress::ForgetRun();
    SaveFolderTest::TearDown();
  }
  // The coins in the save file.
  static int SavedCoins() { return Json::parse(ReadFile(SavePath())).at("Coins").get<int>(); }

  std::vector<int> heard_, gear_heard_;
  int balance_ = 0, gear_ = 0;
};

TEST(WalletArithmetic, AddsWithinTheRangeAndTakesWholeCoins) {
  struct Case {
    int balance;
    long long amount;
    int sum;
  };
  // The amount must be added at full width: LLONG_MAX cut to an int is -1, which would turn -5
  // into -6 instead of INT_MAX.
  for (const Case& c : {Case{10, -3, 7}, Case{INT_MAX - 1, 5, INT_MAX}, Case{INT_MIN + 1, -5, INT_MIN},
                        Case{-5, LLONG_MAX, INT_MAX}, Case{5, LLONG_MIN, INT_MIN}, Case{INT_MAX, 0, INT_MAX}})
    EXPECT_EQ(Wallet::Add(c.balance, c.amount), c.sum) << c.balance << " + " << c.amount;
  EXPECT_EQ(Wallet::WholeCoins(2.9f), 2);
  EXPECT_EQ(Wallet::WholeCoins(-2.9f), -2);
  EXPECT_EQ(Wallet::WholeCoins(std::nanf("")), 0);
  EXPECT_EQ(Wallet::WholeCoins(std::numeric_limits<float>::infinity()), 0);
  // Unlike infinity, 1e30 is finite and counts as a huge amount, though it is beyond even a long
  // long.
  EXPECT_EQ(Wallet::Add(-7, Wallet::WholeCoins(1e30f)), INT_MAX);
  EXPECT_EQ(Wallet::Text(250), "250$");
}

TEST_F(WalletTest, SpendAndEarnSaveOnceAndAnnounceTheNewBalance) {
  int purchases = 0;
  // One coin more than the balance is refused, and so is a negative price, which would otherwise
  // add coins.
  EXPECT_FALSE(Wallet::Spend(1001, [&](SaveData&) { ++purchases; }));
  EXPECT_FALSE(Wallet::Spend(-5, [&](SaveData&) { ++purchases; }));
  EXPECT_EQ(purchases, 0);
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(Wallet::Balance(), 1000);

  EXPECT_TRUE(Wallet::Spend(400, [&](SaveData& s) {
    ++purchases;
    s.NoPlateTxt = "BOUGHT";
  }));
  EXPECT_EQ(purchases, 1);
  EXPECT_EQ(SavedCoins(), 600);
  EXPECT_EQ(Json::parse(ReadFile(SavePath())).at("NoPlateTxt"), "BOUGHT");
  Wallet::Earn(INT_MAX);
  EXPECT_EQ(SavedCoins(), INT_MAX);
  EXPECT_EQ(heard_, (std::vector<int>{600, INT_MAX}));
}

TEST_F(WalletTest, CreditAndDebitChangeOnlyTheRecord) {
  Wallet::Credit(250);
  // 1000 + 250 = 1250, and spending exactly that is allowed; the next debit of 1 fails and raises
  // no event.
  EXPECT_TRUE(Wallet::Debit(1250));
  EXPECT_FALSE(Wallet::Debit(1));
  EXPECT_EQ(Wallet::Balance(), 0);
  EXPECT_EQ(SavedCoins(), 1000);  // the caller saves with the rest of its change
  EXPECT_EQ(heard_, (std::vector<int>{1250, 0}));
}

TEST_F(WalletTest, GrantingGearOwnsItCountsItAndActsInPlay) {
  SaveData& s = Progress::EnsureLoaded();
  // Five items make 0 to 4 the valid indexes, and an amount one below INT_MAX makes a grant of 5
  // saturate.
  s.Players = std::vector<PlayerStats>(5, PlayerStats{"g", true, INT_MAX - 1});
  Wallet::GrantGear(Gear::kFlashlight, 5);
  // A grant of zero still unlocks the item and is announced, but leaves its amount alone.
  Wallet::GrantGear(2, 0);
  Wallet::GrantGear(Gear::kQuietShoes, 1);
  Wallet::GrantGear(5, 1);
  Wallet::GrantGear(-1, 1);
  EXPECT_FALSE(s.Players[0].Lock);
  EXPECT_EQ(s.Players[0].Amount, INT_MAX);
  EXPECT_FALSE(s.Players[2].Lock);
  EXPECT_EQ(s.Players[2].Amount, INT_MAX - 1);
  EXPECT_TRUE(s.Players[1].Lock);
  EXPECT_TRUE(s.GotFlash);
  EXPECT_TRUE(s.FootSoundMute);
  EXPECT_EQ(gear_heard_, (std::vector<int>{Gear::kFlashlight, 2, Gear::kQuietShoes}));
  EXPECT_TRUE(heard_.empty());  // gear moves no coins
}

TEST(GameEventTest, ListenersMayLeaveOrJoinWhileItIsRaised) {
  GameEvent<int> event;
  std::vector<int> calls;
  // The first listener captures both ids by reference because they are assigned later; zero in
  // late means it has not joined yet.
  int second = 0, late = 0;
  const int first = event.Listen([&](int v) {
    calls.push_back(v);
    event.Leave(second);  // the next listener goes before it is reached
    if (!late) late = event.Listen([&](int w) { calls.push_back(100 + w); });
  });
  second = event.Listen([&](int v) { calls.push_back(-v); });
  event.Raise(1);
  // The listener that joined during this raise is first called by the next one, hence 102 and no
  // 101.
  EXPECT_EQ(calls, (std::vector<int>{1}));
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
  event.Leave(first);
  event.Leave(0);
  event.Leave(first);
  event.Raise(3);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102, 103}));
  EXPECT_EQ(event.listeners(), 1u);
}

}  // namespace
