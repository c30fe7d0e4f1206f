// How the service stand-ins answer as their real services do: after a latency drawn from a
// range, and now and then with a failure, both read from their configuration files, seedable
// so a test gets the same answers every run.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace services {

// A latency range in seconds, read as [min, max] (or one number); 0 answers on the next frame.
struct Latency {
  double min_seconds = 0, max_seconds = 0;
  // `j[key]` when it is a number or a pair of numbers within 0..600 s; else the range is kept
  // and, when the member is present but wrong, `error` names it.
  void Read(const nlohmann::json& j, const char* key, std::string* error);
};

// A chance 0..1, read from `j[key]`; a member present but not a number in 0..1 keeps `*rate`.
void ReadRate(const nlohmann::json& j, const char* key, double* rate, std::string* error);

// The dice of one stand-in: seeded from the configuration (0: from the clock). Main thread.
class StandInDice {
 public:
  void Seed(uint32_t seed);
  double Seconds(const Latency& latency);
  bool Happens(double rate);

 private:
  std::mt19937 random_{std::random_device{}()};
};

// Runs `work` on the main thread (through the dispatcher) once `seconds` of the program's real
// time have passed (the engine's clock; the steady clock without an engine), at the earliest on
// the next frame. Work still waiting when ForgetLateAnswers() is
// called (a test's reset, a fresh process) is dropped unrun.
void AnswerLater(double seconds, std::function<void()> work);
void ForgetLateAnswers();

}  // namespace services
