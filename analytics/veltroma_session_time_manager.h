// Session-length milestones: while its scene is loaded, watches the real time since the
// application started and sends one cloud analytics event per milestone passed
// ("Session_2_Minutes" ... "Session_45_Minutes", then "Session_50_Plus"), at most one per
// measurement. Measures once per real second (Periodic) or once per frame (EveryFrame);
// the game's time scale does not matter. Stores nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/scene_file/reflect.h"

enum class SessionTimeMethods : int32_t { Periodic = 0, EveryFrame = 1 };

enum class SessionThreshold : int32_t {
  Session_2_Minutes = 0,
  Session_5_Minutes,
  Session_10_Minutes,
  Session_15_Minutes,
  Session_20_Minutes,
  Session_25_Minutes,
  Session_30_Minutes,
  Session_35_Minutes,
  Session_40_Minutes,
  Session_45_Minutes,
  Session_50_Plus
};
const char* SessionThresholdName(SessionThreshold threshold);

struct SessionThresholdProperity {
  int SessionThreshold = 0;  // minutes
  ::SessionThreshold thresholdsState = ::SessionThreshold::Session_2_Minutes;
};

template <>
struct engine::scene_file::EnumNames<SessionTimeMethods> {
  static constexpr std::pair<SessionTimeMethods, const char*> kNames[] = {
      {SessionTimeMethods::Periodic, "Periodic"}, {SessionTimeMethods::EveryFrame, "EveryFrame"}};
};

class VeltromaSessionTimeManager : public engine::Behaviour {
  SW_COMPONENT(VeltromaSessionTimeManager)

  SessionTimeMethods sessionTimeMethod = SessionTimeMethods::Periodic;
  bool startSession = false;
  float sessionTime = 0;     // whole seconds since application start at the last measurement
  float sessionMinutes = 0;  // whole minutes of sessionTime
  int maxSessionThreshold = 50;
  std::vector<SessionThresholdProperity> sessionThresholds;
  int currentThresholdIndex = 0;

  template <class V>
  void Fields(V& v) {
    v("sessionTimeMethod", sessionTimeMethod);
  }

  void OnCreate() override;
  void OnEnable() override;
  void Update() override;
  // One measurement (see the top of this file).
  void MeasureSession();

 private:
  engine::Task Measuring();
  bool measuring_started_ = false;
};

void RegisterSessionTimeManagerType();
