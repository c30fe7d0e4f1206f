// Tests of the device facts and the stored device identifier.
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

// Checks the facts Device reports and the identifier it keeps in the data folder. The fixture
// gives each test an empty data folder and clears the device cache, in that order, so nothing
// found earlier is reused. Within a test, ResetDeviceCache plays the part of a restart: the next
// Device call has to go back to the file. The os-release and battery tests work on given text and
// folders and do without the fixture.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPersistentDataPath(dir_.path());
    ResetDeviceCache();
  }
  void TearDown() override {
    ResetDeviceCache();
    SetPersistentDataPath("");
  }
  TempDir dir_;
};

TEST_F(DeviceTest, ReadsTheMachine) {
  const DeviceInfo d = Device();
  EXPECT_FALSE(d.model.empty());
  // A result of 0 from rfind with position 0 means the text starts with "Linux ".
  EXPECT_EQ(d.operating_system.rfind("Linux ", 0), 0u) << d.operating_system;
  EXPECT_GE(d.processor_count, 1);
  EXPECT_GT(d.system_memory_mb, 64);
  EXPECT_EQ(d.graphics_device_name, "unknown");
  EXPECT_GE(d.battery_level, 0.0f);
  EXPECT_LE(d.battery_level, 1.0f);
}

TEST_F(DeviceTest, IdentifierIsMadeOnceAndKeptInTheDataFolder) {
  const std::string id = Device().unique_identifier;
  EXPECT_EQ(id.size(), 32u);
  // The newline is only in the file, so reading the identifier back has to strip it to give the
  // same 32 characters.
  EXPECT_EQ(ReadTextFile(dir_ / "device_id"), id + "\n");
  ResetDeviceCache();  // as on the next start
  EXPECT_EQ(Device().unique_identifier, id);

  TempDir other;
  // A second, empty data folder acts as another installation: with no file to read, a different
  // identifier must be made.
  SetPersistentDataPath(other.path());
  ResetDeviceCache();
  EXPECT_NE(Device().unique_identifier, id);
}

TEST_F(DeviceTest, TemporaryFileOfAnInterruptedIdentifierWriteIsRemoved) {
  const std::string id = Device().unique_identifier;
  ASSERT_TRUE(WriteFileAtomic(dir_ / ".device_id.tmp-k1ll3d", "half"));
  ResetDeviceCache();  // as on the next start
  EXPECT_EQ(Device().unique_identifier, id);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".device_id.tmp-k1ll3d"));
}

TEST_F(DeviceTest, DamagedIdentifierFileIsReplaced) {
  ASSERT_TRUE(WriteFileAtomic(dir_ / "device_id", "not-an-id"));
  LogCapture log;
  const std::string id = Device().unique_identifier;
  EXPECT_EQ(id.size(), 32u);
  // The warning has to name the damaged file, and the replacement must be written back, not just
  // used for this run.
  EXPECT_TRUE(log.Contains(dir_ / "device_id", LogLevel::Warning));
  EXPECT_EQ(ReadTextFile(dir_ / "device_id"), id + "\n");
}

TEST_F(DeviceTest, UnwritableDataFolderStillGivesAnIdentifierForTheRun) {
  // A plain file stands where a folder is needed, so creating the data folder fails even for root,
  // who ignores permission bits.
  ASSERT_TRUE(WriteFileAtomic(dir_ / "plain", ""));
  SetPersistentDataPath(dir_ / "plain/data");
  LogCapture log;
  const std::string id = Device().unique_identifier;
  EXPECT_EQ(id.size(), 32u);
  // Nothing could be stored, so the same value can only come from memory. There is no cache reset
  // in between, as that would lose it.
  EXPECT_EQ(Device().unique_identifier, id);
  EXPECT_TRUE(log.Contains("device identifier", LogLevel::Warning));
}

TEST_F(DeviceTest, RendererReportAndOverride) {
  SetGraphicsDevice("llvmpipe (LLVM 15.0.6, 256 bits)", 1024);
  EXPECT_EQ(Device().graphics_device_name, "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(Device().graphics_memory_mb, 1024);

  DeviceInfo phone;
  phone.model = "Phone";
  phone.operating_system = "Android OS 8.1.0 / API-27";
  phone.system_memory_mb = 2048;
  phone.battery_level = 0.15f;
  SetDeviceOverride(phone);
  EXPECT_EQ(Device().operating_system, "Android OS 8.1.0 / API-27");
  EXPECT_EQ(Device().system_memory_mb, 2048);
  EXPECT_EQ(Device().battery_level, 0.15f);
  SetDeviceOverride(std::nullopt);
  // The renderer's value is back once the override is dropped, so an override hides the reported
  // facts and does not overwrite them.
  EXPECT_EQ(Device().graphics_memory_mb, 1024);
}

TEST(OsReleaseTest, FindsThePrettyName) {
  // Matching quotes of either kind are removed and a missing key gives an empty name. A lone quote
  // has no partner, so it stays as the value.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Arch Linux'", "Arch Linux"},
      {"PRETTY_NAME=Plain", "Plain"},
      {"NAME=Thing\n", ""},
      {"", ""},
      {"PRETTY_NAME=\"", "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(OsReleasePrettyName(c.text), c.expected) << c.text;
}

TEST(BatteryTest, AveragesBatteriesAndIgnoresOtherSupplies) {
  TempDir root;
  // Builds one supply in the layout of Linux's power_supply folder: a folder with a type file and
  // a capacity file. An empty capacity leaves that file out.
  auto supply = [&](const std::string& name, const std::string& type, const std::string& capacity) {
    std::filesystem::create_directory(root / name);
    std::ofstream(root / (name + "/type")) << type << "\n";
    if (!capacity.empty()) std::ofstream(root / (name + "/capacity")) << capacity << "\n";
  };
  EXPECT_EQ(BatteryLevelUnder(root.path()), std::nullopt);
  EXPECT_EQ(BatteryLevelUnder(root / "missing"), std::nullopt);
  supply("AC", "Mains", "");
  supply("hidpp_battery_0", "Battery", "garbage");
  // Too large for a 64-bit integer. Like the garbage above it must count as no reading, so the
  // result stays empty instead of becoming 0 or full.
  supply("BAT9", "Battery", "99999999999999999999");
  EXPECT_EQ(BatteryLevelUnder(root.path()), std::nullopt);
  supply("BAT0", "Battery", "15");
  EXPECT_FLOAT_EQ(BatteryLevelUnder(root.path()).value_or(-1.0f), 0.15f);
  supply("BAT1", "Battery", "35");
  // (15 + 35) / 2 is 25 percent. Counting the two unreadable batteries as zero would give 0.125.
  EXPECT_FLOAT_EQ(BatteryLevelUnder(root.path()).value_or(-1.0f), 0.25f);
}

}  // namespace
}  // namespace engine::platform
