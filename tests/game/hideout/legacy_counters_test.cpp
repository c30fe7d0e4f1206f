// The legacy counters: DataHolder and RobberInventory with their file "save.data" and the
// preference "CarList", and Data_Preferences with its keys.
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/preference_store.h"
#include "engine/ui/graphic.h"
#include "game/hideout/data_holder.h"
#include "game/hideout/data_preferences.h"
#include "game/hideout/robber_inventory.h"
#include "tests/support/game_fixture.h"

namespace {

namespace prefs = engine::platform;
using Json = nlohmann::json;

// Checks the older counters against what really reaches the disk: coins and mission in
// "save.data", the inventory under a preference key, and the settings in the preference store.
// DataHolder and RobberInventory work on the same file and key, so tests often write through one
// and read through the other. Dropping the loaded preferences stands for a restart, after which
// only stored values remain. Failures are produced for real, with damaged texts, a file size limit
// and a folder in the file's place, and the log tells which outcome the code reported.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream is a temporary and closes at the end of the statement, so
// the text is written before the next line runs.
void Spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Makes every write to a regular file beyond `bytes` fail in this process (root included).
struct FileSizeLimit {
  // The order matters: the old limit is read first to be restored later, and SIGXFSZ is ignored
  // before the limit drops, because by default that signal ends the process. Once ignored, an
  // oversized write returns an error instead.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    previous = signal(SIGXFSZ, SIG_IGN);
    rlimit r = old;
    // Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft one
    // again without special rights.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
  }
  rlimit old{};
  sighandler_t previous;
};

class LegacyTest : public GameFixture {
 protected:
  // The preference store outlives a single test, so it is dropped here and the next test does not
  // see this one's values.
  ~LegacyTest() override { prefs::ResetPreferences(); }

  void LoadScene() {
    Load("LegacyTiny");
    holder = DataHolder::Instance.get();
    robber = engine.Find("/Robber")->GetComponent<RobberInventory>();
  }
  std::string DataFile() const { return data_dir + "/save.data"; }
  // Parsing throws on a missing or damaged file, so this is for places where a complete one is
  // expected.
  Json FileJson() const { return Json::parse(Slurp(DataFile())); }

  DataHolder* holder = nullptr;
  RobberInventory* robber = nullptr;
};

TEST_F(LegacyTest, FirstHolderIsKeptAndLoadsLaterOnesGo) {
  LoadScene();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->scene_object()->name, "Holder");
  // Being in the persistent scene is what lets the holder outlive a change of scene.
  EXPECT_EQ(holder->scene_object()->scene(), &engine.persistent_scene());
  EXPECT_EQ(log.Count("No save file found!"), 1);  // the holder at once; the robbers on their first frame
  Frames(1);
  // One line from the holder and two more from the first frame make three.
  EXPECT_EQ(log.Count("No save file found!"), 3);
  EXPECT_EQ(engine.Find("/Extra"), nullptr);  // the second DataHolder destroyed its object
  EXPECT_EQ(RobberInventory::Instance.get(), robber);
  // A missing file leaves the counters unset instead of at zero, which is why the calls below have
  // to be refused.
  EXPECT_FALSE(holder->GData.has_value());

  // Without a GameData the counters have nothing to work on.
  holder->AddCurrency(10);
  holder->SetCurrencyValue(engine.Find("/Label"));
  EXPECT_TRUE(log.Contains("has no GameData yet", engine::LogLevel::Warning));
  EXPECT_FALSE(std::filesystem::exists(DataFile()));
  EXPECT_EQ(engine.Find("/Label")->GetComponent<engine::ui::TextLabel>()->text, "-");
}

TEST_F(LegacyTest, CoinsGoToTheFileAndComeBackWithoutTouchingTheRealBalance) {
  LoadScene();
  Frames(1);
  robber->AddCurrency(20);
  EXPECT_TRUE(log.Contains("Game saved!"));
  // Adding 20 gives 25, so the robber already stood at 5 coins and mission 2 although no file was
  // found.
  EXPECT_EQ(FileJson(), (Json{{"Coins", 25}, {"CurrentMission", 2}}));

  // The holder reads the file the robber has just written.
  holder->LoadGame();
  EXPECT_TRUE(log.Contains("Game loaded!"));
  ASSERT_TRUE(holder->GData.has_value());
  EXPECT_EQ(holder->GData->Coins, 25);
  EXPECT_EQ(holder->GData->CurrentMission, 2);
  holder->SetCurrencyValue(engine.Find("/Label"));
  EXPECT_EQ(engine.Find("/Label")->GetComponent<engine::ui::TextLabel>()->text, "25");
  EXPECT_TRUE(log.Contains("Gdata value is: 25"));

  holder->AddCurrency(INT_MAX);  // kept at the top of the range instead of wrapping round
  EXPECT_EQ(holder->GData->Coins, INT_MAX);
  // INT_MAX + INT_MIN is -1, so the balance is capped at the range of int but not held at zero.
  holder->AddCurrency(INT_MIN);
  EXPECT_EQ(FileJson()["Coins"], -1);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));  // the real save file is not involved
  EXPECT_EQ(SaveData::Instance, nullptr);
}

