// The session phase and the scene list of the game.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/scene_file/reflect.h"

enum class GamePhase : int32_t { Idle = 0, OnMission = 1 };

// The value names double as scene names.
enum class Scenes : int32_t {
  SplashScreen = 0,
  MainMenu = 1,
  LevelSelection = 2,
  PlayerSelection = 3,
  GamePlay = 4
};

// The result points to a string literal, so callers must not free it and may keep it for the whole
// run.
const char* ScenesName(Scenes scene);

// The specialisation must be declared before anything uses EnumNames<GamePhase>, which is why it
// sits in the header beside the enum.
template <>
struct engine::scene_file::EnumNames<GamePhase> {
  static constexpr std::pair<GamePhase, const char*> kNames[] = {{GamePhase::Idle, "Idle"},
                                                                 {GamePhase::OnMission, "OnMission"}};
};

template <>
struct engine::scene_file::EnumNames<Scenes> {
  // ScenesName searches this table by value, so the order of the pairs does not matter to it, but
  // a scene added to the enum without a pair here gets an empty name.
  static constexpr std::pair<Scenes, const char*> kNames[] = {{Scenes::SplashScreen, "SplashScreen"},
                                                              {Scenes::MainMenu, "MainMenu"},
                                                              {Scenes::LevelSelection, "LevelSelection"},
                                                              {Scenes::PlayerSelection, "PlayerSelection"},
                                                              {Scenes::GamePlay, "GamePlay"}};
};
