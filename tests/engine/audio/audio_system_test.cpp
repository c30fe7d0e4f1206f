// Audio system on the null device (playback ends, loops, mute, volumes, one-shots, priority
// eviction, pauses, stale ids) and once on SDL's real driver or its dummy fallback.
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine::audio {
namespace {

// A clip of `seconds` whose every sample is `level`, so mixed output is easy to predict.
AudioClip Flat(float seconds, float level = 0.5f) {
  return AudioClip("flat", std::vector<float>(static_cast<size_t>(seconds * kDefaultSampleRate), level),
                   kDefaultSampleRate);
}

class NullAudio : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(audio.Open(AudioMode::Null), AudioMode::Null); }
  SourceId Playing(const AudioClip& clip, bool loop = false, int priority = kDefaultPriority) {
    SourceId id = audio.CreateSource();
    audio.SetClip(id, clip);
    audio.SetLoop(id, loop);
    audio.SetPriority(id, priority);
    audio.Play(id);
    return id;
  }
  std::vector<float> Mixed(int frames) {
    std::vector<float> out(static_cast<size_t>(frames), 123.0f);
    audio.Mix(out.data(), frames);
    return out;
  }
  AudioSystem audio;
};

TEST_F(NullAudio, NonLoopingClipStopsByItselfAtItsEnd) {
  SourceId id = Playing(Flat(0.5f));
  audio.Update(0.25f);
  EXPECT_TRUE(audio.IsPlaying(id));
  EXPECT_NEAR(audio.PlaybackTime(id), 0.25f, 1e-3f);
  audio.Update(0.3f);
  EXPECT_FALSE(audio.IsPlaying(id));
  EXPECT_EQ(audio.VoiceCount(id), 0);
  audio.Play(id);  // and plays again from the start
  EXPECT_TRUE(audio.IsPlaying(id));
  EXPECT_EQ(audio.PlaybackTime(id), 0.0f);
}

TEST_F(NullAudio, LoopingClipKeepsPlayingAndWraps) {
  SourceId id = Playing(Flat(0.5f), true);
  for (int i = 0; i < 10; ++i) audio.Update(0.3f);
  EXPECT_TRUE(audio.IsPlaying(id));
  EXPECT_NEAR(audio.PlaybackTime(id), 0.0f, 1e-3f);  // 3.0 s is six whole loops
  audio.SetLoop(id, false);                          // turning loop off lets it run out
  audio.Update(0.6f);
  EXPECT_FALSE(audio.IsPlaying(id));
}

TEST_F(NullAudio, MixerPlaysTheClipThenSilenceWhenItEnds) {
  SourceId id = Playing(Flat(0.01f, 0.5f));  // 441 frames
  std::vector<float> out = Mixed(1000);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[440], 0.5f);
  EXPECT_FLOAT_EQ(out[441], 0.0f);
  EXPECT_FLOAT_EQ(out[999], 0.0f);
  EXPECT_FALSE(audio.IsPlaying(id));
}

TEST_F(NullAudio, MuteSilencesTheMixButKeepsPlaying) {
  SourceId id = Playing(Flat(1.0f), true);
  audio.SetMute(id, true);
  std::vector<float> out = Mixed(512);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(audio.IsPlaying(id));
  EXPECT_NEAR(audio.PlaybackTime(id), 512.0f / kDefaultSampleRate, 1e-5f);
  audio.PlayOneShot(id, Flat(0.1f));  // one-shots on a muted source are silent too
  EXPECT_EQ(Mixed(16)[0], 0.0f);
  audio.SetMute(id, false);
  EXPECT_FLOAT_EQ(Mixed(16)[0], 1.0f);
}

TEST_F(NullAudio, SourceOneShotAndMasterVolumesMultiply) {
  struct Case {
    float source, one_shot, master, expected;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f, 0.5f},   {0.5f, 1.0f, 1.0f, 0.25f},
      {1.0f, 0.5f, 0.5f, 0.125f}, {2.0f, 1.0f, 1.0f, 0.5f},  // clamped to 1
      {1.0f, 1.0f, -1.0f, 0.0f},  {0.0f, 1.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " " << c.one_shot << " " << c.master);
    SourceId id = audio.CreateSource();
    audio.SetVolume(id, c.source);
    audio.SetMasterVolume(c.master);
    audio.PlayOneShot(id, Flat(0.1f, 0.5f), c.one_shot);
    EXPECT_FLOAT_EQ(Mixed(4)[3], c.expected);
    audio.DestroySource(id);
  }
}

