// Reads of outside data are bounded: only regular files, up to a size, and JSON text up to a
// nesting depth. Hostile inputs get a clear error at once, never a hang or a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"
#include "engine/platform/preference_store.h"
#include "tests/support/temp_dir.h"

namespace engine::platform {
namespace {

using test_support::TempDir;

void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string Nested(int depth, const char* open = "[", const char* close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(ReadLimits, OnlyRegularFilesUpToTheLimitAreRead) {
  TempDir dir;
  WriteRaw(dir / "ten", "0123456789");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    size_t limit;
    const char* reason;  // empty: read
  };
  const Case cases[] = {
      {dir / "ten", 10, ""},
      {dir / "ten", 9, "larger than 9 bytes"},
      {dir / "fifo", 100, "not a regular file"},  // returns at once: nothing waits for a writer
      {"/dev/zero", 100, "not a regular file"},   // never read until memory runs out
      {dir / "folder", 100, "Is a directory"},
      {dir / "missing", 100, "No such file or directory"},
  };
  for (const Case& c : cases) {
    FileError error;
    const std::optional<std::string> text = ReadFileUpTo(c.path, c.limit, &error);
    if (*c.reason == '\0') {
      EXPECT_EQ(text, "0123456789") << c.path;
      continue;
    }
    EXPECT_FALSE(text) << c.path;
    EXPECT_EQ(error.path, c.path);
    EXPECT_EQ(error.reason, c.reason) << c.path;
  }
}

TEST(ReadLimits, ATenMegabyteTextIsReadWholeAndALargerOneThanTheLimitIsRefused) {
  TempDir dir;
  const std::string big(10u << 20, 'x');
  WriteRaw(dir / "big", big);
  EXPECT_EQ(ReadTextFile(dir / "big"), big);
  // Sparse, so the test does not write the whole limit out.
  {
    std::ofstream f(dir / "huge", std::ios::binary);
    f.seekp(static_cast<std::streamoff>(kMaxReadBytes));
    f << 'x';
  }
  FileError error;
  EXPECT_FALSE(ReadTextFile(dir / "huge", &error));
  EXPECT_EQ(error.reason, "larger than " + std::to_string(kMaxReadBytes) + " bytes");
}

TEST(JsonText, RefusesDeepNestingBeforeParsingAndCountsOnlyStructure) {
  struct Case {
    std::string text;
    bool within;
  };
  const Case cases[] = {
      {Nested(kMaxJsonDepth), true},
      {Nested(kMaxJsonDepth + 1), false},
      {Nested(100'000), false},
      {Nested(kMaxJsonDepth / 2, "{\"a\":[", "]}"), true},
      {Nested(kMaxJsonDepth, "{\"a\":[", "]}"), false},
      // Brackets inside strings, after escaped quotes and backslashes, are text.
      {"[\"" + std::string(1000, '[') + "\\\"[[\\\\\"]", true},
      {"[\"\\\\\"" + Nested(kMaxJsonDepth) + "]", false},
      // Unbalanced closing brackets cannot buy depth back.
      {"]]]]" + Nested(kMaxJsonDepth + 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonDepthWithin(c.text), c.within) << c.text.substr(0, 60);

  std::string error;
  EXPECT_TRUE(ParseJsonText(Nested(100'000), &error).is_discarded());
  EXPECT_EQ(error, "nested deeper than 512 levels");
  EXPECT_EQ(ParseJsonText(Nested(3)), nlohmann::json::parse("[[[]]]"));
}

TEST(JsonText, HostileScalarsAreErrorsOrKeptExact) {
  const std::pair<const char*, const char*> refused[] = {
      {"1E400", "number overflow"},
      {"[-1e400]", "number overflow"},
      {"\"\xff\xfe\"", "invalid string: ill-formed UTF-8 byte"},
      {"{\"a\": 1", "syntax error"},
      {"", "syntax error"},
  };
  for (const auto& [text, expected] : refused) {
    std::string error;
    EXPECT_TRUE(ParseJsonText(text, &error).is_discarded()) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << text << ": " << error;
  }
  // 2^64 does not fit a whole-number type: it arrives as a real number, never wrapped to 0.
  const nlohmann::json big = ParseJsonText("18446744073709551616");
  EXPECT_TRUE(big.is_number_float());
  EXPECT_EQ(ParseJsonText("18446744073709551615").get<std::uint64_t>(), UINT64_MAX);
}

// Configuration numbers are checked against their field's range, never cut or wrapped: a refused
// one leaves the default and says what it was and what it must be.
TEST(JsonText, ConfigurationNumbersOutsideTheirFieldAreRefusedAndTheDefaultKept) {
  struct Case {
    const char* text;
    bool accepted;
    double value;  // read into the field (when accepted)
  };
  const Case ints[] = {
      {"7", true, 7},
      {"3.0", true, 3},
      {"4294967295", true, 4294967295.0},
      {"4294967296", false, 0},
      {"-1", false, 0},
      {"18446744073709551615", false, 0},
      {"18446744073709551616", false, 0},
      {"1e300", false, 0},
      {"2.5", false, 0},
      {"\"7\"", false, 0},
      {"true", false, 0},
      {"null", true, 42},  // no value: the default stays, no error
  };
  for (const Case& c : ints) {
    const nlohmann::json object = {{"seed", ParseJsonText(c.text)}};
    uint32_t seed = 42;
    std::string error;
    EXPECT_EQ(ReadJsonNumber(object, "seed", seed, uint32_t{0}, UINT32_MAX, &error), c.accepted) << c.text;
    EXPECT_EQ(seed, c.accepted ? static_cast<uint32_t>(c.value) : 42u) << c.text;
    if (!c.accepted)
      EXPECT_EQ(error.rfind("\"seed\" is ", 0), 0u) << error;
    else
      EXPECT_EQ(error, "");
  }
  const Case reals[] = {
      {"0.25", true, 0.25}, {"1", true, 1},      {"1.0000001", false, 0},
      {"-0.5", false, 0},   {"1e308", false, 0}, {"[0.5]", false, 0},
  };
  for (const Case& c : reals) {
    const nlohmann::json object = {{"fill_rate", ParseJsonText(c.text)}};
    double rate = 0.9;
    std::string error;
    EXPECT_EQ(ReadJsonNumber(object, "fill_rate", rate, 0.0, 1.0, &error), c.accepted) << c.text;
    EXPECT_EQ(rate, c.accepted ? c.value : 0.9) << c.text;
  }
  // A float field never sees a double beyond its range.
  float seconds = 3;
  std::string error;
  EXPECT_FALSE(ReadJsonNumber(nlohmann::json{{"s", 1e300}}, "s", seconds, 0.0f, 600.0f, &error));
  EXPECT_EQ(seconds, 3.0f);
  EXPECT_EQ(error, "\"s\" is 1e+300; it must be a number from 0 to 600");
  // A hostile value hundreds of digits long is shortened in the message.
  int n = 1;
  EXPECT_FALSE(
      ReadJsonNumber(ParseJsonText("{\"n\": 0." + std::string(300, '1') + "}"), "n", n, 0, 10, &error));
  EXPECT_LT(error.size(), 120u);
}

// The preference store reads through the same limits: hostile files give an empty store with one
// error, a FIFO in the file's place is not waited on, and a 10 MB value comes back whole.
TEST(ReadLimits, PreferenceStoreGetsAnEmptyStoreFromHostileFiles) {
  SetLogEcho(false);
  TempDir dir;
  const std::string path = dir / "prefs.json";
  for (const std::string& text :
       {Nested(100'000), std::string("{\"Volume\": 1E400}"), std::string("{\"Name\": \"\xc3\x28\"}")}) {
    WriteRaw(path, text);
    LogCapture log;
    PreferenceStore prefs(path);
    EXPECT_EQ(log.Count("malformed"), 1) << text.substr(0, 40);
    EXPECT_EQ(prefs.ToJson(), PreferenceStore(dir / "none.json").ToJson());
  }
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  PreferenceStore from_fifo(path);
  EXPECT_FALSE(from_fifo.HasKey("Name"));

  std::filesystem::remove(path);
  const std::string ten_mb(10u << 20, 'n');
  PreferenceStore big(path);
  big.SetString("Name", ten_mb);
  ASSERT_TRUE(big.Save());
  EXPECT_EQ(PreferenceStore(path).GetString("Name"), ten_mb);
}

}  // namespace
}  // namespace engine::platform
