// The game's sound catalogue: every sound the game ships, made by the engine's synthesiser
// from tones, noise and envelopes, so no sound files are needed.
#include "game/sounds/sound_catalogue.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace {

using namespace engine::audio::synth;

// Soft steps on a floor: a muffled scuff and a low thump, twice per loop (heel, then the other foot).
std::vector<float> Footsteps(int rate) {
  Track t(rate, 1.0f, true, Seed("footsteps"));
  for (int step = 0; step < 2; ++step) {
    float at = step * 0.5f;
    float tone = step == 0 ? 1.0f : 0.9f;
    t.Hiss(at, 0.12f, 0.8f, 700 * tone, 80, {0.004f, 0.035f, 0.02f});
    t.Tone(at, 0.12f, 75 * tone, 50 * tone, 0.7f, Wave::Sine, {0.003f, 0.04f, 0.02f});
    t.Hiss(at + 0.06f, 0.08f, 0.25f, 1800, 400, {0.003f, 0.02f, 0.02f});
  }
  t.Normalise(0.45f);
  return t.Take();
}

// A house alarm siren: a wailing tone swept 600..1300 Hz once a second. Its mean frequency is a
// whole number of hertz, so each second ends in phase and the loop has no click.
std::vector<float> Alarm(int rate) {
  const float seconds = 2.0f;
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / rate;
    float f = 950 + 350 * std::sin(kTwoPi * t);
    float p = static_cast<float>(phase);
    s[i] = 0.8f * std::sin(kTwoPi * p) + 0.25f * std::sin(3 * kTwoPi * p);
    phase += f / rate;
    phase -= std::floor(phase);
  }
  Track track(rate, seconds, true, 0);
  for (size_t i = 0; i < s.size(); ++i) track.Add(static_cast<long>(i), s[i]);
  track.Normalise(0.5f);
  return track.Take();
}

// A clock tick and a short high beep once a second, the pace of the last-seconds countdown.
std::vector<float> Countdown(int rate) {
  Track t(rate, 1.0f, true, Seed("countdown"));
  t.Hiss(0, 0.01f, 0.5f, 6000, 1500, {0.0005f, 0.003f, 0.002f});
  t.Tone(0.01f, 0.12f, 1320, 0.8f, Wave::Sine, {0.003f, 0.05f, 0.02f});
  t.Tone(0.01f, 0.12f, 2640, 0.15f, Wave::Sine, {0.003f, 0.03f, 0.02f});
  t.Normalise(0.5f);
  return t.Take();
}

// A rising major arpeggio ending on a held chord.
std::vector<float> LevelComplete(int rate) {
  Track t(rate, 1.5f, false, 0);
  const std::array<int, 4> notes = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (size_t i = 0; i < notes.size(); ++i) {
    float at = 0.12f * static_cast<float>(i);
    bool last = i + 1 == notes.size();
    t.Tone(at, last ? 1.1f : 0.3f, Note(notes[i]), 0.6f, Wave::Organ, {0.005f, last ? 0.4f : 0.12f, 0.1f});
  }
  t.Tone(0.36f, 1.1f, Note(7), 0.25f, Wave::Sine, {0.02f, 0.4f, 0.1f});
  t.Tone(0.36f, 1.1f, Note(10), 0.25f, Wave::Sine, {0.02f, 0.4f, 0.1f});
  t.Normalise(0.6f);
  return t.Take();
}

// A slow falling phrase with a wobble on its last note.
std::vector<float> LevelFailed(int rate) {
  Track t(rate, 1.8f, false, 0);
  const std::array<int, 4> notes = {-2, -3, -4, -5};  // G4 F#4 F4 E4
  for (size_t i = 0; i < notes.size(); ++i) {
    float at = 0.3f * static_cast<float>(i);
    bool last = i + 1 == notes.size();
    float f = Note(notes[i]);
    t.Tone(at, last ? 0.9f : 0.32f, f, last ? f * 0.97f : f, 0.6f, Wave::Triangle,
           {0.01f, last ? 0.5f : 0.2f, 0.08f});
  }
  t.Normalise(0.55f);
  return t.Take();
}

// A short soft UI tick.
std::vector<float> Click(int rate) {
  Track t(rate, 0.05f, false, Seed("click"));
  t.Tone(0, 0.05f, 1800, 1200, 0.8f, Wave::Sine, {0.0005f, 0.008f, 0.01f});
  t.Hiss(0, 0.004f, 0.3f, 8000, 2000, {0.0005f, 0.001f, 0.001f});
  t.Normalise(0.45f);
  return t.Take();
}

