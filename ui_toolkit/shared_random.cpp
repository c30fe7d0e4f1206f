#include "ui_toolkit/shared_random.h"

#include <cmath>
#include <random>

namespace {

// mt19937's output sequence is fixed by the standard, and the draws below use only that
// sequence, so a seed gives the same numbers with every compiler and library.
std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

void SharedRandom::Seed(uint32_t seed) { Generator().seed(seed); }

int SharedRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw = 0;
  do {
    draw = Generator()();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(draw % span));
}

float SharedRandom::Range(float minInclusive, float maxInclusive) {
  if (!(maxInclusive > minInclusive) || !std::isfinite(minInclusive) || !std::isfinite(maxInclusive))
    return minInclusive;
  const double unit = static_cast<double>(Generator()()) / 4294967295.0;  // 0..1, both ends included
  const double value = minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * unit;
  return std::fmin(std::fmax(static_cast<float>(value), minInclusive), maxInclusive);
}
