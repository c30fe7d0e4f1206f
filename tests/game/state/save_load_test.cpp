// Save file behaviour: new game, round trip, integrity hash, damaged files, failed writes.
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "engine/platform/files.h"
#include "tests/game/state/save_test_fixture.h"

namespace {

using Json = nlohmann::ordered_json;

// The members in the order they stand in the file. The hash is taken over JSON text, so moving a
// member would change the hash of the same values.
const char* const kMemberOrder[] = {
    "FootSoundMute",    "IsFirstTime",    "RemoveAds",    "NoPlateTxt",      "GotCar",
    "GotFlash",         "Level",          "Gears",        "Coins",           "Players",
    "StealItemsAmount", "hashOfSaveData", "Tasks_Unlock", "dailyRewardsData"};

// Logged when the stored hash does not match. The tests count it to tell an edited save, which
// logs it once, from a damaged one, which must not log it.
const char* const kTamperWarning = "Save file modification detected, Resetting your progress !";

class SaveLoadTest : public SaveFolderTest {
 protected:
  // After a reset: defaults in memory, a valid default save on disk, the warning, then the load line.
  void ExpectResetToDefaults() {
    SaveData expected;
    // The hash is computed rather than a default, so it is borrowed here for the comparison and
    // checked on its own below.
    expected.hashOfSaveData = SaveData::Instance->hashOfSaveData;
    EXPECT_EQ(*SaveData::Instance, expected);
    EXPECT_EQ(ReadFile(SavePath()), SaveData::Instance->ToJson());
    EXPECT_EQ(SaveData::Instance->hashOfSaveData, SaveLoad::HashGenerator(SaveLoad::SaveObjectJSON()));
    EXPECT_EQ(log_.Count(kTamperWarning), 1);
    const int warning = log_.Find(kTamperWarning);
    // The search begins at the warning's position, so an earlier load line cannot satisfy it; the
    // reset must be followed by a load of its own.
    EXPECT_GT(log_.Find("Game Load Successful --> " + SavePath(), warning), warning);
  }
};

TEST_F(SaveLoadTest, FreshInstallWritesTheDefaultsWithTheirHash) {
  SaveLoad::LoadProgress();

  ASSERT_TRUE(std::filesystem::exists(SavePath()));
  const std::string text = ReadFile(SavePath());
  EXPECT_EQ(text, SaveData::Instance->ToJson());
  Json file = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : file.items()) keys.push_back(item.key());
  // The ordered JSON type keeps members as they stand in the file, so this compares their order as
  // well as their names.
  EXPECT_EQ(keys, std::vector<std::string>(std::begin(kMemberOrder), std::end(kMemberOrder)));
  EXPECT_EQ(file["Level"], 1);
  EXPECT_EQ(file["Gears"], 1);
  EXPECT_EQ(file["Coins"], 0);
  EXPECT_EQ(file["IsFirstTime"], true);
  EXPECT_EQ(file["NoPlateTxt"], "DMC-4583");
  EXPECT_EQ(file["StealItemsAmount"], Json(std::vector<int>(21, 0)));
  EXPECT_EQ(file["Tasks_Unlock"], Json(std::vector<bool>(11, false)));
  EXPECT_EQ(file["Players"], Json::array());
  EXPECT_EQ(file["dailyRewardsData"], Json::parse(R"({"rewards": [], "lastRewardClaimTime": ""})"));

  // The defaults are their own hash copy, so the hash is over this very text with an empty hash.
  const std::string hash = file["hashOfSaveData"];
  // The hash is 32 bytes written as 64 lowercase hex digits.
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
  // Rebuilds the hashed text without the game's own writer: empty the hash, keep the member order
  // and print with four spaces. This works on a fresh save because the members outside the hash
  // hold their defaults here, just as they do in the hashed copy.
  file["hashOfSaveData"] = "";
  EXPECT_EQ(hash, SaveLoad::HashGenerator(file.dump(4)));

