// The minigame screen's sound switch: mutes and unmutes one audio source (the minigame's
// music). One instance, through MonoSingleton.
#pragma once

#include "engine/audio/audio_source.h"
#include "ui_toolkit/mono_singleton.h"

class AudioManager : public MonoSingleton<AudioManager> {
  SW_COMPONENT(AudioManager)

  engine::Ref<engine::audio::AudioSource> audioSource;

  void ToggleAudioMute();
  bool IsAudioMuted() const;

  template <class V>
  void Fields(V& v) {
    v("audioSource", audioSource);
  }
};