TEST_F(NullAudio, EachBusHasItsOwnVolume) {
  SourceId music = Playing(Flat(1.0f, 0.5f), true);
  SourceId effect = Playing(Flat(1.0f, 0.5f), true);
  audio.SetBus(music, 1);
  audio.SetBusVolume(1, 0.5f);
  EXPECT_FLOAT_EQ(Mixed(4)[3], 0.75f);  // 0.5 * 0.5 + 0.5
  audio.SetBusVolume(0, 0);
  EXPECT_FLOAT_EQ(Mixed(4)[3], 0.25f);
  struct Case {
    int bus;
    float volume, reads;
  } cases[] = {{1, 2.0f, 1.0f}, {1, -1.0f, 0.0f}, {1, NAN, 0.0f}, {-1, 0.5f, 1.0f}, {kBusCount, 0.5f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bus << " " << c.volume);
    audio.SetBusVolume(c.bus, c.volume);
    EXPECT_FLOAT_EQ(audio.BusVolume(c.bus), c.reads);
  }
  audio.SetBus(effect, 99);  // no such bus: the first
  EXPECT_EQ(audio.Bus(effect), 0);
  EXPECT_EQ(audio.Bus(SourceId{}), 0);
}

TEST_F(NullAudio, OneShotsOverlapOnOneSourceAndTheSumIsClipped) {
  SourceId id = Playing(Flat(1.0f, 0.25f), true);
  audio.PlayOneShot(id, Flat(0.01f, 0.25f));
  audio.PlayOneShot(id, Flat(0.02f, 0.25f));
  EXPECT_EQ(audio.VoiceCount(id), 3);
  std::vector<float> out = Mixed(1000);
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[600], 0.5f);  // the first one-shot has ended
  EXPECT_FLOAT_EQ(out[900], 0.25f);
  EXPECT_EQ(audio.VoiceCount(id), 1);
  EXPECT_TRUE(audio.IsPlaying(id));  // one-shots do not change the clip's state
  for (int i = 0; i < 4; ++i) audio.PlayOneShot(id, Flat(0.1f, 0.5f));
  EXPECT_EQ(Mixed(1)[0], 1.0f);
  audio.Stop(id);  // stops the clip and the one-shots
  EXPECT_EQ(audio.VoiceCount(id), 0);
  EXPECT_EQ(Mixed(1)[0], 0.0f);
}

TEST_F(NullAudio, WhenVoicesRunOutTheLeastImportantStops) {
  AudioSystem small(2);
  small.Open(AudioMode::Null);
  auto play = [&](int priority) {
    SourceId id = small.CreateSource();
    small.SetClip(id, Flat(1.0f));
    small.SetLoop(id, true);
    small.SetPriority(id, priority);
    small.Play(id);
    return id;
  };
  SourceId music = play(10), steps = play(200);
  SourceId alarm = play(100);  // takes the voice of the footsteps
  EXPECT_TRUE(small.IsPlaying(music));
  EXPECT_FALSE(small.IsPlaying(steps));
  EXPECT_TRUE(small.IsPlaying(alarm));
  SourceId ambience = play(250);  // less important than everything playing: stays silent
  EXPECT_FALSE(small.IsPlaying(ambience));
  EXPECT_TRUE(small.IsPlaying(music));
  EXPECT_TRUE(small.IsPlaying(alarm));
  small.SetPriority(music, 100);  // priorities are read when a voice is needed: now a tie at 100
  SourceId click = play(100);     // on a tie the oldest goes
  EXPECT_FALSE(small.IsPlaying(music));
  EXPECT_TRUE(small.IsPlaying(alarm));
  EXPECT_TRUE(small.IsPlaying(click));
  SourceId siren = play(0);
  EXPECT_FALSE(small.IsPlaying(alarm));
  EXPECT_TRUE(small.IsPlaying(siren));
  EXPECT_TRUE(small.IsPlaying(click));
}

TEST_F(NullAudio, ListenerPauseFreezesEveryPositionAndResumesThere) {
  SourceId music = Playing(Flat(2.0f), true);
  SourceId menu = Playing(Flat(2.0f));
  audio.SetIgnoreListenerPause(menu, true);
  audio.Update(0.5f);
  audio.SetListenerPaused(true);
  audio.Update(1.0f);
  EXPECT_NEAR(audio.PlaybackTime(music), 0.5f, 1e-3f);
  EXPECT_NEAR(audio.PlaybackTime(menu), 1.5f, 1e-3f);
  EXPECT_TRUE(audio.IsPlaying(music));
  audio.SetMute(menu, true);
  EXPECT_EQ(Mixed(64)[10], 0.0f);  // nothing reaches the mix from a paused listener
  EXPECT_NEAR(audio.PlaybackTime(music), 0.5f, 1e-3f);
  audio.SetListenerPaused(false);
  audio.Update(0.25f);
  EXPECT_NEAR(audio.PlaybackTime(music), 0.75f, 1e-3f);
}