  // The new game is written first and then loaded, so its line must come before the load line.
  const int created = log_.Find("New Game Creation Successful --> " + SavePath());
  ASSERT_GE(created, 0);
  EXPECT_GT(log_.Find("Game Load Successful --> " + SavePath(), created), created);
  EXPECT_EQ(log_.Count(kTamperWarning), 0);
}

TEST_F(SaveLoadTest, ChangedRecordComesBackWhole) {
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();
  // Copied after the save, because saving also stamps the new hash into the record in memory.
  const SaveData saved = *SaveData::Instance;

  StartProcess();

  EXPECT_EQ(*SaveData::Instance, saved);
  EXPECT_EQ(log_.Count(kTamperWarning), 0);
  EXPECT_FALSE(log_.Contains("New Game Creation Successful"));
}

TEST_F(SaveLoadTest, HashCopyLeavesOutTheUnhashedFields) {
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();

  const SaveData copy = SaveLoad::SaveObjectCreator();
  const SaveData& s = *SaveData::Instance;
  // The eight members the hash covers; the rest of the copy must hold defaults, whatever the live
  // record has.
  const SaveData expected(s.RemoveAds, s.Level, s.Gears, s.Coins, s.Players, s.Tasks_Unlock,
                          s.StealItemsAmount, s.dailyRewardsData);
  EXPECT_EQ(copy, expected);
  EXPECT_TRUE(copy.IsFirstTime);
  EXPECT_EQ(copy.NoPlateTxt, "DMC-4583");
  EXPECT_EQ(copy.hashOfSaveData, "");
  EXPECT_EQ(s.hashOfSaveData, SaveLoad::HashGenerator(SaveLoad::SaveObjectJSON()));
  // The file holds the whole live record, not the reduced copy that was hashed.
  EXPECT_EQ(ReadFile(SavePath()), s.ToJson());
}

// Each case edits one member of a valid save by hand; economy edits reset, the rest load.
struct EditCase {
  const char* name;
  // Changes the parsed file in place; the stored hash is not recomputed, so it still belongs to
  // the values before the edit.
  std::function<void(nlohmann::ordered_json&)> edit;
  // True where the hash covers the member or where the hash itself is changed or missing.
  bool resets;
};

class HandEditTest : public SaveLoadTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(HandEditTest, HashDecidesWhetherTheEditIsTaken) {
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();
  Json file = Json::parse(ReadFile(SavePath()));
  GetParam().edit(file);
  // Written with two spaces instead of the game's four. The harmless edits must still load, so the
  // hash has to be taken from the values read, not from the file's raw text.
  WriteFile(SavePath(), file.dump(2));

  StartProcess();

  if (GetParam().resets) {
    ExpectResetToDefaults();
  } else {
    // An unknown member is ignored on loading and so is absent from the record's text; the other
    // members must match the edited file.
    file.erase("Extra");
    EXPECT_EQ(Json::parse(SaveData::Instance->ToJson()), file);
    EXPECT_EQ(log_.Count(kTamperWarning), 0);
    EXPECT_TRUE(log_.Contains("Game Load Successful --> " + SavePath()));
  }
  // A file that can be read but fails the hash check is replaced without a copy; copies are kept
  // for files that cannot be used at all.
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));
}

