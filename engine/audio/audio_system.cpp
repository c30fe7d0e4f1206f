// Audio system: source bookkeeping, voice allocation by priority, the mixer and the SDL device
// (with the dummy-driver fallback for machines without a sound card).
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/log.h"

namespace engine::audio {

// Plays clips for sources through a fixed pool of voices. A source holds settings; a voice holds a
// clip, a play position and the index of its source, whose settings are read afresh as it
// advances. Play and PlayOneShot claim a voice and EndVoice gives it back. Positions are moved by
// the SDL callback through Mix when a device is in use, or by Update in Null mode. Both threads
// share sources and voices under one mutex, which Find and the voice helpers expect the caller to
// hold. Update also adopts a device opened in the background and drops the clips of ended voices.
AudioSystem::AudioSystem(int max_voices) : voices_(static_cast<size_t>(std::max(1, max_voices))) {}

// Close joins the helper thread, since destroying a joinable std::thread terminates the program,
// and stops the callback, which holds a raw pointer to this object.
AudioSystem::~AudioSystem() { Close(); }

// ---- device --------------------------------------------------------------------------------

void SDLCALL AudioSystem::Callback(void* self, Uint8* stream, int bytes) {
  // SDL counts bytes and Mix counts samples. The stream is mono, so a sample is a frame: 2048
  // bytes make 512 frames.
  static_cast<AudioSystem*>(self)->Mix(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(sizeof(float)));
}

bool AudioSystem::OpenDevice(bool start) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("Audio: cannot start SDL audio: ") + SDL_GetError());
    return false;
  }
  // Recorded at once so that Close balances the successful SDL_InitSubSystem exactly once.
  owns_subsystem_ = true;

  SDL_AudioSpec want{};
  want.freq = kDefaultSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // 512 frames at 44100 Hz are about 11.6 ms of sound per callback.
  want.samples = 512;
  want.callback = &AudioSystem::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our mono float to whatever the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    LogWarning(std::string("Audio: no sound device (") + SDL_GetError() + "), using the dummy driver");
    // Restart the audio layer on the dummy driver. SDL_AudioInit bypasses the subsystem's
    // reference count, so this works even when the program's SDL_Init already started audio.
    SDL_AudioQuit();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_AudioInit("dummy") == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ == 0) {
    LogError(std::string("Audio: cannot open any audio device (") + SDL_GetError() + "), sound is off");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    owns_subsystem_ = false;
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  // From the helper thread these wait in the opener's fields until the main thread takes over.
  (start ? driver_ : opened_driver_) = driver ? driver : "unknown";
  (start ? sample_rate_ : opened_rate_) = have.freq;
  // SDL opens a device paused. Without `start` it stays so until TakeOverDevice, and the callback
  // cannot move voices that Update is still advancing in Null mode.
  if (start) SDL_PauseAudioDevice(device_, 0);
  Log("Audio: opened device on driver " + std::string(driver ? driver : "unknown") + " at " +
      std::to_string(have.freq) + " Hz");
  return true;
}

AudioMode AudioSystem::Open(AudioMode mode) {
  // Close goes first because it joins a pending background opening, which would otherwise write
  // `device_` at the same time as this call.
  Close();
  if (mode == AudioMode::Device && OpenDevice()) {
    mode_ = AudioMode::Device;
  } else {
    mode_ = AudioMode::Null;
    driver_ = "null";
    sample_rate_ = kDefaultSampleRate;
  }
  return mode_;
}

