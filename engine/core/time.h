// Game time (scaled, stops at time scale 0) and real time (unscaled), plus injectable
// clocks so tests step frames and move the wall clock at will.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

using LocalTime = std::chrono::system_clock::time_point;

// Source of real time and of the local date and time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double RealSeconds() const = 0;  // monotonic, seconds
  virtual LocalTime Now() const = 0;       // wall clock
};

class SystemClock final : public Clock {
 public:
  double RealSeconds() const override;
  LocalTime Now() const override { return std::chrono::system_clock::now(); }
};

// Moves only when told: headless runs advance it by each frame step, tests at will.
class ManualClock final : public Clock {
 public:
  ManualClock() : now_(std::chrono::system_clock::now()) {}
  double RealSeconds() const override { return real_; }
  LocalTime Now() const override {
    return now_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(real_));
  }
  void Advance(double seconds) { real_ += seconds; }
  void SetNow(LocalTime t) {
    now_ = t - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                   std::chrono::duration<double>(real_));
  }

 private:
  double real_ = 0;
  LocalTime now_;
};

struct Time {
  double time = 0;           // game seconds since start (scaled)
  double unscaled_time = 0;  // seconds since start by frame steps (unscaled)
  float delta_time = 0;      // this frame, scaled
  float unscaled_delta_time = 0;
  float time_scale = 1;
  float fixed_delta_time = 1.0f / 60.0f;  // the behaviours' fixed step of game time
  int fixed_steps = 0;                    // fixed steps that fell due this frame
  uint64_t fixed_step_count = 0;          // fixed steps since start
  uint64_t frame_count = 0;
};

}  // namespace engine
