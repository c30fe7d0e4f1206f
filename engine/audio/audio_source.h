// A sound source on a scene object: a clip by name, looping, muting, volume, priority and
// one-shots. With playOnAwake it plays whenever it becomes enabled (a sound object that is
// set active starts its sound) and stops when disabled.
#pragma once

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/behaviour.h"

namespace engine::audio {

class AudioSource : public Behaviour {
  SW_COMPONENT(AudioSource)

  std::string clip;  // clip name (AudioModule::Clip)
  bool playOnAwake = false;
  bool loop = false;
  bool mute = false;
  float volume = 1;
  float pitch = 1;  // playback rate, 0.25..4
  int priority = kDefaultPriority;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::string& clip_name);
  void SetClip(const std::string& clip_name);
  void SetMute(bool value);
  void SetLoop(bool value);
  void SetVolume(float value);
  void SetPitch(float value);
  bool isPlaying() const;

  template <class V>
  void Fields(V& v) {
    v("clip", clip);
    v("playOnAwake", playOnAwake);
    v("loop", loop);
    v("mute", mute);
    v("volume", volume);
    v("pitch", pitch);
    v("priority", priority);
  }

 private:
  SourceId Ensure();
  SourceId id_;
  std::string loaded_clip_;
};

// Registers the audio components for scene files.
void RegisterAudioTypes();

}  // namespace engine::audio