// The edits reach into nested values too, such as one player's lock or one reward's claimed flag.
// Index 10 is the last of the 11 task flags, so the hash must cover that list to its end.
INSTANTIATE_TEST_SUITE_P(
    Members, HandEditTest,
    ::testing::Values(EditCase{"Coins", [](auto& j) { j["Coins"] = 999999; }, true},
                      EditCase{"Level", [](auto& j) { j["Level"] = 11; }, true},
                      EditCase{"Gears", [](auto& j) { j["Gears"] = 2; }, true},
                      EditCase{"RemoveAds", [](auto& j) { j["RemoveAds"] = false; }, true},
                      EditCase{"PlayerLock", [](auto& j) { j["Players"][1]["Lock"] = false; }, true},
                      EditCase{"PlayerAdded", [](auto& j) { j["Players"].push_back(j["Players"][0]); }, true},
                      EditCase{"StolenCount", [](auto& j) { j["StealItemsAmount"][5] = 99; }, true},
                      EditCase{"TaskFlag", [](auto& j) { j["Tasks_Unlock"][10] = true; }, true},
                      EditCase{"RewardClaimed",
                               [](auto& j) { j["dailyRewardsData"]["rewards"][1]["isClaimed"] = true; },
                               true},
                      EditCase{"HashUpperCase",
                               [](auto& j) {
                                 // The same digest in capitals is still refused, so the comparison
                                 // is exact about case.
                                 std::string h = j["hashOfSaveData"];
                                 for (char& c : h)
                                   c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                 j["hashOfSaveData"] = h;
                               },
                               true},
                      EditCase{"HashMissing", [](auto& j) { j.erase("hashOfSaveData"); }, true},
                      EditCase{"NoPlateTxt", [](auto& j) { j["NoPlateTxt"] = "HAND-0001"; }, false},
                      EditCase{"GotCar", [](auto& j) { j["GotCar"] = false; }, false},
                      EditCase{"GotFlash", [](auto& j) { j["GotFlash"] = false; }, false},
                      EditCase{"FootSoundMute", [](auto& j) { j["FootSoundMute"] = false; }, false},
                      EditCase{"IsFirstTime", [](auto& j) { j["IsFirstTime"] = true; }, false},
                      EditCase{"UnknownMember", [](auto& j) { j["Extra"] = 5; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A record without the sub-record is written with an empty one, so removing that member changes
// nothing the hash sees and the file loads. If rewards were saved, the hash covered them; without
// them it no longer matches and progress is reset.
TEST_F(SaveLoadTest, MissingDailyRewardsMemberKeepsTheDefaultAndTheHashDecides) {
  const struct {
    bool had_sub_record;
    bool resets;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.had_sub_record ? "saved with a sub-record" : "saved without one");
    log_.Clear();
    SaveData record = Played();
    if (!c.had_sub_record) record.dailyRewardsData.reset();
    // Signed before the member is taken out, so the hash belongs to the record as it was saved.
    Json file = Json::parse(SignedText(record));
    file.erase("dailyRewardsData");
    WriteFile(SavePath(), file.dump(4));

    StartProcess();

    // Holds in both cases: either the member stays absent after the load, or the reset brings back
    // defaults, which have no sub-record either.
    EXPECT_FALSE(SaveData::Instance->dailyRewardsData.has_value());
    EXPECT_EQ(log_.Count(kTamperWarning), c.resets ? 1 : 0);
    EXPECT_EQ(SaveData::Instance->Coins, c.resets ? 0 : record.Coins);
  }
}

// Files the game cannot use: each resets progress and is kept beside as ".corrupt".
struct DamageCase {
  const char* name;
  // Builds the file's exact bytes when the test runs.
  std::function<std::string()> content;
  const char* problem;  // part of the logged reason
};

std::string EditedSave(const std::function<void(nlohmann::ordered_json&)>& edit) {
  SaveData record;
  // A value other than the default, so a reset to 0 coins can be told from a load that went
  // through.
  record.Coins = 300;
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(record.ToJson());
  // The hash is never stamped here, so these files would fail the hash check too. That the tamper
  // warning stays away shows that wrong types are found first.
  edit(j);
  return j.dump(4);
}

class DamagedFileTest : public SaveLoadTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, ResetsAndKeepsTheFileBeside) {
  const std::string content = GetParam().content();
  WriteFile(SavePath(), content);

  StartProcess();

  SaveData expected;
  expected.hashOfSaveData = SaveData::Instance->hashOfSaveData;
  EXPECT_EQ(*SaveData::Instance, expected);
  EXPECT_EQ(ReadFile(SavePath()), SaveData::Instance->ToJson());
  // The copy must hold the bad file byte for byte, since the save's own path now holds a new game.
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt"), content);
  // What is wrong is said; it is not reported as an edited file.
  const int kept = log_.Find("it is kept as " + SavePath() + ".corrupt");
  ASSERT_GE(kept, 0);
  EXPECT_EQ(log_.Lines()[kept].level, engine::LogLevel::Warning);
  EXPECT_NE(log_.Lines()[kept].text.find(GetParam().problem), std::string::npos) << log_.Lines()[kept].text;
  EXPECT_EQ(log_.Count(kTamperWarning), 0);
  // After the damaged file is put aside, the new game is loaded in the same start.
  EXPECT_GT(log_.Find("Game Load Successful --> " + SavePath(), kept), kept);
}

// Full lists have 21 and 11 entries. The cases shorten one list by one and sign the result, so the
// length is the only thing wrong with the file.
SaveData WithShortArrays(int steal, int tasks) {
  SaveData s;
  s.Coins = 300;
  s.StealItemsAmount.resize(steal);
  s.Tasks_Unlock.resize(tasks);
  return s;
}

// The number cases sit just outside a 32-bit int: 4294967296 would wrap to 0 and -2147483649 to
// 2147483647, so a reader that narrowed without checking would take them as valid. Numbers for
// flags, text for numbers and null for text are refused as well, not converted.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"Empty", [] { return std::string(); }, "the file is empty"},
        DamageCase{"NotJson", [] { return std::string("{ \"Coins\": 5, oops"); }, "not JSON"},
        DamageCase{"Truncated", [] { return SaveData().ToJson().substr(0, 200); }, "not JSON"},
        DamageCase{"Array", [] { return std::string("[1, 2, 3]"); }, "not a JSON object"},
        DamageCase{"Null", [] { return std::string("null"); }, "not a JSON object"},
        DamageCase{"InvalidUtf8", [] { return std::string("{\"NoPlateTxt\": \"\xff\xfe\"}"); }, "not JSON"},
        DamageCase{"ShortStolenGoods", [] { return SaveFolderTest::SignedText(WithShortArrays(20, 11)); },
                   "\"StealItemsAmount\" has 20 entries"},
        DamageCase{"ShortTasks", [] { return SaveFolderTest::SignedText(WithShortArrays(21, 10)); },
                   "\"Tasks_Unlock\" has 10 entries"},
        DamageCase{"CoinsAsText", [] { return EditedSave([](auto& j) { j["Coins"] = "300"; }); },
                   "wrong type"},
        DamageCase{"LevelFraction", [] { return EditedSave([](auto& j) { j["Level"] = 1.5; }); },
                   "wrong type"},
        DamageCase{"CoinsTooBig", [] { return EditedSave([](auto& j) { j["Coins"] = 4294967296LL; }); },
                   "wrong type"},
        DamageCase{"CoinsTooSmall", [] { return EditedSave([](auto& j) { j["Coins"] = -2147483649LL; }); },
                   "wrong type"},
        DamageCase{"PlayersObject", [] { return EditedSave([](auto& j) { j["Players"] = Json::object(); }); },
                   "wrong type"},
        DamageCase{"PlayerNumber",
                   [] { return EditedSave([](auto& j) { j["Players"] = Json::array({7}); }); }, "wrong type"},
        DamageCase{
            "PlayerLockText",
            [] { return EditedSave([](auto& j) { j["Players"] = Json::parse(R"([{"Lock": "no"}])"); }); },
            "wrong type"},
        DamageCase{"TaskNumber", [] { return EditedSave([](auto& j) { j["Tasks_Unlock"][3] = 1; }); },
                   "wrong type"},
        DamageCase{"StolenText", [] { return EditedSave([](auto& j) { j["StealItemsAmount"][0] = "1"; }); },
                   "wrong type"},
        DamageCase{"RewardsText",
                   [] { return EditedSave([](auto& j) { j["dailyRewardsData"]["rewards"] = "x"; }); },
                   "wrong type"},
        DamageCase{"SubRecordNull",
                   [] { return EditedSave([](auto& j) { j["dailyRewardsData"] = nullptr; }); }, "wrong type"},
        DamageCase{"PlateNull", [] { return EditedSave([](auto& j) { j["NoPlateTxt"] = nullptr; }); },
                   "wrong type"},
        DamageCase{"GotCarNumber", [] { return EditedSave([](auto& j) { j["GotCar"] = 1; }); },
                   "wrong type"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoadTest, FailedWriteKeepsThePreviousFileAndTheGameGoesOn) {
  SaveData::Instance->Coins = 100;
  SaveLoad::SaveProgress();
  const std::string before = ReadFile(SavePath());

  // A file-size limit below the save's size makes the write fail even for a privileged user.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // Going over the file-size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write returns an error that the save code can handle.
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit = {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary user could
  // not raise it again.
  rlimit tight = old_limit;
  // A limit of 64 bytes is far below the size of any record's text, so the write cannot complete.
  tight.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tight);
  SaveData::Instance->Coins = 200;
  SaveLoad::SaveProgress();
  // Limit and signal handling belong to the whole process, so they are put back before anything
  // else is written.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(ReadFile(SavePath()), before);
  const std::vector<engine::LogLine> lines = log_.Lines();
  ASSERT_EQ(log_.Count("Could not save progress to " + SavePath() + ": "), 1);
  const engine::LogLine& error = lines[log_.Find("Could not save progress to ")];
  EXPECT_EQ(error.level, engine::LogLevel::Error);
  // Longer than the fixed part, so a reason follows the path.
  EXPECT_GT(error.text.size(), std::string("Could not save progress to " + SavePath() + ": ").size());
  EXPECT_EQ(SaveData::Instance->Coins, 200);

  // The record kept its 200 coins through the failure, so the next save writes them with no
  // further change.
  SaveLoad::SaveProgress();
  StartProcess();
  EXPECT_EQ(SaveData::Instance->Coins, 200);
}

// Save files this run cannot read are never written over: the load says why, every later
// save is refused with one warning, the record stays as it was, and the next run tries again.
TEST_F(SaveLoadTest, UnreadableSaveIsLeftAloneAndLogged) {
  const std::string played = SignedText(Played());
  const struct {
    const char* name;
    // Puts the obstacle in place before the start; `undo` takes it away where the next case could
    // not work around it.
    std::function<void(const std::string& dir)> prepare;
    std::function<void(const std::string& dir)> undo;
    // An error of 0 means no fault is set, for the cases where the file system itself gets in the
    // way.
    engine::platform::FileFault fault;
    const char* reason;
  } cases[] = {
      {"read fault EACCES",
       [&](const std::string&) { WriteFile(SavePath(), played); },
       nullptr,
       {engine::platform::FileStep::Read, 1, EACCES, false},
       "Permission denied"},
      {"read fault EIO",
       [&](const std::string&) { WriteFile(SavePath(), played); },
       nullptr,
       {engine::platform::FileStep::Read, 1, EIO, false},
       "Input/output error"},
      {"folder in its place",
       [](const std::string&) { std::filesystem::create_directory(SavePath()); },
       [](const std::string&) { std::filesystem::remove(SavePath()); },
       {},
       "it is not a regular file"},
      {"data folder is a file",
       [](const std::string& dir) {
         // A path that leads through a regular file fails with "Not a directory", which must not
         // be taken for a missing save and answered with a new game.
         WriteFile(dir + "/not_a_folder", "x");
         engine::platform::SetPersistentDataPath(dir + "/not_a_folder");
       },
       [](const std::string& dir) { engine::platform::SetPersistentDataPath(dir); },
       {},
       "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // Clears what the case before left at the path, be it a file or a folder.
    std::filesystem::remove_all(SavePath());
    c.prepare(dir_);
    // Empty when there is no regular file at the path, as with the folder case; the check after
    // the saves uses the same rule.
    const std::string before = std::filesystem::is_regular_file(SavePath()) ? ReadFile(SavePath()) : "";
    {
      // The fault lasts only for the start. The saves further down would find a working disk, so
      // it is the block on saving that keeps the file as it was.
      std::optional<engine::platform::ScopedFileFault> fault;
      if (c.fault.error) fault.emplace(c.fault);
      EXPECT_NO_THROW(StartProcess());
    }
    const int error = log_.Find("Could not read the save file " + SavePath() + ": " + c.reason);
    ASSERT_GE(error, 0);
    EXPECT_EQ(log_.Lines()[error].level, engine::LogLevel::Error);
    // One failure line in all: no attempt at writing a new game follows the failed read.
    EXPECT_EQ(log_.Count("Could not"), 1);
    EXPECT_TRUE(SaveLoad::SavingBlocked());
    EXPECT_EQ(*SaveData::Instance, SaveData());

    // What the game does next on a record that looks new: the first-time bonus, then a save.
    SaveData::Instance->Coins += 5000;
    SaveData::Instance->IsFirstTime = false;
    // Two saves, each refused with a warning of its own, hence the count of 2 below.
    SaveLoad::SaveProgress();
    SaveLoad::SaveProgress();
    EXPECT_EQ(log_.Count("Progress is not saved: the save file " + SavePath() + " is left as it was"), 2);
    EXPECT_EQ(std::filesystem::is_regular_file(SavePath()) ? ReadFile(SavePath()) : "", before);
    EXPECT_EQ(log_.Count(kTamperWarning), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));
    // The data folder must be back before the next case, because SavePath() follows it.
    if (c.undo) c.undo(dir_);
  }
  // Readable again at the next start: the player's progress is all there.
  WriteFile(SavePath(), played);
  // A new start tries the read again, and success lifts the block on saving.
  StartProcess();
  EXPECT_FALSE(SaveLoad::SavingBlocked());
  EXPECT_EQ(SaveData::Instance->Coins, Played().Coins);
  EXPECT_EQ(SaveData::Instance->NoPlateTxt, Played().NoPlateTxt);
}

TEST_F(SaveLoadTest, DamagedFileThatCannotBeMovedAsideIsLeftAlone) {
  WriteFile(SavePath(), "{ \"Coins\": 4500, ");
  {
    // The fault stays on, so each rename in this block fails, and moving the damaged file aside
    // needs one. The save is tried under the same fault.
    engine::platform::ScopedFileFault fault({engine::platform::FileStep::Rename, 1, EROFS, true});
    StartProcess();
    SaveLoad::SaveProgress();
  }
  EXPECT_TRUE(log_.Contains("could not be moved aside (Read-only file system)", engine::LogLevel::Error));
  EXPECT_FALSE(log_.Contains("kept as"));
  // With no copy kept, writing a new game would destroy the only trace of the player's progress,
  // so saving stays blocked for this run.
  EXPECT_TRUE(SaveLoad::SavingBlocked());
  EXPECT_EQ(ReadFile(SavePath()), "{ \"Coins\": 4500, ");
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".corrupt"));
}

