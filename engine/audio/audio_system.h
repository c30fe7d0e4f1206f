// The audio system: sources addressed by generational ids, a listener (pause, master volume) and
// a mixer of a fixed number of voices. With a device the SDL callback pulls the mix; with the null
// device Update(dt) advances play positions, so headless runs and tests see playback end.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {

enum class AudioMode {
  Device,  // an SDL device; falls back to SDL's dummy driver, then to Null
  Null,    // no device: Update(dt) advances playback
};

// A source handle: a slot index and that slot's generation, so a destroyed source's id goes stale
// and never reaches the source that reuses its slot.
struct SourceId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued
  bool IsNull() const { return generation == 0; }
  bool operator==(const SourceId&) const = default;
};

// Priorities as in common engines: 0 is the most important, 256 the least.
constexpr int kHighestPriority = 0;
constexpr int kLowestPriority = 256;
constexpr int kDefaultPriority = 128;

// Mixer buses: every source plays through one, and each bus has its own volume (the game
// decides what a bus carries, e.g. music apart from effects).
constexpr int kBusCount = 4;

class AudioSystem {
 public:
  static constexpr int kDefaultVoices = 32;

  explicit AudioSystem(int max_voices = kDefaultVoices);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the output; returns the mode actually in use. Device tries the default SDL driver, then
  // SDL's dummy driver, then falls back to Null, logging each failure. Reopening closes first.
  AudioMode Open(AudioMode mode);
  // Opens the device (as Open(Device)) on a helper thread and returns at once: a sound device
  // can take a tenth of a second to answer, or fail and leave the dummy driver. Until Update
  // sees it open the system runs as Null, its voices advancing with Update; from then on the
  // device plays them where they are.
  void OpenDeviceInBackground();
  // True while a device opened in the background has not been taken over by Update yet.
  bool OpeningDevice() const { return opener_.joinable(); }
  void Close();
  AudioMode Mode() const { return mode_; }
  // "null", or the SDL driver in use ("alsa", "pulseaudio", "dummy" ...).
  const std::string& DriverName() const { return driver_; }
  int SampleRate() const { return sample_rate_; }
  int MaxVoices() const { return static_cast<int>(voices_.size()); }

  // Once per frame on the main thread. Null mode: advances every playing voice by dt (unscaled
  // seconds). Both modes: releases the clips of voices that have finished.
  void Update(float dt);

  // Mixes `frames` mono samples into `out` (overwriting it) and advances the voices; what the
  // device callback runs. Tests call it directly in Null mode.
  void Mix(float* out, int frames);

  // Sources. Calls with a stale or null id do nothing and read as defaults.
  SourceId CreateSource();
  void DestroySource(SourceId id);
  bool IsValid(SourceId id) const;

  // Sets the clip; stops the source's clip if it was playing.
  void SetClip(SourceId id, const AudioClip& clip);
  AudioClip Clip(SourceId id) const;
  // Plays the clip from the start (restarting it when already playing). Without a free voice the
  // least important playing voice is stopped if it is no more important than this source (on a
  // tie the oldest goes); otherwise this source stays silent and stopped.
  void Play(SourceId id);
  // Stops the clip and every one-shot of the source.
  void Stop(SourceId id);
  // Pauses the clip and one-shots where they are; UnPause resumes them; Play restarts.
  void Pause(SourceId id);
  void UnPause(SourceId id);
  // The source's own clip is playing (not paused, not stopped). A non-looping clip turns this
  // false by itself at its end. Stays true while only the listener is paused.
  bool IsPlaying(SourceId id) const;
  bool IsPaused(SourceId id) const;
  // Seconds into the source's clip (0 when not playing).
  float PlaybackTime(SourceId id) const;
  // Voices the source holds: its clip and its one-shots still sounding.
  int VoiceCount(SourceId id) const;

