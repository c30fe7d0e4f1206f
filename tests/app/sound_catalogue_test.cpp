// The game's sound catalogue: every sound it ships is registered, audible, bounded,
// deterministic, and loops without a click where it is meant to loop.
#include "game/sounds/sound_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {
namespace {

class GameSounds : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameSounds(); }
};

TEST_F(GameSounds, EveryNameMakesAnAudibleBoundedClip) {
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

TEST_F(GameSounds, SameNameAndRateGiveTheSameSamples) {
  for (const std::string& name : GeneratedClipNames()) {
    AudioClip a = GenerateClip(name), b = GenerateClip(name);
    ASSERT_EQ(a.Frames(), b.Frames()) << name;
    EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.Frames(), b.Data())) << name;
  }
}

TEST_F(GameSounds, OtherRatesKeepTheLength) {
  for (const char* name : {"click", "alarm", "music_2"}) {
    AudioClip base = GenerateClip(name), half = GenerateClip(name, 22050);
    EXPECT_EQ(half.SampleRate(), 22050);
    EXPECT_NEAR(half.Length(), base.Length(), 0.001f) << name;
  }
}

// A looping sound must not click where it wraps: the jump from its last sample to its first is
// no bigger than the jumps inside it.
TEST_F(GameSounds, LoopsWrapWithoutAClick) {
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

// Every sound the shipped content names is one the game makes (or a WAV it ships).
TEST_F(GameSounds, EverySoundTheContentNamesExists) {
  namespace fs = std::filesystem;
  const std::regex named(R"re("(clip|[A-Za-z_]*SFX)"\s*:\s*"([^"]+)")re");
  const std::vector<std::string>& made = GeneratedClipNames();
  int found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SW_SOURCE_DIR "/content")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), named), end; m != end; ++m) {
      const std::string name = (*m)[2];
      ++found;
      const bool wav = fs::exists(fs::path(SW_SOURCE_DIR "/content/sounds") / (name + ".wav"));
      EXPECT_TRUE(wav || std::find(made.begin(), made.end(), name) != made.end())
          << entry.path().filename() << " names the sound \"" << name << "\"";
    }
  }
  EXPECT_GE(found, 5);
}

}  // namespace
}  // namespace engine::audio
