// The save record's reader against hostile text: every case is refused with a reason and
// leaves the record as it was, or is taken exactly; nothing overflows the stack or wraps.
#include <gtest/gtest.h>

#include <string>

#include "game/state/save_data.h"

namespace {

std::string Deep(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A saved record's text with the member `name` replaced by `value` (raw JSON text).
std::string WithMember(const std::string& name, const std::string& value) {
  SaveData record;
  std::string text = record.ToJson();
  const std::string key = "\"" + name + "\": ";
  const size_t at = text.find(key);
  const size_t end = text.find_first_of(",\n", at);
  return text.substr(0, at + key.size()) + value + text.substr(end);
}

TEST(SaveDataHostileText, IsRefusedWithAReasonAndLeavesTheRecord) {
  const std::pair<std::string, const char*> cases[] = {
      {Deep(100'000), "nested too deep"},
      {WithMember("Players", Deep(100'000)), "nested too deep"},
      {WithMember("Coins", "1E400"), "not JSON"},
      {WithMember("Coins", "18446744073709551616"), "\"Coins\" has the wrong type or is out of range"},
      {WithMember("Coins", "4294967297"), "\"Coins\" has the wrong type or is out of range"},
      {WithMember("Level", "-1e400"), "not JSON"},
      {WithMember("NoPlateTxt", "\"\xc3\x28\""), "not JSON"},
  };
  for (const auto& [text, reason] : cases) {
    SaveData record;
    record.Coins = 4500;
    const SaveData before = record;
    std::string problem;
    EXPECT_FALSE(record.OverwriteFromJson(text, &problem)) << text.substr(0, 80);
    EXPECT_NE(problem.find(reason), std::string::npos) << problem;
    EXPECT_EQ(record, before);
  }
}

TEST(SaveDataHostileText, ATenMegabytePlateTextComesBackWhole) {
  SaveData record;
  record.NoPlateTxt = std::string(10u << 20, 'A');
  SaveData read;
  ASSERT_TRUE(read.OverwriteFromJson(record.ToJson()));
  EXPECT_EQ(read.NoPlateTxt, record.NoPlateTxt);
  EXPECT_EQ(read.ToJson(), record.ToJson());
}

}  // namespace
