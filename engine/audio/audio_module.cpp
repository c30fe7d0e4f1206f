#include "engine/audio/audio_module.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"

namespace engine::audio {

AudioModule::AudioModule(Engine& engine) : engine_(engine) {
  system_.Open(AudioMode::Null);
  hook_ = engine.AddPhaseHook(Phase::Render, [this] { system_.Update(engine_.time().unscaled_delta_time); });
}

AudioModule::~AudioModule() {
  // The hook's lambda uses system_, so it is removed before the system closes.
  engine_.RemovePhaseHook(hook_);
  system_.Close();
}

namespace {

// A clip name names a file in content/sounds/ or a generated sound: a short plain name, so
// a name from a scene or a script can never point at a file elsewhere.
bool IsClipName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

const AudioClip& AudioModule::Clip(const std::string& name) {
  // A device on its way gets clips at its rate already.
  const bool silent = system_.Mode() == AudioMode::Null && !system_.OpeningDevice();
  const int rate = silent ? kSilentSampleRate : system_.SampleRate();
  auto it = clips_.find({name, rate});
  if (it != clips_.end()) return it->second;
  if (!IsClipName(name)) {
    static const AudioClip kNone;
    const std::string shown = name.size() > 64 ? name.substr(0, 64) + "..." : name;
    LogError("Audio: \"" + shown + "\" is not a clip name (up to 64 letters, digits, '_', '-', '.')");
    return kNone;
  }
  const std::string wav = platform::ContentPath() + "/sounds/" + name + ".wav";
  AudioClip clip = platform::FileExists(wav) ? LoadWav(wav, rate) : GenerateClip(name, rate);
  return clips_.emplace(std::make_pair(name, rate), std::move(clip)).first->second;
}

AudioModule& GetAudio() { return Engine::Current()->Module<AudioModule>(); }

void SetListenerPaused(bool paused) {
  if (Engine::Current()) GetAudio().system().SetListenerPaused(paused);
}

bool ListenerPaused() { return Engine::Current() && GetAudio().system().ListenerPaused(); }

void SetMasterVolume(float volume) {
  if (Engine::Current()) GetAudio().system().SetMasterVolume(volume);
}

void SetBusVolume(int bus, float volume) {
  if (Engine::Current()) GetAudio().system().SetBusVolume(bus, volume);
}

}  // namespace engine::audio