void AudioSystem::OpenDeviceInBackground() {
  Close();
  opened_ = false;
  opened_ok_ = false;
  try {
    opener_ = std::thread([this] {
      // The result and the opener's fields are plain variables. The release store after them pairs
      // with the acquire load in TakeOverDevice, so a main thread that sees `opened_` also sees
      // them complete.
      opened_ok_ = OpenDevice(false);
      opened_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    Open(AudioMode::Device);  // no thread to be had: open it here
  }
}

void AudioSystem::TakeOverDevice() {
  // Called every frame, so it must not block: it returns while nothing is pending or the helper is
  // still busy, and the join below then waits for no more than the thread's exit.
  if (!opener_.joinable() || !opened_.load(std::memory_order_acquire)) return;
  opener_.join();
  if (!opened_ok_) {
    // OpenDevice has already tried the dummy driver and logged the failure, so Null is all that is
    // left.
    Open(AudioMode::Null);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    mode_ = AudioMode::Device;
    driver_ = opened_driver_;
    sample_rate_ = opened_rate_;
  }
  // Started only after the mode is Device, so from here the callback alone moves the positions and
  // no voice advances twice.
  SDL_PauseAudioDevice(device_, 0);
}

void AudioSystem::Close() {
  // The helper may still be writing `device_` and `owns_subsystem_`; they can be read only after
  // the join, which may wait for a slow device.
  if (opener_.joinable()) opener_.join();
  // Not under the mutex: closing waits for the callback, which takes it.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (owns_subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    owns_subsystem_ = false;
  }
  mode_ = AudioMode::Null;
  driver_ = "null";
}

// ---- voices --------------------------------------------------------------------------------

bool AudioSystem::Running(const Voice& voice) const {
  // A voice refers to its source by slot index, without a generation. That holds because
  // DestroySource ends the slot's voices before the slot can be reused.
  const Source& s = sources_[voice.source];
  return !s.paused && (!listener_paused_ || s.ignore_listener_pause);
}

bool AudioSystem::Advance(Voice& voice, double frames) {
  double length = voice.clip.Frames();
  // Output frames become clip frames here. A 1000 Hz clip at a 44100 Hz output has step 0.0227, so
  // 4410 output frames (0.1 s) at pitch 1 move it 100 clip frames, also 0.1 s.
  voice.position += frames * voice.step * sources_[voice.source].pitch;
  if (voice.position < length) return true;
  if (!voice.one_shot && sources_[voice.source].loop && length > 0) {
    // The remainder keeps the overshoot and copes with several loops in one step: position 250 in
    // a clip of 100 frames becomes 50.
    voice.position = std::fmod(voice.position, length);
    return true;
  }
  return false;
}

void AudioSystem::EndVoice(int v) {
  Voice& voice = voices_[static_cast<size_t>(v)];
  // The clip stays in the voice. Mix calls this on the audio thread, where dropping the last
  // handle would free the samples; ReleaseFinished does that on the main thread.
  voice.active = false;
  Source& s = sources_[voice.source];
  // The comparison matters: a one-shot that ends must not make the source forget the voice playing
  // its own clip.
  if (s.main_voice == v) s.main_voice = -1;
}

// Returns the first idle voice, else evicts the least important one, else gives -1. A larger
// number is less important, and among equals the earliest started goes.
int AudioSystem::AcquireVoice(int priority) {
  int victim = -1;
  for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
    const Voice& voice = voices_[static_cast<size_t>(v)];
    if (!voice.active) return v;
    if (victim < 0) {
      victim = v;
      continue;
    }
    const Voice& worst = voices_[static_cast<size_t>(victim)];
    int p = sources_[voice.source].priority, worst_p = sources_[worst.source].priority;
    if (p > worst_p || (p == worst_p && voice.started < worst.started)) victim = v;
  }
  // An equal priority may evict, a less important one may not: if the worst voice has 128, a
  // request at 128 takes it and one at 200 gets -1.
  if (victim < 0 || sources_[voices_[static_cast<size_t>(victim)].source].priority < priority) return -1;
  EndVoice(victim);
  return victim;
}

int AudioSystem::StartVoice(uint32_t source, const AudioClip& clip, bool one_shot, float gain) {
  if (clip.Empty()) return -1;
  int v = AcquireVoice(sources_[source].priority);
  if (v < 0) return -1;
  Voice& voice = voices_[static_cast<size_t>(v)];
  voice.active = true;
  voice.clip = clip;
  voice.source = source;
  voice.one_shot = one_shot;
  voice.gain = gain;
  voice.position = 0;
  voice.step = static_cast<double>(clip.SampleRate()) / sample_rate_;
  // A counter rather than a clock gives each start a distinct stamp, so the oldest voice in a tie
  // is never ambiguous.
  voice.started = ++start_counter_;
  return v;
}

void AudioSystem::ReleaseFinished() {
  for (Voice& voice : voices_)
    if (!voice.active && !voice.clip.Empty()) voice.clip = AudioClip();
}

void AudioSystem::Update(float dt) {
  // Must come before the lock: it takes the same non-recursive mutex itself.
  TakeOverDevice();
  std::lock_guard lock(mutex_);
  // In Device mode the callback advances the voices, so doing it here too would play them at
  // double speed. A zero or negative `dt` moves nothing.
  if (mode_ == AudioMode::Null && dt > 0) {
    double frames = static_cast<double>(dt) * sample_rate_;
    for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
      Voice& voice = voices_[static_cast<size_t>(v)];
      if (voice.active && Running(voice) && !Advance(voice, frames)) EndVoice(v);
    }
  }
  ReleaseFinished();
}

