#include "engine/audio/audio_module.h"

#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace engine::audio {

AudioModule::AudioModule(Engine& engine) : engine_(engine) {
  system_.Open(AudioMode::Null);
  hook_ = engine.AddPhaseHook(Phase::Render, [this] { system_.Update(engine_.time().unscaled_delta_time); });
}

AudioModule::~AudioModule() {
  engine_.RemovePhaseHook(hook_);
  system_.Close();
}

const AudioClip& AudioModule::Clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  const std::string wav = platform::ContentPath() + "/sounds/" + name + ".wav";
  AudioClip clip = platform::FileExists(wav) ? LoadWav(wav, system_.SampleRate())
                                             : GenerateClip(name, system_.SampleRate());
  return clips_.emplace(name, std::move(clip)).first->second;
}

AudioModule& GetAudio() { return Engine::Current()->Module<AudioModule>(); }

void SetListenerPaused(bool paused) {
  if (Engine::Current()) GetAudio().system().SetListenerPaused(paused);
}

bool ListenerPaused() { return Engine::Current() && GetAudio().system().ListenerPaused(); }

void SetMasterVolume(float volume) {
  if (Engine::Current()) GetAudio().system().SetMasterVolume(volume);
}

}  // namespace engine::audio
