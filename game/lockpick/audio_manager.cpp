/*
 * Flips the mute flag of one audio source; without a source, toggling only logs a warning and the
 * state reads as unmuted.
 */
#include "game/lockpick/audio_manager.h"

#include "engine/core/log.h"

void AudioManager::ToggleAudioMute() {
  engine::audio::AudioSource* source = audioSource.get();
  if (!source) {
    engine::LogWarning("AudioManager: no audio source to mute");
    return;
  }
  source->SetMute(!source->mute);
}

bool AudioManager::IsAudioMuted() const {
  engine::audio::AudioSource* source = audioSource.get();
  return source && source->mute;
}