// An idling engine: a 40 Hz buzz of harmonics pulsed by the cylinders' firing. Every part
// repeats a whole number of times a second, so the loop is seamless; each engine cycle gets its
// own slight loudness so it does not sound machine-perfect.
std::vector<float> Engine(int rate) {
  const int seconds = 1;
  const float base = 40;
  Noise rng(Seed("engine"));
  std::array<float, 40> cycle_gain{};
  for (float& g : cycle_gain) g = rng.Uniform(0.8f, 1.0f);
  Track t(rate, seconds, true, 0);
  long n = static_cast<long>(seconds) * rate;
  for (long i = 0; i < n; ++i) {
    float time = static_cast<float>(i) / rate;
    float x = kTwoPi * base * time;
    float s = 0;
    for (int k = 1; k <= 10; ++k) s += std::sin(k * x) / (k * 0.8f + 0.2f);
    float firing = 0.5f + 0.5f * std::pow(0.5f + 0.5f * std::cos(kTwoPi * 20 * time), 3.0f);
    int cycle = static_cast<int>(time * base) % 40;
    t.Add(i, s * firing * cycle_gain[static_cast<size_t>(cycle)]);
  }
  t.Normalise(0.4f);
  return t.Take();
}

// A four-bar background loop: bass on the beats, a soft chord pad and a plucked arpeggio.
struct Bar {
  int root;                  // semitones from A4 of the bass note (before dropping octaves)
  std::array<int, 3> chord;  // chord tones, semitones from A4
};

std::vector<float> Music(int rate, float bpm, const std::array<Bar, 4>& bars,
                         const std::array<int, 8>& pattern, Wave lead, uint32_t seed) {
  float beat = 60.0f / bpm;
  Track t(rate, beat * 16, true, seed);
  for (size_t b = 0; b < bars.size(); ++b) {
    float bar_start = beat * 4 * static_cast<float>(b);
    const Bar& bar = bars[b];
    for (int q = 0; q < 4; ++q) {
      float f = Note(bar.root - 24);
      t.Tone(bar_start + q * beat, beat * 0.9f, f, q == 0 ? 0.55f : 0.4f, Wave::Organ,
             {0.01f, beat * 0.5f, 0.05f});
    }
    for (int tone : bar.chord) {
      t.Tone(bar_start, beat * 4, Note(tone - 12), 0.1f, Wave::Triangle, {0.3f, 0, 0.4f});
    }
    for (size_t e = 0; e < pattern.size(); ++e) {
      if (pattern[e] < 0) continue;
      int tone = bar.chord[static_cast<size_t>(pattern[e]) % 3] + (pattern[e] >= 3 ? 12 : 0);
      t.Tone(bar_start + e * beat * 0.5f, beat * 0.6f, Note(tone), 0.22f, lead,
             {0.004f, beat * 0.25f, 0.05f});
    }
  }
  t.Normalise(0.35f);
  return t.Take();
}

std::vector<float> Music1(int rate) {
  // A minor, F, C, G at a relaxed walking pace.
  const std::array<Bar, 4> bars = {{{0, {0, 3, 7}}, {-4, {-4, 0, 3}}, {3, {3, 7, 10}}, {-2, {-2, 2, 5}}}};
  return Music(rate, 110, bars, {0, 1, 2, 1, 3, 2, 1, -1}, Wave::Sine, Seed("music_1"));
}

std::vector<float> Music2(int rate) {
  // D minor, B flat, G minor, A: sparse and a little tense, for sneaking about.
  const std::array<Bar, 4> bars = {{{5, {5, 8, 12}}, {1, {1, 5, 8}}, {-2, {-2, 1, 5}}, {0, {0, 4, 7}}}};
  return Music(rate, 92, bars, {0, -1, 2, -1, 1, 3, -1, 2}, Wave::Triangle, Seed("music_2"));
}

// A creaking hinge and the door meeting its frame.
std::vector<float> Door(int rate) {
  Track t(rate, 0.8f, false, Seed("door"));
  Noise& rng = t.Rng();
  double phase = 0;
  long n = static_cast<long>(0.5f * rate);
  for (long i = 0; i < n; ++i) {
    float time = static_cast<float>(i) / rate;
    float f = 170 + 50 * std::sin(kTwoPi * 3 * time) + 15 * rng.Next();
    float env = std::sin(3.14159f * time / 0.5f);
    t.Add(i, 0.35f * env * WaveAt(Wave::Saw, static_cast<float>(phase)));
    phase += f / rate;
  }
  t.Hiss(0.5f, 0.3f, 0.9f, 400, 0, {0.002f, 0.05f, 0.05f});
  t.Tone(0.5f, 0.3f, 70, 45, 0.8f, Wave::Sine, {0.002f, 0.07f, 0.05f});
  t.Normalise(0.55f);
  return t.Take();
}

