// Device limits: the version pass, the Any pass, the three hardware tests and the switches
// they set, as a table of devices against small records.
#include "ads/device_settings_manager.h"
#include "tests/ads/ads_fixture.h"

namespace {

// An entry: os, memory / graphics thresholds and the battery threshold (nullopt: leave it out).
std::string Entry(const std::string& os, int ram, int gfx, std::optional<int> battery,
                  const std::string& low_ram, const std::string& low_gfx, const std::string& low_battery,
                  int inner_battery = 50) {
  // The battery threshold can appear at two levels: inside deviceHardware, always written here,
  // and on the entry itself, written only when battery is given. The different defaults let a case
  // show which one is used. At 25% charge, an entry value of 20 stays quiet where the inner 50
  // would fire.
  std::string e =
      "{\"os\": \"" + os + "\", \"deviceHardware\": {\"threshold_SystemMemory\": " + std::to_string(ram) +
      ", \"onLowMemorySettings\": " + low_ram + ", \"threshold_GraphicsMemory\": " + std::to_string(gfx) +
      ", \"onlowGraphicsMemorySettings\": " + low_gfx +
      ", \"threshold_BatteryLevel\": " + std::to_string(inner_battery) +
      ", \"onLowBatterySettings\": " + low_battery + "}";
  if (battery) e += ", \"threshold_BatteryLevel\": " + std::to_string(*battery);
  return e + "}";
}
// The four combinations of the two flags a fired test can set. Giving each hardware test of an
// entry a different one shows which test had the last word.
const std::string kLowEnd = "{\"lowEndDevice\": true, \"limitAds\": false}";
const std::string kLimit = "{\"lowEndDevice\": false, \"limitAds\": true}";
const std::string kBoth = "{\"lowEndDevice\": true, \"limitAds\": true}";
const std::string kNone = "{\"lowEndDevice\": false, \"limitAds\": false}";

// Joins ready-made entries into a whole record. The two lists are pasted in as text, so several
// entries need commas between them and an empty string gives an empty list. Each settings block
// turns on a different single switch, so the switches reveal which block was copied.
std::string Record(const std::string& platform, const std::string& android, const std::string& ios) {
  // Low-end: only banners; limited: only rewarded; low memory: only interstitials.
  return "{\"platform\": \"" + platform + "\", \"androidSettings\": [" + android + "], \"iosSettings\": [" +
         ios +
         "], \"lowEndDeviceSettings\": {\"banner\": true}, \"limitadsettings\": {\"RewardedAd\": true},"
         " \"lowMemorySettings\": {\"interstitialAd\": true}}";
}

class DeviceSettingsTest : public AdsFixture {
 protected:
  // Each call creates a new object with its own manager, so nothing parsed earlier is carried
  // over. Reports go into device_reports instead of the manager's usual outlet.
  DeviceSettingsManager& Manager() {
    engine::SceneObject* o = engine.active_scene().CreateRoot("RemoteDeviceSettings");
    DeviceSettingsManager* m = o->AddComponent<DeviceSettingsManager>();
    m->report = [this](const std::string& name) { device_reports.push_back(name); };
    return *m;
  }
  std::vector<std::string> device_reports;
};

// Each case describes a device and a record, then states the two flags and the exact reports in
// order. The switches are not listed, since they follow from the flags, with one exception handled
// in the loop.
TEST_F(DeviceSettingsTest, ClassifiesDevicesAgainstTheRecord) {
  struct Case {
    const char* name;
    std::string os;
    int ram, gfx;
    float battery;
    std::string json;
    bool low_end, limited;
    std::vector<std::string> reports;
  };
  const std::string a81 = "Android OS 8.1 / API-27";
  // The report shows which pass fired. An Android version match carries the device's own text up
  // to the slash, an iOS match the enum name, and an Any entry "Any". In the case with two Any
  // entries, memory of 3000 passes the version's 1024, then falls under 4096 (limited) and equals
  // 3000 (low-end). Both are reported, and the second one's flags replace the first's.
  const std::vector<Case> cases = {
      {"memory equal to the threshold is low on Android",
       a81,
       2048,
       2048,
       0.9f,
       Record("Android", Entry("Android_8_1", 2048, 512, 20, kLowEnd, kNone, kNone), ""),
       true,
       false,
       {"LOW_RAM_OS_Android OS 8.1_RAM_2048"}},
      {"memory equal to the threshold is not low on iOS",
       "iPhone OS 14.2",
       2048,
       2048,
       0.9f,
       Record("Ios", "", Entry("IOS_14", 2048, 512, 20, kLowEnd, kNone, kNone)),
       false,
       false,
       {}},
      {"below it on iOS, reported with the enum name",
       "iPhone OS 14.2",
       2047,
       2048,
       0.9f,
       Record("Ios", "", Entry("IOS_14", 2048, 512, 20, kLowEnd, kNone, kNone)),
       true,
       false,
       {"LOW_RAM_OS_IOS_14_RAM_2047"}},
      {"battery 15% under a threshold of 20",
       a81,
       4096,
       2048,
       0.15f,
       Record("Android", Entry("Android_8_1", 1024, 512, 20, kNone, kNone, kLimit), ""),
       false,
       true,
       {"LOW_BATTERY_OS_Android OS 8.1_BATTERY_0.15"}},
      {"battery 25% over a threshold of 20",
       a81,
       4096,
       2048,
       0.25f,
       Record("Android", Entry("Android_8_1", 1024, 512, 20, kNone, kNone, kLimit), ""),
       false,
       false,
       {}},
      {"threshold 0 does not fire above 0",
       a81,
       4096,
       2048,
       0.01f,
       Record("Android", Entry("Android_8_1", 1024, 512, 0, kNone, kNone, kLimit), ""),
       false,
       false,
       {}},
      {"threshold 0 fires at 0",
       a81,
       4096,
       2048,
       0.0f,
       Record("Android", Entry("Android_8_1", 1024, 512, 0, kNone, kNone, kLimit), ""),
       false,
       true,
       {"LOW_BATTERY_OS_Android OS 8.1_BATTERY_0"}},
      {"an entry without its own battery threshold gets 20",
       a81,
       4096,
       2048,
       0.18f,
       Record("Android", Entry("Android_8_1", 1024, 512, std::nullopt, kNone, kNone, kLimit, 5), ""),
       false,
       true,
       {"LOW_BATTERY_OS_Android OS 8.1_BATTERY_0.18"}},
      {"later tests win: battery over graphics over memory",
       a81,
       1000,
       256,
       0.1f,
       Record("Android", Entry("Android_8_1", 1024, 512, 20, kBoth, kLowEnd, kNone), ""),
       false,
       false,
       {"LOW_RAM_OS_Android OS 8.1_RAM_1000", "LOW_GRAPHICS_OS_Android OS 8.1_GRAPHICS_MEMORY_256",
        "LOW_BATTERY_OS_Android OS 8.1_BATTERY_0.1"}},
      {"a test fired in the version pass: Any is not examined",
       a81,
       1000,
       2048,
       0.9f,
       Record("Android",
              Entry("Any", 4096, 4096, 20, kLimit, kLimit, kLimit) + "," +
                  Entry("Android_8_1", 1024, 512, 20, kLowEnd, kNone, kNone),
              ""),
       true,
       false,
       {"LOW_RAM_OS_Android OS 8.1_RAM_1000"}},
      {"version matched but passed: every Any entry is tested in order",
       a81,
       3000,
       2048,
       0.9f,
       Record("Android",
              Entry("Android_8_1", 1024, 512, 20, kLowEnd, kNone, kNone) + "," +
                  Entry("Any", 4096, 512, 20, kLimit, kNone, kNone) + "," +
                  Entry("Any", 3000, 512, 20, kLowEnd, kNone, kNone),
              ""),
       true,
       false,
       {"LOW_RAM_OS_Any_RAM_3000", "LOW_RAM_OS_Any_RAM_3000"}},
      {"another platform's version only reaches Any",
       "Android OS 12 / API-31",
       1000,
       2048,
       0.9f,
       Record("Android", Entry("Android_8_1", 2048, 512, 20, kLowEnd, kNone, kNone), ""),
       false,
       false,
       {}},
      {"an empty list changes nothing",
       a81,
       10,
       10,
       0.0f,
       Record("Ios", Entry("Any", 2048, 512, 20, kBoth, kBoth, kBoth), ""),
       false,
       false,
       {}},
      {"an unknown graphics figure (0) is not low",
       a81,
       4096,
       0,
       0.9f,
       Record("Android", Entry("Android_8_1", 1024, 512, 20, kNone, kLimit, kNone), ""),
       false,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flags and switches live in shared state, so without this a case that expects no change would
    // see the previous case's result.
    AdState::ResetForTests();
    SetDevice(c.os, c.ram, c.gfx, c.battery);
    device_reports.clear();
    DeviceSettingsManager& m = Manager();
    ASSERT_NO_THROW(m.GetJson(c.json));
    EXPECT_EQ(AdState::Get().isLowEndDevice, c.low_end);
    EXPECT_EQ(AdState::Get().limitAds, c.limited);
    EXPECT_EQ(device_reports, c.reports);
    // Three reports occur only in the case where memory, graphics and battery all fire. Its last
    // flags are both false, but the battery test, having neither flag set, copies no switches, so
    // the low-end set from the graphics test remains.
    if (c.reports.size() == 3) {
      // The flags are the battery test's (none), the switches the graphics test's copy (low-end).
      EXPECT_TRUE(AdState::Get().showBannerAd);
      EXPECT_FALSE(AdState::Get().showRewardedAd);
      continue;
    }
    // The switches: limited wins over low-end; neither leaves them all on.
    EXPECT_EQ(AdState::Get().showRewardedAd, c.limited || !c.low_end);
    // With the blocks built by Record, limited leaves only rewarded ads on, low-end only banners,
    // and neither flag leaves all three on.
    EXPECT_EQ(AdState::Get().showBannerAd, !c.limited);
    EXPECT_EQ(AdState::Get().showInterstitialAd, !c.limited && !c.low_end);
  }
}

// Separates text that is wrong from text that is absent. The first must throw DeviceSettingsError;
// the second is accepted and leaves the state as it was.
TEST_F(DeviceSettingsTest, UnreadableRecordsThrowAndEmptyOnesChangeNothing) {
  DeviceSettingsManager& m = Manager();
  // In order: broken syntax, an unknown platform, no platform, a root that is not an object, an
  // unknown os name, and a threshold given as text.
  for (const char* bad :
       {"{not json", "{\"platform\": \"Windows\"}", "{}", "[1]",
        "{\"platform\": \"Android\", \"androidSettings\": [{\"os\": \"Android_99\"}]}",
        "{\"platform\": \"Android\", \"androidSettings\": [{\"os\": \"Any\", \"deviceHardware\": "
        "{\"threshold_SystemMemory\": \"lots\"}}]}"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(m.GetJson(bad), DeviceSettingsError);
  }
  // This device would be low in memory, graphics and battery under ordinary thresholds, so
  // unchanged flags show that no thresholds were applied.
  SetDevice("Android OS 8.1", 10, 10, 0.0f);
  for (const char* empty : {"", "  \n", "null"}) {
    AdState::ResetForTests();
    EXPECT_NO_THROW(m.GetJson(empty));
    EXPECT_FALSE(AdState::Get().isLowEndDevice);
    EXPECT_TRUE(AdState::Get().showStaticAd);
  }
  // Unlike GetJson, this call logs the failure instead of throwing. The log is not cleared in this
  // test, so a count of 1 also shows that the throwing calls above did not write this line.
  m.GetJsonText("{broken");
  EXPECT_EQ(log.Count("Device settings cannot be read"), 1);
}

TEST_F(DeviceSettingsTest, LowMemorySettingsCopyTheSwitchesAndReportTheCurrentAndroidDevice) {
  SetDevice("Android OS 8.1", 1000, 2048, 0.9f);
  DeviceSettingsManager& m = Manager();
  // Memory of 1000 is above the threshold of 512, and graphics and battery pass as well. No test
  // fires, so the report and switches seen later come from ApplyLowMemorySettings alone.
  m.GetJson(Record("Android", Entry("Android_8_1", 512, 512, 20, kLowEnd, kNone, kNone), ""));
  ASSERT_TRUE(device_reports.empty());
  m.ApplyLowMemorySettings();
  // This report uses the enum name, not the device's own text as in the classification reports.
  EXPECT_EQ(device_reports, std::vector<std::string>{"LOW_MEMORY_OS_Android_8_1"});
  EXPECT_TRUE(AdState::Get().showInterstitialAd);
  EXPECT_FALSE(AdState::Get().showBannerAd);
  // Low memory changes which ads may show but does not mark the device as low-end.
  EXPECT_FALSE(AdState::Get().isLowEndDevice);

  // On iOS no Android device is current: the switches are copied without a report.
  device_reports.clear();
  // Clears the switches copied in the first half; otherwise the final banner check would pass
  // without the iOS copy.
  AdState::ResetForTests();
  SetDevice("iPhone OS 13", 4000, 2048, 0.9f);
  // A separate manager, because the first one still has Android_8_1 as its current device.
  DeviceSettingsManager& ios = Manager();
  ios.GetJson(Record("Ios", "", Entry("IOS_13", 512, 512, 20, kLowEnd, kNone, kNone)));
  ios.ApplyLowMemorySettings();
  EXPECT_TRUE(device_reports.empty());
  EXPECT_FALSE(AdState::Get().showBannerAd);
}

// Parses a record, saves it, and parses the saved text again. Comparing texts works because saving
// writes defaults out in full, so a second round must reproduce the first exactly.
TEST_F(DeviceSettingsTest, SaveJsonIsTheInverseOfParsing) {
  DeviceSettingsManager& m = Manager();
  const std::string json = Record("Ios", Entry("Android_7_0", 1000, 300, 30, kLowEnd, kLimit, kBoth),
                                  Entry("IOS_12", 900, 200, std::nullopt, kNone, kLowEnd, kLimit));
  std::optional<DeviceSettings> parsed = ParseDeviceSettings(json);
  ASSERT_TRUE(parsed);
  const std::string saved = m.SaveJson(*parsed);
  EXPECT_TRUE(log.Contains("Json String: " + saved));
  EXPECT_EQ(DeviceSettingsToJson(*ParseDeviceSettings(saved)), saved);
  // The iOS entry was built without its own battery threshold, so parsing fills in 20 and not the
  // 50 written inside deviceHardware.
  EXPECT_EQ(parsed->iosSettings[0].deviceHardware.threshold_BatteryLevel, 20);
  EXPECT_EQ(parsed->androidSettings[0].deviceHardware.onlowGraphicsMemorySettings.limitAds, true);
}

// Guards the shipped file against edits the parser would reject. It checks only that the record
// can be read, not its values.
TEST_F(DeviceSettingsTest, TheShippedDefaultRecordParses) {
  std::optional<std::string> text =
      engine::platform::ReadTextFile(std::string(SW_SOURCE_DIR) + "/content/device_settings_default.json");
  // Stops here if the file is missing, since the next line dereferences the optional.
  ASSERT_TRUE(text);
  EXPECT_NO_THROW(ParseDeviceSettings(*text));
}

}  // namespace