TEST_F(LegacyTest, ALoadRemovesTheTemporaryFileOfACutOffWrite) {
  LoadScene();
  Frames(1);
  robber->AddCurrency(20);
  const std::string stray = data_dir + "/.save.data.tmp-4242";
  // Cut off in the middle. Its 9 coins must not be taken over; the 25 in the real file count.
  Spit(stray, "{\"Coins\": 9");
  holder->LoadGame();
  EXPECT_FALSE(std::filesystem::exists(stray));
  ASSERT_TRUE(holder->GData.has_value());
  EXPECT_EQ(holder->GData->Coins, 25);
}

TEST_F(LegacyTest, InventoryIsKeptUnderCarListAndDeletedWithTheFile) {
  LoadScene();
  Frames(1);
  holder->GData = GameData{7, 1};
  // Puts a file on disk so that DeleteSaveData has something to remove later.
  holder->SaveGame();
  engine::SceneObject* label = engine.Find("/Label");
  // One entry with a scene object and one without: the object is stored as its path, the missing
  // one as an empty string.
  holder->InventoryList = {{3, true, label, 12.5f}, {20, false, nullptr, 0}};
  holder->SaveInventory();

  prefs::ResetPreferences();  // as on the next start: only what reached the disk is there
  const Json stored = Json::parse(prefs::Preferences().GetString("CarList"));
  EXPECT_EQ(stored,
            Json::parse(R"({"list": [{"StolenItemID": 3, "Stolen": true, "Item": "/Label", "Price": 12.5},
                                            {"StolenItemID": 20, "Stolen": false, "Item": "", "Price": 0}]})"));
  robber->LoadInventory();
  ASSERT_EQ(robber->InventoryList.size(), 2u);
  // The stored path is looked up in the scene again and has to lead to the same object.
  EXPECT_EQ(robber->InventoryList[0].Item.get(), label);
  EXPECT_FLOAT_EQ(robber->InventoryList[0].Price, 12.5f);
  EXPECT_FALSE(robber->InventoryList[1].Stolen);

  robber->DeleteSaveData();
  EXPECT_FALSE(std::filesystem::exists(DataFile()));
  EXPECT_TRUE(robber->InventoryList.empty());
  prefs::ResetPreferences();
  EXPECT_FALSE(prefs::Preferences().HasKey("CarList"));

  // The closing brace is missing and the ID is a text, so nothing of it may end up in the list.
  prefs::Preferences().SetString("CarList", "{\"list\": [{\"StolenItemID\": \"x\"}]");
  holder->LoadInventory();
  EXPECT_TRUE(holder->InventoryList.empty());
  EXPECT_TRUE(log.Contains("\"CarList\" is damaged", engine::LogLevel::Warning));
}

TEST_F(LegacyTest, ADamagedFileIsKeptBesideAndTheCountersStartFromDefaults) {
  // Each text fails differently: empty, not JSON, an array instead of an object, a text for a
  // number, a number too large for int, a missing key and a cut-off file.
  const std::vector<std::string> damaged = {
      "",
      "garbage",
      "[1, 2]",
      R"({"Coins": "many", "CurrentMission": 1})",
      R"({"Coins": 99999999999, "CurrentMission": 1})",
      R"({"Coins": 3})",
      R"({"Coins": 3, "Curr)",
  };
  LoadScene();
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    log.Clear();
    Spit(DataFile(), text);
    // Values other than the defaults, so the zeros below must have been set by the load.
    holder->GData = GameData{50, 5};
    holder->LoadGame();
    EXPECT_TRUE(log.Contains("is damaged", engine::LogLevel::Warning));
    EXPECT_FALSE(log.Contains("Game loaded!"));
    ASSERT_TRUE(holder->GData.has_value());
    EXPECT_EQ(holder->GData->Coins, 0);
    EXPECT_EQ(holder->GData->CurrentMission, 0);
    // The damaged text is kept unchanged beside the file; each round replaces the copy of the one
    // before.
    EXPECT_EQ(Slurp(DataFile() + ".corrupt"), text);
    holder->AddCurrency(4);  // and the counters work again
    EXPECT_EQ(FileJson()["Coins"], 4);
  }
}