  void SetLoop(SourceId id, bool loop);  // applies to a clip already playing too
  bool Loop(SourceId id) const;
  // Muted sources keep playing (positions advance, IsPlaying unchanged) but add nothing to the mix.
  void SetMute(SourceId id, bool mute);
  bool Mute(SourceId id) const;
  void SetVolume(SourceId id, float volume);  // clamped to 0..1
  // Playback rate of the source's clip and one-shots: 2 is an octave up and twice as fast.
  void SetPitch(SourceId id, float pitch);  // clamped to 0.25..4
  float Pitch(SourceId id) const;
  float Volume(SourceId id) const;
  void SetPriority(SourceId id, int priority);  // clamped to 0..256
  int Priority(SourceId id) const;
  // Keeps playing while the listener is paused (menu sounds).
  void SetIgnoreListenerPause(SourceId id, bool ignore);

  // Fire-and-forget: plays `clip` once on the source at `volume` (0..1, times the source's volume),
  // overlapping its clip and earlier one-shots. Takes a voice by the source's priority.
  void PlayOneShot(SourceId id, const AudioClip& clip, float volume = 1.0f);

  // Listener: pausing freezes every source (except those ignoring it) where it is; resuming
  // continues from there.
  void SetListenerPaused(bool paused);
  bool ListenerPaused() const;
  void SetMasterVolume(float volume);  // clamped to 0..1
  float MasterVolume() const;
  // A source's bus (outside 0..kBusCount-1: bus 0) and a bus's volume (clamped to 0..1; a bus
  // outside the range changes nothing and reads as 1).
  void SetBus(SourceId id, int bus);
  int Bus(SourceId id) const;
  void SetBusVolume(int bus, float volume);
  float BusVolume(int bus) const;

 private:
  struct Source {
    uint32_t generation = 1;
    bool alive = false;
    AudioClip clip;
    bool loop = false;
    bool mute = false;
    bool paused = false;
    bool ignore_listener_pause = false;
    float volume = 1;
    float pitch = 1;
    int priority = kDefaultPriority;
    int main_voice = -1;  // the voice playing `clip`, or -1
    int bus = 0;
  };
  struct Voice {
    bool active = false;
    AudioClip clip;  // kept after the voice ends; released on the main thread
    uint32_t source = 0;
    bool one_shot = false;
    float gain = 1;       // one-shot volume
    double position = 0;  // in clip frames
    double step = 1;      // clip frames per output frame
    uint64_t started = 0;
  };

  static void SDLCALL Callback(void* self, Uint8* stream, int bytes);
  // `start`: let the callback run at once (false leaves that to the main thread).
  bool OpenDevice(bool start = true);
  // Update's part of OpenDeviceInBackground: takes over the device once it is open.
  void TakeOverDevice();
  Source* Find(SourceId id);
  const Source* Find(SourceId id) const;
  int StartVoice(uint32_t source, const AudioClip& clip, bool one_shot, float gain);
  int AcquireVoice(int priority);
  void EndVoice(int v);
  // Whether the voice advances now (its source and the listener not pausing it).
  bool Running(const Voice& voice) const;
  // Advances a voice by `frames` output frames; false when it ran off its end and ended.
  bool Advance(Voice& voice, double frames);
  void ReleaseFinished();

  mutable std::mutex mutex_;  // guards everything below; held briefly by both threads
  std::vector<Source> sources_;
  std::vector<uint32_t> free_sources_;
  std::vector<Voice> voices_;
  uint64_t start_counter_ = 0;
  bool listener_paused_ = false;
  float master_volume_ = 1;
  float bus_volume_[kBusCount] = {1, 1, 1, 1};

  AudioMode mode_ = AudioMode::Null;
  std::string driver_ = "null";
  int sample_rate_ = kDefaultSampleRate;
  SDL_AudioDeviceID device_ = 0;
  bool owns_subsystem_ = false;
  // The background opening: the thread writes the device fields above, then `opened_`.
  std::thread opener_;
  std::atomic<bool> opened_{false};
  bool opened_ok_ = false;
  std::string opened_driver_;
  int opened_rate_ = kDefaultSampleRate;
};

}  // namespace engine::audio