TEST_F(SaveLoadTest, EarlierDamagedCopiesAreKeptUnderNewNumbers) {
  // Each start leaves a valid new game, which the next text overwrites. The copies are thus named
  // .corrupt, .corrupt.1 and .corrupt.2 in the order of damage, and an empty file counts as
  // damaged too.
  const std::vector<std::string> damaged = {"", "{oops", "[1]"};
  for (const std::string& text : damaged) {
    WriteFile(SavePath(), text);
    StartProcess();
  }
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt"), damaged[0]);
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt.1"), damaged[1]);
  EXPECT_EQ(ReadFile(SavePath() + ".corrupt.2"), damaged[2]);
  EXPECT_TRUE(log_.Contains("it is kept as " + SavePath() + ".corrupt.2"));
  EXPECT_EQ(log_.Count(kTamperWarning), 0);
}

TEST_F(SaveLoadTest, NothingIsSavedBeforeTheRunHasLoadedTheFile) {
  *SaveData::Instance = Played();
  // This save goes through and gives the file that must still be unchanged at the end.
  SaveLoad::SaveProgress();
  const std::string saved = ReadFile(SavePath());

  // Another data folder, not loaded yet in this run; then no record at all.
  const std::string other = dir_ + "/other";
  std::filesystem::create_directory(other);
  engine::platform::SetPersistentDataPath(other);
  // A record full of defaults is in memory, but nothing was read from this folder. Saving it could
  // cover a real save with defaults, so it is refused.
  SaveData::Instance = std::make_unique<SaveData>();
  SaveLoad::SaveProgress();
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(log_.Count("Progress is not saved to " + SavePath() + ": the save file has not been loaded"), 1);

  engine::platform::SetPersistentDataPath(dir_);
  // Without any record, a save must neither crash nor create one.
  SaveData::Instance.reset();
  SaveLoad::SaveProgress();
  EXPECT_EQ(SaveData::Instance, nullptr);
  EXPECT_EQ(ReadFile(SavePath()), saved);
  // Counts over both refusals: one for the folder not loaded yet and one for the absent record.
  EXPECT_EQ(log_.Count("Progress is not saved to "), 2);
}

