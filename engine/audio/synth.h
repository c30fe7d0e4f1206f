// The synthesiser's toolkit: tones, noise and envelopes added into a sample buffer. A program
// describes its sounds as recipes built from these and registers them by name
// (RegisterGeneratedClip); GenerateClip then makes a clip from its recipe. Deterministic: noise
// comes from a fixed-seed generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace engine::audio::synth {

constexpr float kTwoPi = 6.28318530718f;

enum class Wave { Sine, Triangle, Square, Saw, Organ };

inline float WaveAt(Wave wave, float phase) {  // phase in cycles
  float x = kTwoPi * phase;
  switch (wave) {
    case Wave::Sine:
      return std::sin(x);
    case Wave::Triangle: {
      float p = phase - std::floor(phase);
      return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
    }
    case Wave::Square:  // softened: the first odd harmonics only
      return std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5;
    case Wave::Saw: {
      float s = 0;
      for (int k = 1; k <= 6; ++k) s += std::sin(k * x) / k;
      return 0.6f * s;
    }
    case Wave::Organ:
      return std::sin(x) + 0.4f * std::sin(2 * x) + 0.15f * std::sin(3 * x);
  }
  return 0;
}

// xorshift32: fixed seed per clip, so every build makes the same noise.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffff) / 8388607.5f - 1.0f;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

struct Envelope {
  float attack = 0.005f;  // s, linear rise
  float decay = 0;        // s, exponential time constant after the attack; 0 sustains
  float release = 0.01f;  // s, linear fade at the end of the note
};

// A buffer that notes and noise are added into. A looping buffer wraps what runs past its end
// back to the start, so tails of the last notes ring into the first and the loop is seamless.
class Track {
 public:
  Track(int rate, float seconds, bool wrap, uint32_t seed)
      : rate_(rate),
        samples_(static_cast<size_t>(std::max(1.0f, seconds * rate)), 0.0f),
        wrap_(wrap),
        noise_(seed) {}

  int Rate() const { return rate_; }
  float Seconds() const { return static_cast<float>(samples_.size()) / rate_; }
  Noise& Rng() { return noise_; }

  void Add(long i, float v) {
    long n = static_cast<long>(samples_.size());
    if (wrap_) i = ((i % n) + n) % n;
    if (i >= 0 && i < n) samples_[static_cast<size_t>(i)] += v;
  }

  // A tone gliding from f0 to f1 over its length.
  void Tone(float start, float length, float f0, float f1, float amp, Wave wave, Envelope env) {
    long first = static_cast<long>(start * rate_);
    long count = static_cast<long>(length * rate_);
    double phase = 0;
    for (long k = 0; k < count; ++k) {
      float t = static_cast<float>(k) / rate_;
      float f = f0 + (f1 - f0) * (t / length);
      Add(first + k, amp * Shape(t, length, env) * WaveAt(wave, static_cast<float>(phase)));
      phase += f / rate_;
    }
  }
  void Tone(float start, float length, float freq, float amp, Wave wave, Envelope env) {
    Tone(start, length, freq, freq, amp, wave, env);
  }

  // Filtered noise: a one-pole low-pass at `low_pass` Hz, minus a low-pass at `high_pass` Hz
  // (0 leaves the lows in).
  void Hiss(float start, float length, float amp, float low_pass, float high_pass, Envelope env) {
    long first = static_cast<long>(start * rate_);
    long count = static_cast<long>(length * rate_);
    float a_low = OnePole(low_pass), a_high = high_pass > 0 ? OnePole(high_pass) : 0;
    float low = 0, high = 0;
    for (long k = 0; k < count; ++k) {
      float t = static_cast<float>(k) / rate_;
      float x = noise_.Next();
      low += a_low * (x - low);
      high += a_high * (low - high);
      float band = high_pass > 0 ? low - high : low;
      Add(first + k, amp * Shape(t, length, env) * band);
    }
  }

  // Struck metal: inharmonic partials of `base`, the higher ones dying sooner.
  void Metal(float start, float length, float base, float amp, std::initializer_list<float> ratios) {
    int n = 0;
    for (float r : ratios) {
      float decay = length * 0.35f / (1 + 0.5f * n);
      Tone(start, length, base * r, amp / (1 + n), Wave::Sine, {0.001f, decay, 0.02f});
      ++n;
    }
  }

  void Normalise(float peak) {
    float m = 0;
    for (float s : samples_) m = std::max(m, std::fabs(s));
    if (m > 0)
      for (float& s : samples_) s *= peak / m;
  }

  std::vector<float> Take() { return std::move(samples_); }

 private:
  float OnePole(float hz) const { return 1.0f - std::exp(-kTwoPi * hz / rate_); }
  static float Shape(float t, float length, const Envelope& e) {
    float v = t < e.attack ? t / e.attack : (e.decay > 0 ? std::exp(-(t - e.attack) / e.decay) : 1.0f);
    float left = length - t;
    if (e.release > 0 && left < e.release) v *= std::max(0.0f, left / e.release);
    return v;
  }

  int rate_;
  std::vector<float> samples_;
  bool wrap_;
  Noise noise_;
};

// Equal-tempered note: 0 is A4 (440 Hz).
inline float Note(int semitones_from_a4) { return 440.0f * std::pow(2.0f, semitones_from_a4 / 12.0f); }

inline uint32_t Seed(std::string_view name) {  // FNV-1a of the name
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

}  // namespace engine::audio::synth
