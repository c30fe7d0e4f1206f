// The game's sound catalogue: every sound it ships is registered, audible, bounded,
// deterministic, and loops without a click where it is meant to loop.
#include "game/sounds/sound_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
}  // namespace engine::audio
