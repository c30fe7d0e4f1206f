// The engine's audio module: the running engine's AudioSystem, a clip library by name
// (generated clips, or WAV files from content/sounds), and the listener. Headless runs use
// the null device, which still advances play positions.
#pragma once

#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace engine::audio {

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(Engine& engine);
  ~AudioModule() override;

  AudioSystem& system() { return system_; }
  // Opens the output (the front end calls it; without a call the module runs on Null).
  AudioMode Open(AudioMode mode) { return system_.Open(mode); }
  // The device opened on a helper thread (see AudioSystem::OpenDeviceInBackground).
  void OpenDeviceInBackground() { system_.OpenDeviceInBackground(); }
  // A clip by name: content/sounds/<name>.wav when present, else the synthesiser's; cached
  // per name and rate. Without a device nobody hears the samples, only their length counts:
  // clips are then made at kSilentSampleRate, a fraction of a real rate's synthesis.
  const AudioClip& Clip(const std::string& name);

 private:
  Engine& engine_;
  AudioSystem system_;
  std::map<std::pair<std::string, int>, AudioClip> clips_;
  int hook_ = 0;
};

AudioModule& GetAudio();
// The audio listener: paused stops every source where it is (the pause menu).
void SetListenerPaused(bool paused);
bool ListenerPaused();
void SetMasterVolume(float volume);
void SetBusVolume(int bus, float volume);

}  // namespace engine::audio