// An iron gate: two clanks and a short rattle.
std::vector<float> Gate(int rate) {
  Track t(rate, 1.0f, false, Seed("gate"));
  t.Metal(0, 0.9f, 310, 0.6f, {1.0f, 2.76f, 5.40f, 8.93f});
  t.Hiss(0, 0.05f, 0.5f, 5000, 800, {0.001f, 0.01f, 0.01f});
  t.Metal(0.32f, 0.6f, 260, 0.45f, {1.0f, 2.76f, 5.40f});
  for (int k = 0; k < 5; ++k) t.Hiss(0.12f + 0.05f * k, 0.03f, 0.2f, 4000, 1200, {0.001f, 0.006f, 0.005f});
  t.Normalise(0.55f);
  return t.Take();
}

// A chain snapping under a crowbar: a crack, a metal ring and falling links.
std::vector<float> Crowbar(int rate) {
  Track t(rate, 0.7f, false, Seed("crowbar"));
  t.Hiss(0, 0.04f, 1.0f, 6000, 1000, {0.0005f, 0.01f, 0.01f});
  t.Metal(0.005f, 0.5f, 520, 0.5f, {1.0f, 2.4f, 4.1f});
  Noise rng(Seed("crowbar links"));
  for (int k = 0; k < 6; ++k) {
    float at = 0.12f + 0.06f * k + rng.Uniform(0, 0.03f);
    t.Metal(at, 0.12f, rng.Uniform(1400, 2200), 0.15f, {1.0f, 2.1f});
  }
  t.Normalise(0.55f);
  return t.Take();
}

// Sleeping gas leaving a canister: a bright hiss.
std::vector<float> Gas(int rate) {
  Track t(rate, 1.5f, false, Seed("gas"));
  t.Hiss(0, 1.5f, 1.0f, 9000, 2500, {0.06f, 0, 0.5f});
  t.Normalise(0.35f);
  return t.Take();
}

// The pick moving against the pins: a tiny scratch and tick.
std::vector<float> Pick(int rate) {
  Track t(rate, 0.12f, false, Seed("pick"));
  t.Hiss(0, 0.12f, 0.6f, 7000, 2500, {0.003f, 0.04f, 0.03f});
  t.Tone(0, 0.06f, 3200, 0.3f, Wave::Sine, {0.0005f, 0.015f, 0.01f});
  t.Normalise(0.35f);
  return t.Take();
}

// A lock opening: a light click and a heavier clunk of the bolt.
std::vector<float> LockClick(int rate) {
  Track t(rate, 0.35f, false, Seed("lock_click"));
  t.Hiss(0, 0.01f, 0.8f, 8000, 2000, {0.0005f, 0.002f, 0.003f});
  t.Tone(0, 0.05f, 2500, 0.5f, Wave::Sine, {0.0005f, 0.01f, 0.01f});
  t.Hiss(0.12f, 0.05f, 0.7f, 2500, 300, {0.001f, 0.01f, 0.02f});
  t.Tone(0.12f, 0.2f, 900, 0.4f, Wave::Sine, {0.001f, 0.025f, 0.03f});
  t.Tone(0.12f, 0.2f, 150, 0.5f, Wave::Sine, {0.001f, 0.04f, 0.05f});
  t.Normalise(0.55f);
  return t.Take();
}

// A pick snapping: a sharp crack and a falling ping.
std::vector<float> PickBreak(int rate) {
  Track t(rate, 0.4f, false, Seed("pick_break"));
  t.Hiss(0, 0.015f, 1.0f, 10000, 1500, {0.0003f, 0.004f, 0.005f});
  t.Tone(0.004f, 0.3f, 4200, 2500, 0.45f, Wave::Sine, {0.001f, 0.07f, 0.05f});
  t.Metal(0.15f, 0.15f, 1900, 0.12f, {1.0f, 2.3f});
  t.Normalise(0.55f);
  return t.Take();
}

