// Difficulty of a lock game and the player's lock-pick skill grades.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/scene_file/reflect.h"

enum class Difficulty : int32_t { easy = 0, medium = 1, hard = 2 };
enum class SkillLevel : int32_t { Amateur = 0, Proffessional = 1, Master = 2 };

inline constexpr int kDifficultyCount = 3;

// The entry of a per-difficulty list that `d` uses: the nearest of 0..2.
inline int DifficultyListIndex(Difficulty d) {
  const int32_t v = static_cast<int32_t>(d);
  return v < 0 ? 0 : (v >= kDifficultyCount ? kDifficultyCount - 1 : v);
}
inline bool IsKnownDifficulty(Difficulty d) {
  const int32_t v = static_cast<int32_t>(d);
  return v >= 0 && v < kDifficultyCount;
}

namespace engine::scene_file {
template <>
struct EnumNames<Difficulty> {
  static constexpr std::pair<Difficulty, const char*> kNames[] = {
      {Difficulty::easy, "easy"}, {Difficulty::medium, "medium"}, {Difficulty::hard, "hard"}};
};
template <>
struct EnumNames<SkillLevel> {
  static constexpr std::pair<SkillLevel, const char*> kNames[] = {
      {SkillLevel::Amateur, "Amateur"},
      {SkillLevel::Proffessional, "Proffessional"},
      {SkillLevel::Master, "Master"}};
};
}  // namespace engine::scene_file