void AudioSystem::Mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + frames, 0.0f);
  std::lock_guard lock(mutex_);
  for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
    Voice& voice = voices_[static_cast<size_t>(v)];
    if (!voice.active || !Running(voice)) continue;
    const Source& s = sources_[voice.source];
    // The volumes multiply: source 0.5, one-shot 0.8, master 1 and bus 0.5 give 0.2.
    float gain = s.mute ? 0.0f : s.volume * voice.gain * master_volume_ * bus_volume_[s.bus];
    if (gain <= 0) {  // silent: only the position moves
      if (!Advance(voice, frames)) EndVoice(v);
      continue;
    }
    const float* data = voice.clip.Data();
    const size_t length = static_cast<size_t>(voice.clip.Frames());
    const bool loop = !voice.one_shot && s.loop;
    const double step = voice.step * s.pitch;
    for (int i = 0; i < frames; ++i) {
      size_t i0 = static_cast<size_t>(voice.position);
      // The neighbour for interpolation. Past the last sample a loop blends into its first one, so
      // the seam is smooth, while a clip that ends repeats its last sample instead of reading
      // beyond the data.
      size_t i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : i0);
      float frac = static_cast<float>(voice.position - static_cast<double>(i0));
      // Linear interpolation: at position 2.25, samples of 0.4 and 0.8 give 0.5.
      out[i] += gain * (data[i0] + (data[i1] - data[i0]) * frac);
      voice.position += step;
      // Checked after every step, so `i0` is always inside the clip on the next pass.
      if (voice.position >= static_cast<double>(length)) {
        if (!loop) {
          EndVoice(v);
          break;
        }
        voice.position = std::fmod(voice.position, static_cast<double>(length));
      }
    }
  }
  // Clamped once after all voices are summed, since several loud voices together can exceed full
  // scale.
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// ---- sources -------------------------------------------------------------------------------

AudioSystem::Source* AudioSystem::Find(SourceId id) {
  if (id.index >= sources_.size()) return nullptr;
  Source& s = sources_[id.index];
  // Generations start at 1 and skip 0, so a null id matches no slot.
  return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AudioSystem::Source* AudioSystem::Find(SourceId id) const {
  return const_cast<AudioSystem*>(this)->Find(id);
}

SourceId AudioSystem::CreateSource() {
  std::lock_guard lock(mutex_);
  uint32_t index;
  if (!free_sources_.empty()) {
    index = free_sources_.back();
    free_sources_.pop_back();
  } else {
    index = static_cast<uint32_t>(sources_.size());
    sources_.emplace_back();
  }
  Source& s = sources_[index];
  // Resetting the slot would put its generation back to 1 and let old ids match again, so it is
  // carried over.
  uint32_t generation = s.generation;
  s = Source();
  s.generation = generation;
  s.alive = true;
  return {index, generation};
}

void AudioSystem::DestroySource(SourceId id) {
  std::lock_guard lock(mutex_);
  Source* s = Find(id);
  if (!s) return;
  for (int v = 0; v < static_cast<int>(voices_.size()); ++v)
    if (voices_[static_cast<size_t>(v)].active && voices_[static_cast<size_t>(v)].source == id.index)
      EndVoice(v);
  s->alive = false;
  s->clip = AudioClip();
  // From this point old ids are stale. On wrapping round, 0 is skipped because it marks a null id.
  if (++s->generation == 0) s->generation = 1;
  free_sources_.push_back(id.index);
}

bool AudioSystem::IsValid(SourceId id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

void AudioSystem::SetClip(SourceId id, const AudioClip& clip) {
  std::lock_guard lock(mutex_);
  Source* s = Find(id);
  // Setting the clip already held leaves it playing rather than cutting it off.
  if (!s || s->clip.SameAs(clip)) return;
  // Only the source's own clip stops; its one-shots play on.
  if (s->main_voice >= 0) EndVoice(s->main_voice);
  s->clip = clip;
}

AudioClip AudioSystem::Clip(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->clip : AudioClip();
}

void AudioSystem::Play(SourceId id) {
  std::lock_guard lock(mutex_);
  Source* s = Find(id);
  if (!s) return;
  if (s->main_voice >= 0) EndVoice(s->main_voice);
  // The pause flag covers the whole source, so Play also resumes one-shots that were frozen with
  // it.
  s->paused = false;
  // StartVoice may evict and so touch sources_; it never grows it, so `s` stays valid.
  int v = StartVoice(id.index, s->clip, false, 1.0f);
  // This is -1 when the clip is empty or no voice could be had, and IsPlaying then reads false.
  s->main_voice = v;
}

void AudioSystem::Stop(SourceId id) {
  std::lock_guard lock(mutex_);
  Source* s = Find(id);
  if (!s) return;
  for (int v = 0; v < static_cast<int>(voices_.size()); ++v)
    if (voices_[static_cast<size_t>(v)].active && voices_[static_cast<size_t>(v)].source == id.index)
      EndVoice(v);
  s->paused = false;
}

void AudioSystem::Pause(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->paused = true;
}

void AudioSystem::UnPause(SourceId id) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->paused = false;
}

bool AudioSystem::IsPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s && s->main_voice >= 0 && !s->paused;
}

