// Generated clips (every name, determinism, levels, seamless loops) and WAV loading, good and bad.
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::audio {
namespace {

TEST(GeneratedClips, EveryNameMakesAnAudibleBoundedClip) {
  const std::vector<std::string> expected = {"footsteps",    "alarm", "countdown",  "level_complete",
                                             "level_failed", "click", "engine",     "music_1",
                                             "music_2",      "door",  "gate",       "crowbar",
                                             "gas",          "pick",  "lock_click", "pick_break"};
  for (const std::string& name : expected) {
    EXPECT_NE(std::find(GeneratedClipNames().begin(), GeneratedClipNames().end(), name),
              GeneratedClipNames().end())
        << name;
  }
  for (const std::string& name : GeneratedClipNames()) {
    SCOPED_TRACE(name);
    AudioClip clip = GenerateClip(name);
    ASSERT_FALSE(clip.Empty());
    EXPECT_EQ(clip.Name(), name);
    EXPECT_EQ(clip.SampleRate(), kDefaultSampleRate);
    EXPECT_GT(clip.Length(), 0.02f);
    EXPECT_LT(clip.Length(), 12.0f);
    float peak = 0;
    double energy = 0;
    for (int i = 0; i < clip.Frames(); ++i) {
      float s = clip.Data()[i];
      ASSERT_TRUE(std::isfinite(s)) << "sample " << i;
      peak = std::max(peak, std::fabs(s));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 0.8f);  // headroom so a few sounds together do not clip
    EXPECT_GT(energy / clip.Frames(), 1e-5);
  }
}

TEST(GeneratedClips, SameNameAndRateGiveTheSameSamples) {
  for (const std::string& name : GeneratedClipNames()) {
    AudioClip a = GenerateClip(name), b = GenerateClip(name);
    ASSERT_EQ(a.Frames(), b.Frames()) << name;
    EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.Frames(), b.Data())) << name;
  }
}

TEST(GeneratedClips, OtherRatesKeepTheLength) {
  for (const char* name : {"click", "alarm", "music_2"}) {
    AudioClip base = GenerateClip(name), half = GenerateClip(name, 22050);
    EXPECT_EQ(half.SampleRate(), 22050);
    EXPECT_NEAR(half.Length(), base.Length(), 0.001f) << name;
  }
}

// A looping sound must not click where it wraps: the jump from its last sample to its first is
// no bigger than the jumps inside it.
TEST(GeneratedClips, LoopsWrapWithoutAClick) {
  int loops = 0;
  for (const std::string& name : GeneratedClipNames()) {
    if (!IsLoopingClipName(name)) continue;
    ++loops;
    AudioClip clip = GenerateClip(name);
    const float* s = clip.Data();
    float largest_step = 0;
    for (int i = 1; i < clip.Frames(); ++i) largest_step = std::max(largest_step, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s[0] - s[clip.Frames() - 1]), largest_step * 1.01f) << name;
  }
  EXPECT_GE(loops, 6);
  EXPECT_TRUE(IsLoopingClipName("alarm"));
  EXPECT_FALSE(IsLoopingClipName("click"));
}

TEST(GeneratedClips, UnknownNameLogsAnErrorAndGivesAnEmptyClip) {
  LogCapture log;
  AudioClip clip = GenerateClip("kazoo");
  EXPECT_TRUE(clip.Empty());
  EXPECT_EQ(clip.Length(), 0.0f);
  EXPECT_TRUE(log.Contains("kazoo", LogLevel::Error));
}

// ---- WAV files -----------------------------------------------------------------------------

class WavFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sw-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A 16-bit PCM WAV with interleaved `samples`.
  static std::vector<uint8_t> Wav16(int rate, int channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    auto text = [&](const char* s) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
    };
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    text("data");
    u32(data_bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return b;
  }
  std::string folder_;
};

TEST_F(WavFiles, StereoFileBecomesMonoAtTheMixerRate) {
  // One second of 22.05 kHz stereo: left at +0.5, right at 0, so mono is +0.25.
  std::vector<int16_t> samples;
  for (int i = 0; i < 22050; ++i) {
    samples.push_back(16384);
    samples.push_back(0);
  }
  std::string path = Write("door_slam.wav", Wav16(22050, 2, samples));
  AudioClip clip = LoadWav(path);
  ASSERT_FALSE(clip.Empty());
  EXPECT_EQ(clip.Name(), "door_slam");
  EXPECT_EQ(clip.SampleRate(), kDefaultSampleRate);
  EXPECT_NEAR(clip.Length(), 1.0f, 0.01f);
  EXPECT_NEAR(clip.Data()[clip.Frames() / 2], 0.25f, 0.01f);
}

TEST_F(WavFiles, BadFilesLogAnErrorNamingTheFileAndGiveAnEmptyClip) {
  std::vector<uint8_t> good = Wav16(44100, 1, std::vector<int16_t>(100, 1000));
  std::vector<uint8_t> bad_format = good;
  bad_format[20] = 0x55;  // format tag of MP3, which the loader does not decode
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool write;
  };
  const std::vector<Case> cases = {
      {"missing.wav", {}, false},
      {"empty.wav", {}, true},
      {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, true},
      {"header_only.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30), true},
      {"bad_format.wav", bad_format, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.write ? Write(c.name, c.bytes) : folder_ + "/" + c.name;
    LogCapture log;
    AudioClip clip = LoadWav(path);
    EXPECT_TRUE(clip.Empty());
    EXPECT_TRUE(log.Contains(path, LogLevel::Error));
  }
}

}  // namespace
}  // namespace engine::audio
