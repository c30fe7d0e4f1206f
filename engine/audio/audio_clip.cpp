// Audio clip handle and WAV loading through SDL, converted to the mixer's mono float format.
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/files.h"

namespace engine::audio {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sample_rate)
    : name_(std::move(name)),
      samples_(samples.empty() ? nullptr : std::make_shared<const std::vector<float>>(std::move(samples))),
      sample_rate_(sample_rate > 0 ? sample_rate : kDefaultSampleRate) {}

namespace {

// Converts the samples to mono float at `rate` in one pass; empty on failure.
std::vector<float> ConvertToMono(const SDL_AudioSpec& wav_format, const Uint8* data, Uint32 length, int rate,
                                 std::string* error) {
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_F32SYS, 1,
                        rate) < 0) {
    *error = SDL_GetError();
    return {};
  }
  int frame_bytes = static_cast<int>(SDL_AUDIO_BITSIZE(wav_format.format) / 8 * wav_format.channels);
  cvt.len = static_cast<int>(length) / std::max(1, frame_bytes) * frame_bytes;  // whole frames only
  std::vector<Uint8> work(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::copy(data, data + cvt.len, work.begin());
  cvt.buf = work.data();
  if (SDL_ConvertAudio(&cvt) != 0) {
    *error = SDL_GetError();
    return {};
  }
  std::vector<float> out(static_cast<size_t>(cvt.len_cvt) / sizeof(float));
  std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
  return out;
}

}  // namespace

AudioClip LoadWav(const std::string& path, int sample_rate) {
  if (sample_rate <= 0) sample_rate = kDefaultSampleRate;
  SDL_AudioSpec wav_format{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // Read through the bounded reader: a FIFO or device named as a sound is refused, never waited on.
  platform::FileError read_error;
  const std::optional<std::string> bytes = platform::ReadTextFile(path, &read_error);
  if (!bytes || !SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1,
                                &wav_format, &buffer, &length)) {
    LogError("Audio: cannot load WAV file \"" + path + "\": " + (bytes ? SDL_GetError() : read_error.reason));
    return {};
  }
  std::string error;
  std::vector<float> samples = ConvertToMono(wav_format, buffer, length, sample_rate, &error);
  SDL_FreeWAV(buffer);
  if (!error.empty()) {
    LogError("Audio: cannot convert WAV file \"" + path + "\": " + error);
    return {};
  }
  if (samples.empty()) {
    LogError("Audio: WAV file \"" + path + "\" has no samples");
    return {};
  }
  return AudioClip(std::filesystem::path(path).stem().string(), std::move(samples), sample_rate);
}

}  // namespace engine::audio
