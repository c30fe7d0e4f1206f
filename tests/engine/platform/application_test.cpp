// Tests of the data folder resolution, the content folder and the application facts.
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "tests/engine/platform/temp_folder.h"

namespace engine::platform {
namespace {

using testing::TempFolder;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DataPathTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPersistentDataPath(""); }
  TempFolder dir_;
};

TEST_F(DataPathTest, ResolvesFromTheEnvironmentInOrder) {
  const std::string xdg = dir_ / "xdg", home = dir_ / "home";
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {xdg.c_str(), home.c_str(), xdg + "/sablewick"},
      {"", home.c_str(), home + "/.local/share/sablewick"},
      {nullptr, home.c_str(), home + "/.local/share/sablewick"},
      {nullptr, nullptr, "./sablewick-data"},
  };
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());  // the last case creates its folder here
  for (const Case& c : cases) {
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
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(PersistentDataPath(), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
  SetPersistentDataPath("");
  EXPECT_EQ(PersistentDataPath(), dir_ / "xdg/sablewick");
}

TEST(ContentPathTest, DefaultsToTheSourceContentFolderAndCanBeSet) {
  EXPECT_EQ(ContentPath(), SW_CONTENT_DIR);
  SetContentPath("/elsewhere/content");
  EXPECT_EQ(ContentPath(), "/elsewhere/content");
  SetContentPath("");
  EXPECT_EQ(ContentPath(), SW_CONTENT_DIR);
}

TEST(ApplicationTest, DescribesTheProduct) {
  EXPECT_EQ(Application().product_name, "Sablewick");
  EXPECT_EQ(Application().version, SW_VERSION);
  EXPECT_EQ(Application().platform, "Linux");
}

}  // namespace
}  // namespace engine::platform
