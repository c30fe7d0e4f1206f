// Generated clips from registered recipes (names, determinism, rates, loops) and WAV loading.
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "tests/support/temp_dir.h"

namespace engine::audio {
namespace {

// Two recipes of this test's own, built from the synthesiser's toolkit.
std::vector<float> TestBeep(int rate) {
  // The noise seed comes from a fixed string, so two renders at one rate match sample for sample,
  // which the determinism test relies on.
  synth::Track t(rate, 0.25f, false, synth::Seed("beep"));
  t.Tone(0, 0.25f, synth::Note(3), 0.8f, synth::Wave::Organ, {0.005f, 0.1f, 0.02f});
  t.Hiss(0, 0.02f, 0.3f, 6000, 1000, {0.001f, 0.005f, 0.005f});
  // The peak check expects this 0.5 to within 1e-4, and the length checks expect the 0.25 s above;
  // change them together.
  t.Normalise(0.5f);
  return t.Take();
}
std::vector<float> TestHum(int rate) {
  // One second at 110 Hz holds 110 whole cycles, so the end of the hum meets its start.
  synth::Track t(rate, 1.0f, true, 0);
  t.Tone(0, 1.0f, 110, 0.8f, synth::Wave::Sine, {0, 0, 0});
  t.Normalise(0.4f);
  return t.Take();
}

class GeneratedClips : public ::testing::Test {
 protected:
  // Runs before each test and registers both names again, which undoes the test that replaces
  // test_hum when the tests share a process.
  void SetUp() override {
    RegisterGeneratedClip("test_beep", TestBeep, false);
    RegisterGeneratedClip("test_hum", TestHum, true);
  }
};

TEST_F(GeneratedClips, RegisteredRecipesMakeNamedDeterministicClips) {
  const auto& names = GeneratedClipNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "test_beep"), names.end());
  AudioClip a = GenerateClip("test_beep"), b = GenerateClip("test_beep");
  ASSERT_FALSE(a.Empty());
  EXPECT_EQ(a.Name(), "test_beep");
  EXPECT_EQ(a.SampleRate(), kDefaultSampleRate);
  EXPECT_NEAR(a.Length(), 0.25f, 0.001f);
  // Must stop the test on a mismatch, since std::equal below reads a.Frames() samples from b as
  // well.
  ASSERT_EQ(a.Frames(), b.Frames());
  EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.Frames(), b.Data()));
  float peak = 0;
  for (int i = 0; i < a.Frames(); ++i) peak = std::max(peak, std::fabs(a.Data()[i]));
  EXPECT_NEAR(peak, 0.5f, 1e-4f);

  // A quarter second at 22050 is 5512.5 samples, so the length cannot match exactly; the 1 ms
  // tolerance covers about 22 samples.
  AudioClip half = GenerateClip("test_beep", 22050);
  EXPECT_EQ(half.SampleRate(), 22050);
  EXPECT_NEAR(half.Length(), a.Length(), 0.001f);
  LogCapture log;
  // An unusable rate still gives a clip, made at the default rate, with a warning instead of an
  // error.
  AudioClip odd = GenerateClip("test_beep", 5);
  EXPECT_EQ(odd.SampleRate(), kDefaultSampleRate);
  EXPECT_TRUE(log.Contains("out of range", LogLevel::Warning));
}

TEST_F(GeneratedClips, LoopFlagAndReRegistrationFollowTheLastRegistration) {
  EXPECT_TRUE(IsLoopingClipName("test_hum"));
  EXPECT_FALSE(IsLoopingClipName("test_beep"));
  EXPECT_FALSE(IsLoopingClipName("kazoo"));
  const size_t count = GeneratedClipNames().size();
  // Swaps the one-second hum for the quarter-second beep under the same name, so the length shows
  // which recipe ran and the unchanged count shows the entry was replaced.
  RegisterGeneratedClip("test_hum", TestBeep, false);
  EXPECT_EQ(GeneratedClipNames().size(), count);
  EXPECT_FALSE(IsLoopingClipName("test_hum"));
  EXPECT_NEAR(GenerateClip("test_hum").Length(), 0.25f, 0.001f);
}

TEST_F(GeneratedClips, UnknownNameLogsAnErrorAndGivesAnEmptyClip) {
  LogCapture log;
  AudioClip clip = GenerateClip("kazoo");
  EXPECT_TRUE(clip.Empty());
  EXPECT_EQ(clip.Length(), 0.0f);
  EXPECT_TRUE(log.Contains("kazoo", LogLevel::Error));
  RegisterGeneratedClip("", TestBeep, false);
  EXPECT_TRUE(log.Contains("needs a name", LogLevel::Error));
}

// ---- WAV files -----------------------------------------------------------------------------

class WavFiles : public ::testing::Test {
 protected:
  // Returns the full path. The temporary stream closes at the end of its statement, so the file is
  // complete before a test loads it. Folders within the name must already exist.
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
    // Shifting out the low byte first gives the little-endian order WAV needs on any host.
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    text("data");
    u32(data_bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return b;
  }
  // Must stay declared before folder_, whose initialiser reads it.
  const test_support::TempDir temp_{"audio"};
  const std::string folder_ = temp_.path();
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
  // The tag's low byte sits at 20, after the 12-byte RIFF header and the 8-byte fmt chunk header.
  bad_format[20] = 0x55;  // format tag of MP3, which the loader does not decode
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool write;
  };
  // The 30 bytes of header_only end inside the fmt body, which spans bytes 20 to 35, so no data
  // chunk follows.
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
    // A fresh capture for each case keeps one file's error from satisfying the next.
    LogCapture log;
    AudioClip clip = LoadWav(path);
    EXPECT_TRUE(clip.Empty());
    EXPECT_TRUE(log.Contains(path, LogLevel::Error));
  }
}

// Clip names come from scenes and scripts: they name files in content/sounds/ only.
TEST_F(WavFiles, ClipNamesFindSoundsInTheContentFolderOnly) {
  std::filesystem::create_directories(folder_ + "/content/sounds");
  Write("content/sounds/door.wav", Wav16(44100, 1, std::vector<int16_t>(441, 1000)));
  // A valid sound just outside the sounds folder, so an empty clip for "../secret" means the name
  // was refused, not that the file was absent or broken.
  Write("content/secret.wav", Wav16(44100, 1, std::vector<int16_t>(441, 1000)));
  platform::SetContentPath(folder_ + "/content");
  Engine engine;
  AudioModule& audio = engine.Module<AudioModule>();
  // Shows that the folder is set up properly, without which the empty clips below would prove
  // nothing.
  EXPECT_FALSE(audio.Clip("door").Empty());
  for (const std::string& bad :
       std::vector<std::string>{"../secret", "sounds/../../secret", "", ".hidden", std::string(65, 'a')}) {
    LogCapture log;
    EXPECT_TRUE(audio.Clip(bad).Empty()) << bad;
    EXPECT_EQ(log.Count("is not a clip name"), 1) << bad;
    // Even the 65-character name must not produce an overlong log line.
    for (const LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 200u);
  }
  // The path is set outside the engine, so it would otherwise carry over to later tests in this
  // process.
  platform::SetContentPath("");
}

}  // namespace
}  // namespace engine::audio