TEST_F(SaveLoadTest, StrayTempFilesOfInterruptedSavesAreRemovedAtTheNextStart) {
  *SaveData::Instance = Played();
  SaveLoad::SaveProgress();
  const SaveData saved = *SaveData::Instance;
  // What a crash after writing the temporary file and before the rename leaves behind, some of it
  // a complete newer record: none of it may replace the save.
  SaveData newer = Played();
  // Marks the newer record, so the load would show 1 coin if a leftover file were ever taken as
  // the save.
  newer.Coins = 1;
  const std::string partial = SaveData().ToJson().substr(0, 120);
  // Leftovers have a leading dot and a six-character ending. The second file is complete and
  // correctly signed, so it must be removed for its name and not for bad contents.
  const std::vector<std::string> stray = {".SavedGame.json.tmp-Ab12Cd", ".SavedGame.json.tmp-XXXXXX"};
  // Similar names that do not fit the pattern belong to someone else and must survive the cleanup.
  const std::vector<std::string> other = {"SavedGame.json.tmp", "SavedGame.json~"};
  WriteFile(dir_ + "/" + stray[0], partial);
  WriteFile(dir_ + "/" + stray[1], SignedText(newer));
  for (const std::string& name : other) WriteFile(dir_ + "/" + name, partial);

  StartProcess();
  EXPECT_EQ(*SaveData::Instance, saved);
  for (const std::string& name : stray) EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + name)) << name;
  for (const std::string& name : other) EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;
  EXPECT_TRUE(log_.Contains("Removed 2 temporary file(s) of an interrupted save beside " + SavePath()));

  // After the cleanup, a normal save and reload must still work.
  SaveData::Instance->Coins += 1;
  SaveLoad::SaveProgress();
  StartProcess();
  EXPECT_EQ(SaveData::Instance->Coins, saved.Coins + 1);
  EXPECT_EQ(log_.Count(kTamperWarning), 0);
  EXPECT_FALSE(log_.Contains("Could not", engine::LogLevel::Error));
}