bool AudioSystem::IsPaused(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  // The flag alone is not enough: a source paused with no voice left has nothing to resume and
  // reads as not paused.
  if (!s || !s->paused) return false;
  for (const Voice& voice : voices_)
    if (voice.active && voice.source == id.index) return true;
  return false;
}

float AudioSystem::PlaybackTime(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  if (!s || s->main_voice < 0) return 0;
  const Voice& voice = voices_[static_cast<size_t>(s->main_voice)];
  // Position counts clip frames, so the clip's own rate gives seconds: 22050 frames at 44100 Hz
  // are 0.5 s.
  return static_cast<float>(voice.position / voice.clip.SampleRate());
}

int AudioSystem::VoiceCount(SourceId id) const {
  std::lock_guard lock(mutex_);
  if (!Find(id)) return 0;
  int n = 0;
  for (const Voice& voice : voices_)
    if (voice.active && voice.source == id.index) ++n;
  return n;
}

void AudioSystem::SetLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->loop = loop;
}

bool AudioSystem::Loop(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s && s->loop;
}

void AudioSystem::SetMute(SourceId id, bool mute) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->mute = mute;
}

bool AudioSystem::Mute(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s && s->mute;
}

void AudioSystem::SetPitch(SourceId id, float pitch) {
  std::lock_guard lock(mutex_);
  // std::clamp lets NaN through, and a NaN pitch would spoil the play position, so non-finite
  // values become normal speed.
  if (Source* s = Find(id)) s->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
}

float AudioSystem::Pitch(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->pitch : 1.0f;
}

void AudioSystem::SetVolume(SourceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSystem::Volume(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->volume : 0.0f;
}

void AudioSystem::SetPriority(SourceId id, int priority) {
  std::lock_guard lock(mutex_);
  // Takes effect on voices already playing too, as AcquireVoice compares the sources' current
  // priorities.
  if (Source* s = Find(id)) s->priority = std::clamp(priority, kHighestPriority, kLowestPriority);
}

int AudioSystem::Priority(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->priority : kDefaultPriority;
}

void AudioSystem::SetIgnoreListenerPause(SourceId id, bool ignore) {
  std::lock_guard lock(mutex_);
  if (Source* s = Find(id)) s->ignore_listener_pause = ignore;
}

void AudioSystem::PlayOneShot(SourceId id, const AudioClip& clip, float volume) {
  std::lock_guard lock(mutex_);
  Source* s = Find(id);
  if (!s) return;
  // While the source still holds a frozen voice it stays paused, and the new one-shot waits with
  // it until UnPause or Play.
  if (s->paused) {  // a paused source with nothing left to resume plays again
    bool holds = false;
    for (const Voice& voice : voices_) holds = holds || (voice.active && voice.source == id.index);
    if (!holds) s->paused = false;
  }
  StartVoice(id.index, clip, true, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
}

// ---- listener ------------------------------------------------------------------------------

void AudioSystem::SetListenerPaused(bool paused) {
  std::lock_guard lock(mutex_);
  listener_paused_ = paused;
}

bool AudioSystem::ListenerPaused() const {
  std::lock_guard lock(mutex_);
  return listener_paused_;
}

void AudioSystem::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSystem::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return master_volume_;
}

void AudioSystem::SetBus(SourceId id, int bus) {
  std::lock_guard lock(mutex_);
  // Mix indexes `bus_volume_` with this value unchecked, so it must never be stored out of range.
  if (Source* s = Find(id)) s->bus = bus >= 0 && bus < kBusCount ? bus : 0;
}

int AudioSystem::Bus(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* s = Find(id);
  return s ? s->bus : 0;
}

void AudioSystem::SetBusVolume(int bus, float volume) {
  if (bus < 0 || bus >= kBusCount) return;
  std::lock_guard lock(mutex_);
  bus_volume_[bus] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioSystem::BusVolume(int bus) const {
  if (bus < 0 || bus >= kBusCount) return 1;
  std::lock_guard lock(mutex_);
  return bus_volume_[bus];
}

}  // namespace engine::audio