// The lock turning under pressure: a wavering squeak, seamless as a loop (its mean frequency and
// its wobble both repeat a whole number of times a second). Harder pressure squeaks higher.
std::vector<float> SqueakAt(int rate, float base) {
  const float seconds = 1.0f;
  Track t(rate, seconds, true, 0);
  double phase = 0;
  long n = static_cast<long>(seconds * rate);
  for (long i = 0; i < n; ++i) {
    float time = static_cast<float>(i) / rate;
    float f = base + 80 * std::sin(kTwoPi * 5 * time);
    float tremolo = 0.6f + 0.4f * std::sin(kTwoPi * 5 * time);
    float p = static_cast<float>(phase);
    t.Add(i, tremolo * (std::sin(kTwoPi * p) + 0.3f * std::sin(2 * kTwoPi * p)));
    phase += f / rate;
    phase -= std::floor(phase);
  }
  t.Normalise(0.3f);
  return t.Take();
}

std::vector<float> Squeak(int rate) { return SqueakAt(rate, 1100); }
std::vector<float> Squeak2(int rate) { return SqueakAt(rate, 1300); }
std::vector<float> Squeak3(int rate) { return SqueakAt(rate, 1550); }

// The lock giving a little further: one short dry tick.
std::vector<float> LockTick(int rate) {
  Track t(rate, 0.08f, false, Seed("lock_tick"));
  t.Hiss(0, 0.01f, 0.7f, 9000, 2500, {0.0003f, 0.003f, 0.004f});
  t.Tone(0, 0.04f, 2100, 0.5f, Wave::Sine, {0.0005f, 0.008f, 0.01f});
  t.Normalise(0.45f);
  return t.Take();
}

// A resident humming to themself: a slow, soft tune, seamless as a loop.
std::vector<float> ResidentHum(int rate) {
  Track t(rate, 4.0f, true, Seed("resident_hum"));
  const float notes[] = {196, 220, 247, 220, 196, 175, 196, 165};
  for (int k = 0; k < 8; ++k) t.Tone(0.5f * k, 0.48f, notes[k], 0.35f, Wave::Sine, {0.06f, 0.1f, 0.15f});
  t.Normalise(0.3f);
  return t.Take();
}

// A resident reading: a page turned now and then, seamless as a loop.
std::vector<float> ResidentPages(int rate) {
  Track t(rate, 3.0f, true, Seed("resident_pages"));
  t.Hiss(0.4f, 0.35f, 0.8f, 3500, 900, {0.05f, 0.1f, 0.15f});
  t.Hiss(1.9f, 0.3f, 0.6f, 3000, 800, {0.04f, 0.1f, 0.12f});
  t.Normalise(0.3f);
  return t.Take();
}

// A gassed resident asleep: slow snores, breath in and rattle out, seamless as a loop.
std::vector<float> ResidentSnore(int rate) {
  Track t(rate, 3.0f, true, Seed("resident_snore"));
  t.Hiss(0.2f, 1.1f, 0.5f, 900, 120, {0.4f, 0.3f, 0.4f});
  t.Tone(0.2f, 1.1f, 70, 55, 0.6f, Wave::Sine, {0.4f, 0.3f, 0.4f});
  t.Hiss(1.6f, 0.9f, 0.25f, 1500, 300, {0.3f, 0.2f, 0.4f});
  t.Normalise(0.35f);
  return t.Take();
}

struct Sound {
  const char* name;
  std::vector<float> (*make)(int rate);
  bool loops;
};

constexpr Sound kSounds[] = {
    {"footsteps", Footsteps, true},
    {"alarm", Alarm, true},
    {"countdown", Countdown, true},
    {"level_complete", LevelComplete, false},
    {"level_failed", LevelFailed, false},
    {"click", Click, false},
    {"engine", Engine, true},
    {"music_1", Music1, true},
    {"music_2", Music2, true},
    {"door", Door, false},
    {"gate", Gate, false},
    {"crowbar", Crowbar, false},
    {"gas", Gas, false},
    {"pick", Pick, false},
    {"lock_click", LockClick, false},
    {"pick_break", PickBreak, false},
    {"squeak", Squeak, true},
    {"squeak_2", Squeak2, true},
    {"squeak_3", Squeak3, true},
    {"lock_tick", LockTick, false},
    {"resident_hum", ResidentHum, true},
    {"resident_pages", ResidentPages, true},
    {"resident_snore", ResidentSnore, true},
};

}  // namespace

void RegisterGameSounds() {
  for (const Sound& s : kSounds) engine::audio::RegisterGeneratedClip(s.name, s.make, s.loops);
}