TEST_F(SaveLoadTest, DeleteProgressRemovesTheFileAndANewGameFollows) {
  SaveData::Instance->Coins = 40;
  SaveLoad::SaveProgress();
  SaveLoad::DeleteProgress();
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  // Deleting when there is no file is allowed and must not be logged as an error.
  SaveLoad::DeleteProgress();
  EXPECT_FALSE(log_.Contains("", engine::LogLevel::Error));

  StartProcess();
  EXPECT_TRUE(log_.Contains("New Game Creation Successful --> " + SavePath()));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
}

TEST(SaveHashTest, KnownDigests) {
  // SHA-256 digests in lowercase hex, starting with the empty input. The last text has characters
  // beyond ASCII, so the hash must run over its UTF-8 bytes.
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"The quick brown fox jumps over the lazy dog",
       "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
      {"Schlo\xc3\x9f \xe2\x82\xac\n", "332d61a767aa71d970e2465900066490ffb07d03a1d601750f160d454b90b455"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveLoad::HashGenerator(c.text), c.digest) << c.text;
}

TEST(SaveDataTest, EightArgumentConstructorTakesTheEconomyFieldsOnly) {
  const std::vector<PlayerStats> players = {{"Crowbar", false, 2}};
  std::vector<bool> tasks(11, false);
  tasks[4] = true;
  std::vector<int> stolen(21, 0);
  stolen[7] = 3;
  const DailyRewardsSaveableData daily{{{"Day 1", true}}, "then"};

  const SaveData s(true, 6, 2, 900, players, tasks, stolen, daily);

  // Starts from the defaults and sets the eight arguments, so the comparison also shows that the
  // constructor leaves the other members at their defaults.
  SaveData expected;
  expected.RemoveAds = true;
  expected.Level = 6;
  expected.Gears = 2;
  expected.Coins = 900;
  expected.Players = players;
  expected.Tasks_Unlock = tasks;
  expected.StealItemsAmount = stolen;
  expected.dailyRewardsData = daily;
  EXPECT_EQ(s, expected);
}

