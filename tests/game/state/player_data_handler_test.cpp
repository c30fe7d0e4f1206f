// Reconciliation of the saved gear list with the gear catalogue.
#include "game/state/player_data_handler.h"

#include "game/state/progress.h"
#include "tests/game/state/save_test_fixture.h"

namespace {

GearValues Gear(const char* name, bool locked, int amount = 0) {
  GearValues g;
  g.Name = name;
  g.Locked = locked;
  g.amount = amount;
  return g;
}

// One run of the reconciliation: both lists going in, and what each must hold afterwards.
struct ReconcileCase {
  const char* name;
  std::vector<GearValues> catalogue;
  std::vector<PlayerStats> saved;
  // An entry added to a list that already has some gets amount 0, whatever the catalogue says: F
  // has 7 there and is saved with 0. An empty save takes the catalogue's amounts as they are.
  std::vector<PlayerStats> expected_saved;
  std::vector<bool> expected_locks;  // the catalogue's Locked flags afterwards
};

class CheckSaveDataPlayersTest : public SaveFolderTest,
                                 public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(CheckSaveDataPlayersTest, ReconcilesSavesAndCopiesLocksBack) {
  const ReconcileCase& c = GetParam();
  // Forgetting the run makes EnsureLoaded() load afresh, so nothing from an earlier case remains.
  // The case's list then replaces the loaded one in memory.
  Progress::ForgetRun();
  Progress::EnsureLoaded().Players = c.saved;
  // The handler writes locks into the list it is given, so it gets a copy and the case's own list
  // stays available for the comparison below.
  std::vector<GearValues> catalogue = c.catalogue;

  std::vector<GearValues>& result = PlayerDataHandler().CheckSaveDataPlayers(catalogue);

  // The result is the caller's own list, changed in place, not a new one.
  EXPECT_EQ(&result, &catalogue);
  EXPECT_EQ(SaveData::Instance->Players, c.expected_saved);
  std::vector<bool> locks;
  for (const GearValues& g : catalogue) locks.push_back(g.Locked);
  EXPECT_EQ(locks, c.expected_locks);
  // Only locks travel back from the save; the catalogue keeps its amounts even where the saved
  // ones differ.
  for (std::size_t i = 0; i < catalogue.size(); ++i) EXPECT_EQ(catalogue[i].amount, c.catalogue[i].amount);

  StartProcess();  // the reconciled list reached the file
  EXPECT_EQ(SaveData::Instance->Players, c.expected_saved);
}

// The lengths decide what happens: a longer catalogue adds the names the save lacks, a shorter one
// drops the saved names it lacks, and equal lengths leave the save alone even if the names differ.
// Locks are copied afterwards. With X dropped from A, B, X, C, D, E, the positions line up again
// and all five locks are taken over.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSaveDataPlayersTest,
    ::testing::Values(
        ReconcileCase{"EmptySaveTakesTheCatalogue",
                      {Gear("Flashlight", false, 2), Gear("Crowbar", true, 0)},
                      {},
                      {{"Flashlight", false, 2}, {"Crowbar", true, 0}},
                      {false, true}},
        ReconcileCase{"SixInCatalogueFiveSaved",
                      {Gear("A", true, 9), Gear("B", true), Gear("C", true), Gear("D", true), Gear("E", true),
                       Gear("F", false, 7)},
                      {{"A", false, 1}, {"B", true, 2}, {"C", false, 3}, {"D", true, 4}, {"E", false, 5}},
                      {{"A", false, 1},
                       {"B", true, 2},
                       {"C", false, 3},
                       {"D", true, 4},
                       {"E", false, 5},
                       {"F", false, 0}},
                      {false, true, false, true, false, false}},
        ReconcileCase{"FiveInCatalogueSixSaved",
                      {Gear("A", true), Gear("B", true), Gear("C", true), Gear("D", true), Gear("E", true)},
                      {{"A", false, 1},
                       {"B", true, 2},
                       {"X", false, 8},
                       {"C", false, 3},
                       {"D", true, 4},
                       {"E", false, 5}},
                      {{"A", false, 1}, {"B", true, 2}, {"C", false, 3}, {"D", true, 4}, {"E", false, 5}},
                      {false, true, false, true, false}},
        // One scan per entry to drop: duplicates, adjacent or not, all go.
        ReconcileCase{"DuplicateDroppedNames",
                      {Gear("A", true), Gear("B", true)},
                      {{"X", false, 1}, {"A", false, 2}, {"X", false, 3}, {"X", true, 4}, {"B", false, 5}},
                      {{"A", false, 2}, {"B", false, 5}},
                      {false, false}},
        ReconcileCase{"EqualLengthsChangeNothing",
                      {Gear("A", true), Gear("Q", true)},
                      {{"A", false, 1}, {"B", false, 1}},
                      {{"A", false, 1}, {"B", false, 1}},
                      {false, true}},
        // Locks are copied by position and only where the names agree.
        ReconcileCase{"ReorderedSaveCopiesNoLocks",
                      {Gear("A", true), Gear("B", true), Gear("C", false)},
                      {{"B", false, 1}, {"A", false, 1}},
                      {{"B", false, 1}, {"A", false, 1}, {"C", false, 0}},
                      {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerDataHandlerTest, GiveUniqueCopiesUnknownNamesWithNoAmount) {
  const std::vector<PlayerStats> small = {{"A", false, 4}};
  const std::vector<PlayerStats> big = {{"B", false, 5}, {"A", true, 1}, {"C", true, 3}, {"B", true, 2}};
  // A is known to the small list and is left out. B and C keep their lock but lose their amount,
  // and B appears twice because repeats within the big list are not merged.
  const std::vector<PlayerStats> expected = {{"B", false, 0}, {"C", true, 0}, {"B", true, 0}};
  EXPECT_EQ(PlayerDataHandler().giveUnique(small, big), expected);
}

}  // namespace

namespace {

// The gear shop may reconcile before any scene loaded the save: it must reconcile the
// player's saved list, not a default one written over the file.
TEST_F(SaveFolderTest, ReconcilingBeforeTheLoadWorksOnTheSavedProgress) {
  WriteFile(SavePath(), SignedText(Played()));
  // Drops the record in memory while the file stays, which is the state of a run that has not
  // loaded yet.
  Progress::ForgetRun();
  std::vector<GearValues> catalogue = {Gear("Flashlight", true), Gear("Crowbar", true), Gear("Gas", true),
                                       Gear("Shoes", true)};
  PlayerDataHandler().CheckSaveDataPlayers(catalogue);
  // The reconciliation itself must have brought the record into memory.
  ASSERT_NE(Progress::IfLoaded(), nullptr);
  EXPECT_EQ(catalogue[0].Locked, false);  // owned in the save
  StartProcess();
  SaveData expected = Played();
  // Shoes is the one catalogue name the save lacks, so it is appended with the catalogue's lock
  // and no amount.
  expected.Players.push_back({"Shoes", true, 0});
  // The hash depends on the new contents, so it is taken from the result and the comparison covers
  // the other members.
  expected.hashOfSaveData = SaveData::Instance->hashOfSaveData;
  EXPECT_EQ(*SaveData::Instance, expected);
}

}  // namespace
