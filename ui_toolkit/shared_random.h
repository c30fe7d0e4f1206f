// The game's one seedable random generator. Shuffles and the lock-pick minigame draw from it,
// so a run started with a fixed seed (tests, replayed scripts) makes the same draws.
#pragma once

#include <cstdint>

class SharedRandom {
 public:
  // Restarts the sequence; until the first call the generator is seeded from the device.
  static void Seed(uint32_t seed);
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in the closed interval [minInclusive, maxInclusive]; minInclusive when it is empty
  // or not a number.
  static float Range(float minInclusive, float maxInclusive);
};