// The save text is written without a JSON tree; it must stay exactly the library's four-space
// layout of the same values, for plain and awkward records alike.
TEST(SaveDataTest, TextIsTheIndentedDumpOfItsOwnValues) {
  struct Case {
    const char* name;
    std::function<void(SaveData&)> edit;
  };
  const Case cases[] = {
      {"defaults", [](SaveData&) {}},
      {"played",
       [](SaveData& s) {
         // The lowest int, written as a subtraction because 2147483648 alone does not fit in an
         // int.
         s.Coins = -2147483647 - 1;
         s.Level = 2147483647;
         s.Players = {{"Crowbar", false, 3}, {"", true, -1}};
         s.dailyRewardsData =
             DailyRewardsSaveableData{{{"Day 1", true}, {"Day 2", false}}, "12/18/2026 3:04 AM"};
         s.hashOfSaveData = std::string(64, 'a');
       }},
      {"empty lists",
       [](SaveData& s) {
         // Empty lists are printed as a bare pair of brackets with no line break, unlike filled
         // ones.
         s.StealItemsAmount.clear();
         s.Tasks_Unlock.clear();
         s.dailyRewardsData = DailyRewardsSaveableData{};
       }},
      {"escapes", [](SaveData& s) { s.NoPlateTxt = "a\"b\\c\n\t\x01\x7f/\xc3\xa9\xe2\x82\xac"; }},
      {"invalid UTF-8",
       [](SaveData& s) {
         // The literal is split because a hex escape takes in each hex digit that follows: without
         // the break, "ab" would become part of \xfe.
         s.Players = {
             {"\xff\xfe"
              "ab\xc3",
              false, 1}};
       }},
  };
  for (const Case& c : cases) {
    SaveData s;
    c.edit(s);
    const std::string text = s.ToJson();
    // The parser throws on invalid UTF-8, so the writer has to replace bad bytes for the last case
    // to get this far.
    const auto parsed = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(text, parsed.dump(4)) << c.name;
    // Stamping writes the hash into the record and returns its text in one step. A copy is used,
    // so `s` stays unstamped.
    SaveData stamped = s;
    const std::string saved = stamped.StampHash(&SaveLoad::HashGenerator);
    EXPECT_EQ(saved, stamped.ToJson()) << c.name;
    // The hash covers the reduced copy's text, not the text that is saved.
    EXPECT_EQ(stamped.hashOfSaveData, SaveLoad::HashGenerator(stamped.HashCopy().ToJson())) << c.name;
  }
  SaveData escaped;
  // Index 3 is the "escapes" case, so this depends on the order of the list. The layout check
  // alone would pass a wrongly escaped character, since the wrong text would parse and print back
  // the same; here the parsed value is compared with the original.
  cases[3].edit(escaped);
  EXPECT_EQ(nlohmann::ordered_json::parse(escaped.ToJson())["NoPlateTxt"], escaped.NoPlateTxt);
}

}  // namespace
