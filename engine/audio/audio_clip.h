// Audio clips: named mono float PCM shared read-only between the game and the mixer thread,
// made by the built-in synthesiser or loaded from WAV files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

// The mixer's rate; clips are made at this rate unless asked otherwise.
constexpr int kDefaultSampleRate = 44100;
// The rate of clips made for no device (headless runs): only their length matters there.
constexpr int kSilentSampleRate = 1000;

// A cheap-to-copy handle to immutable samples. A default-constructed clip is empty: it has no
// samples, plays as silence and stops at once.
class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, std::vector<float> samples, int sample_rate);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sample_rate_; }
  int Frames() const { return samples_ ? static_cast<int>(samples_->size()) : 0; }
  float Length() const { return sample_rate_ > 0 ? static_cast<float>(Frames()) / sample_rate_ : 0.0f; }
  bool Empty() const { return Frames() == 0; }
  const float* Data() const { return samples_ ? samples_->data() : nullptr; }
  // Two clips are the same clip when they share their samples.
  bool SameAs(const AudioClip& other) const { return samples_ == other.samples_; }

 private:
  std::string name_;
  std::shared_ptr<const std::vector<float>> samples_;
  int sample_rate_ = kDefaultSampleRate;
};

// A recipe makes a sound's mono samples at `rate` (see engine/audio/synth.h for the toolkit).
using ClipRecipe = std::vector<float> (*)(int rate);
// Makes `name` known to GenerateClip; `loops` says the sound is meant to loop. The program
// registers its sounds at start; registering a name again replaces its recipe.
void RegisterGeneratedClip(std::string_view name, ClipRecipe make, bool loops);

// Names GenerateClip knows, in the order they were registered.
const std::vector<std::string>& GeneratedClipNames();

// A synthesised clip by a registered name. The same name and rate always give the same
// samples. An unknown name logs an error and gives an empty clip.
AudioClip GenerateClip(std::string_view name, int sample_rate = kDefaultSampleRate);

// Whether the clip of this name is registered as looping.
bool IsLoopingClipName(std::string_view name);

// Loads a WAV file and converts it to mono float at `sample_rate`. The clip is named after the
// file (without folder and extension). A missing or corrupt file logs an error naming the file
// and gives an empty clip.
AudioClip LoadWav(const std::string& path, int sample_rate = kDefaultSampleRate);

}  // namespace engine::audio
