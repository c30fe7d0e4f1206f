// Tests of the data folder resolution, the content folder and the application facts.
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // value after setenv.
    if (const char* old = getenv(name)) old_ = old;
    // A null value removes the variable, while "" sets it to empty; the resolution test needs
    // both.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  // Empty when the variable did not exist, so that the destructor removes it instead of leaving it
  // set to "".
  std::optional<std::string> old_;
};

class DataPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationInfo info;
    info.data_folder = "somegame";
    SetApplication(info);
  }
  // Both settings last beyond the fixture, so they are cleared for whichever test runs next.
  void TearDown() override {
    SetApplication(ApplicationInfo());
    SetPersistentDataPath("");
  }
  TempDir dir_;
};

TEST_F(DataPathTest, ResolvesFromTheEnvironmentInOrder) {
  const std::string xdg = dir_ / "xdg", home = dir_ / "home";
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {xdg.c_str(), home.c_str(), xdg + "/somegame"},
      {"", home.c_str(), home + "/.local/share/somegame"},
      {nullptr, home.c_str(), home + "/.local/share/somegame"},
      {nullptr, nullptr, "./somegame-data"},
  };
  // The working folder belongs to the whole process. It is put back before dir_ goes away, so
  // later tests do not run in a removed folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());  // the last case creates its folder here
  for (const Case& c : cases) {
    // Declared inside the loop, so each case restores the environment before the next one changes
    // it.
    ScopedEnv x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    SetPersistentDataPath("");  // resolve again under this environment
    EXPECT_EQ(PersistentDataPath(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
  }
  std::filesystem::current_path(cwd);
}

TEST_F(DataPathTest, OverrideWinsAndIsCreatedOnFirstUse) {
  ScopedEnv x("XDG_DATA_HOME", (dir_ / "xdg").c_str());
  const std::string chosen = dir_ / "chosen/nested";
  SetPersistentDataPath(chosen);
  // Setting the override creates nothing; the nested folders appear when PersistentDataPath is
  // asked.
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(PersistentDataPath(), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
  SetPersistentDataPath("");
  EXPECT_EQ(PersistentDataPath(), dir_ / "xdg/somegame");
}

TEST(ContentPathTest, DefaultsToTheSourceContentFolderAndCanBeSet) {
  EXPECT_EQ(ContentPath(), SW_CONTENT_DIR);
  SetContentPath("/elsewhere/content");
  EXPECT_EQ(ContentPath(), "/elsewhere/content");
  // An empty path brings back the default, which also keeps the override from reaching later
  // tests.
  SetContentPath("");
  EXPECT_EQ(ContentPath(), SW_CONTENT_DIR);
}

TEST_F(DataPathTest, TheProgramNamesTheProductAndItsDataFolder) {
  EXPECT_EQ(Application().version, SW_VERSION);
  EXPECT_EQ(Application().platform, "Linux");
  ScopedEnv x("XDG_DATA_HOME", (dir_ / "xdg").c_str());
  ApplicationInfo info;
  info.product_name = "Some Game";
  info.data_folder = "somegame";
  SetApplication(info);
  EXPECT_EQ(Application().product_name, "Some Game");
  EXPECT_EQ(PersistentDataPath(), dir_ / "xdg/somegame");
  // A folder name that would leave the data root falls back to the engine's own.
  for (const char* bad : {"", "..", "a/b"}) {
    info.data_folder = bad;
    SetApplication(info);
    // The path was already resolved to the somegame folder, so SetApplication alone must make it
    // resolve again with the new name.
    EXPECT_EQ(PersistentDataPath(), dir_ / "xdg/untitled") << bad;
  }
}

}  // namespace
}  // namespace engine::platform