TEST_F(LegacyTest, AFailedWriteKeepsThePreviousFileAndIsNotReportedAsSaved) {
  LoadScene();
  holder->GData = GameData{10, 1};
  holder->SaveGame();
  const std::string before = Slurp(DataFile());
  log.Clear();
  {
    // Four bytes are too few for the saved counters, so the write fails partway. The block ends
    // the limit before the results are read.
    FileSizeLimit limit(4);
    holder->AddCurrency(5);
  }
  EXPECT_TRUE(log.Contains("Could not save the game to", engine::LogLevel::Error));
  EXPECT_FALSE(log.Contains("Game saved!"));
  EXPECT_EQ(Slurp(DataFile()), before);
  // A failed write must also clear away its own temporary file.
  for (const auto& entry : std::filesystem::directory_iterator(data_dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  // A folder where the file should be: the write fails and the folder stays as it was.
  std::filesystem::remove(DataFile());
  std::filesystem::create_directory(DataFile());
  // Gives the folder some content, so that emptying or replacing it would be noticed.
  Spit(DataFile() + "/inside", "x");
  log.Clear();
  holder->SaveGame();
  EXPECT_TRUE(log.Contains("Could not save the game to", engine::LogLevel::Error));
  EXPECT_EQ(Slurp(DataFile() + "/inside"), "x");

  log.Clear();
  Frames(1);  // the robbers' first frame: they find no file to read
  robber->AddCurrency(1);
  EXPECT_TRUE(log.Contains("Could not save the game to", engine::LogLevel::Error));
  EXPECT_FALSE(log.Contains("Game saved!"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFile()));
}

TEST_F(LegacyTest, TheFileNameMustBeAPlainName) {
  LoadScene();
  // The last name needs its explicit length of 3, or the text would end at the zero byte and be a
  // plain "a".
  const std::vector<std::string> names = {
      "", "../x", "a/b", "..", "/tmp/x", std::string(10000, 'n'), std::string("a\0b", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 20));
    log.Clear();
    holder->saveFilePath = name;
    holder->GData = GameData{1, 1};
    holder->LoadGame();
    holder->SaveGame();
    holder->DeleteSaveData();
    // One refusal each for loading, saving and deleting.
    EXPECT_EQ(log.Count("is not a plain file name"), 3);
    EXPECT_FALSE(log.Contains("Game saved!"));
  }
  // This is where "../x" would have ended up, outside the data folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir).parent_path() / "x"));
  holder->saveFilePath = "%s%n";  // odd but plain: kept inside the data folder
  holder->LoadGame();
  holder->SaveGame();
  EXPECT_TRUE(std::filesystem::exists(data_dir + "/%s%n"));
}

TEST_F(LegacyTest, PreferencesHoldTheSettingsUnderTheirKeys) {
  Load("LegacyTiny");
  // Stored before Data_Preferences is first asked for, so the 70 shows that a stored value wins
  // over the default.
  prefs::Preferences().SetInt("score", 70);
  Data_Preferences* p = Data_Preferences::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->scene_object()->name, "Data_Preferences");
  EXPECT_EQ(Data_Preferences::Instance(), p);
  EXPECT_EQ((std::vector<int>{p->Level(), p->LevelUnlock(), p->Score(), p->RateUs(), p->Control(),
                              p->Sword1Unlock(), p->Sword2Unlock(), p->SwordSelected()}),
            (std::vector<int>{1, 1, 70, 1, 1, 0, 0, 1}));

  p->SetLevel(4);
  p->SetSword2Unlock(1);
  prefs::ResetPreferences();  // read back from the disk
  const std::vector<std::pair<const char*, int>> stored = {
      {"level", 4},   {"levelUnlock", 1},  {"score", 70},      {"rateUs", 1},
      {"control", 1}, {"sword1Unlock", 0}, {"sword2Unlock", 1}};
  // The fallback of -99 is not among the expected values, so a key that was never written fails
  // the check.
  for (const auto& [key, value] : stored) EXPECT_EQ(prefs::Preferences().GetInt(key, -99), value) << key;

  // Reset clears the whole store, other screens' keys included, and reads the defaults again.
  prefs::Preferences().SetInt("Controls", 2);
  p->Reset();
  EXPECT_FALSE(prefs::Preferences().HasKey("Controls"));
  EXPECT_EQ(p->Level(), 1);
  EXPECT_EQ(p->Sword2Unlock(), 0);
  // Read from the disk again, to show that the clearing was stored and not just done in memory.
  prefs::ResetPreferences();
  EXPECT_FALSE(prefs::Preferences().HasKey("level"));
}

}  // namespace