TEST_F(NullAudio, SourcePauseHoldsItsPlaceUntilUnPaused) {
  SourceId id = Playing(Flat(1.0f));
  audio.Update(0.4f);
  audio.Pause(id);
  EXPECT_FALSE(audio.IsPlaying(id));
  EXPECT_TRUE(audio.IsPaused(id));
  audio.Update(5.0f);
  EXPECT_EQ(Mixed(8)[0], 0.0f);
  audio.UnPause(id);
  EXPECT_TRUE(audio.IsPlaying(id));
  EXPECT_NEAR(audio.PlaybackTime(id), 0.4f + 8.0f / kDefaultSampleRate, 1e-3f);
}

TEST_F(NullAudio, SettingAnotherClipStopsTheSourceButTheSameClipDoesNot) {
  AudioClip squeak = Flat(1.0f);
  SourceId id = Playing(squeak, true);
  audio.SetClip(id, squeak);
  EXPECT_TRUE(audio.IsPlaying(id));
  audio.SetClip(id, Flat(1.0f));
  EXPECT_FALSE(audio.IsPlaying(id));
  audio.SetClip(id, AudioClip());
  audio.Play(id);  // an empty clip never plays
  EXPECT_FALSE(audio.IsPlaying(id));
}

TEST_F(NullAudio, DestroyedSourceIdGoesStaleAndItsSlotIsReused) {
  SourceId old_id = Playing(Flat(1.0f), true);
  audio.DestroySource(old_id);
  EXPECT_FALSE(audio.IsValid(old_id));
  EXPECT_EQ(audio.VoiceCount(old_id), 0);
  SourceId new_id = audio.CreateSource();
  EXPECT_EQ(new_id.index, old_id.index);
  EXPECT_NE(new_id, old_id);
  audio.SetVolume(old_id, 0.25f);
  audio.SetClip(old_id, Flat(1.0f));
  audio.Play(old_id);
  EXPECT_EQ(audio.Volume(new_id), 1.0f);
  EXPECT_FALSE(audio.IsPlaying(new_id));
  EXPECT_FALSE(audio.IsPlaying(SourceId{}));
  EXPECT_EQ(Mixed(4)[0], 0.0f);
}

// Once as the only user of SDL audio, once after the program itself started SDL's audio (so the
// fallback to the dummy driver cannot rely on the subsystem's reference count reaching zero).
class DeviceAudio : public ::testing::TestWithParam<bool> {};

TEST_P(DeviceAudio, PlaysOnARealOrDummyDriverAndStopsAtTheClipsEnd) {
  SetLogEcho(false);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  bool program_started_audio = GetParam();
  if (program_started_audio) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  }
  {
    AudioSystem audio;
    ASSERT_EQ(audio.Open(AudioMode::Device), AudioMode::Device);
    EXPECT_NE(audio.DriverName(), "null");
    SourceId id = audio.CreateSource();
    audio.SetClip(id, Flat(0.3f));
    audio.Play(id);
    audio.Update(10.0f);  // with a device only the callback moves playback
    EXPECT_TRUE(audio.IsPlaying(id));
    // The callback runs at real-time pace; allow plenty of time before calling it stuck.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.IsPlaying(id) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(audio.IsPlaying(id));
    audio.Close();
    EXPECT_EQ(audio.Mode(), AudioMode::Null);
  }
  if (program_started_audio) {
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // closing left the program's own start alone
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SetLogEcho(true);
}

// The device opened on a helper thread: until Update takes it over the system plays as Null
// (a clip started meanwhile advances with Update), then the device plays it on from there; a
// close while the device is still opening waits for it and leaves Null.
TEST(DeviceAudioInBackground, PlaysAsNullUntilTheDeviceIsTakenOverThenOnTheDevice) {
  SetLogEcho(false);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  {
    AudioSystem audio;
    audio.OpenDeviceInBackground();
    EXPECT_TRUE(audio.OpeningDevice());
    EXPECT_EQ(audio.Mode(), AudioMode::Null);
    SourceId id = audio.CreateSource();
    audio.SetClip(id, Flat(0.4f));
    audio.Play(id);
    audio.Update(0.1f);  // a quarter of the clip, as Null
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.OpeningDevice() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      audio.Update(0);
    }
    ASSERT_FALSE(audio.OpeningDevice());
    ASSERT_EQ(audio.Mode(), AudioMode::Device);
    EXPECT_NE(audio.DriverName(), "null");
    EXPECT_TRUE(audio.IsPlaying(id));
    audio.Update(10.0f);  // the device's callback moves playback now, not Update
    EXPECT_TRUE(audio.IsPlaying(id));
    give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.IsPlaying(id) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(audio.IsPlaying(id));
  }
  {
    AudioSystem audio;
    audio.OpenDeviceInBackground();
    audio.Close();
    EXPECT_FALSE(audio.OpeningDevice());
    EXPECT_EQ(audio.Mode(), AudioMode::Null);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closing gave SDL's audio back";
  }
  SetLogEcho(true);
}

INSTANTIATE_TEST_SUITE_P(Alone, DeviceAudio, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(AfterProgramStartedAudio, DeviceAudio, ::testing::Values(true));

}  // namespace
}  // namespace engine::audio
