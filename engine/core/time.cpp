/*
 * Measures real time on a steady clock, in seconds since the first call.
 */
#include "engine/core/time.h"

namespace engine {

double SystemClock::RealSeconds() const {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

}  // namespace engine
