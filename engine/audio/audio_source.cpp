/*
 * Connects a scene object's sound fields to a source in the audio system. The source is created
 * lazily: playing or a one-shot goes through Ensure, which makes it if needed and pushes the
 * current fields. Setters store the field first and forward it only once a source exists; before
 * that, the value waits for Ensure. Disabling stops the source, and destroying the component
 * releases it.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_module.h"
#include "engine/scene_file/field_reader.h"

namespace engine::audio {

SourceId AudioSource::Ensure() {
  AudioSystem& sys = GetAudio().system();
  if (id_.IsNull() || !sys.IsValid(id_)) id_ = sys.CreateSource();
  sys.SetLoop(id_, loop);
  sys.SetMute(id_, mute);
  sys.SetVolume(id_, volume);
  sys.SetPitch(id_, pitch);
  sys.SetPriority(id_, priority);
  // Compared by name, so playing the same clip again skips the lookup.
  if (loaded_clip_ != clip) {
    loaded_clip_ = clip;
    sys.SetClip(id_, clip.empty() ? AudioClip() : GetAudio().Clip(clip));
  }
  return id_;
}

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
  // GetAudio dereferences the current engine, so its presence is checked first.
  if (!id_.IsNull() && Engine::Current()) GetAudio().system().Stop(id_);
}

void AudioSource::OnDestroy() {
  if (!id_.IsNull() && Engine::Current()) GetAudio().system().DestroySource(id_);
  // With the id cleared, later stops and setters do nothing.
  id_ = {};
}

void AudioSource::Play() { GetAudio().system().Play(Ensure()); }

void AudioSource::Stop() {
  if (!id_.IsNull()) GetAudio().system().Stop(id_);
}

void AudioSource::Pause() {
  if (!id_.IsNull()) GetAudio().system().Pause(id_);
}

void AudioSource::UnPause() {
  if (!id_.IsNull()) GetAudio().system().UnPause(id_);
}

void AudioSource::PlayOneShot(const std::string& clip_name) {
  AudioModule& audio = GetAudio();
  // The one-shot's clip goes straight to the system, leaving the clip field as it was.
  audio.system().PlayOneShot(Ensure(), audio.Clip(clip_name), 1.0f);
}

void AudioSource::SetClip(const std::string& clip_name) {
  clip = clip_name;
  // Goes through Ensure, which pushes the other fields as well as the new clip.
  if (!id_.IsNull()) Ensure();
}

void AudioSource::SetMute(bool value) {
  mute = value;
  if (!id_.IsNull()) GetAudio().system().SetMute(id_, value);
}

void AudioSource::SetLoop(bool value) {
  loop = value;
  if (!id_.IsNull()) GetAudio().system().SetLoop(id_, value);
}

void AudioSource::SetVolume(float value) {
  volume = value;
  if (!id_.IsNull()) GetAudio().system().SetVolume(id_, value);
}

void AudioSource::SetPitch(float value) {
  pitch = value;
  if (!id_.IsNull()) GetAudio().system().SetPitch(id_, value);
}

bool AudioSource::isPlaying() const {
  return !id_.IsNull() && Engine::Current() && GetAudio().system().IsPlaying(id_);
}

void RegisterAudioTypes() {
  scene_file::RegisterComponent<AudioSource>()
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("PlayOneShot", &AudioSource::PlayOneShot)
      .Op("SetMute", &AudioSource::SetMute);
}

}  // namespace engine::audio
