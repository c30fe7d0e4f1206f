/*
 * Compares the engine's real time with a rising list of minute marks and sends a cloud event for
 * each mark reached. OnCreate builds the list and must run first; afterwards either the Measuring
 * task or Update calls MeasureSession, depending on sessionTimeMethod. currentThresholdIndex
 * remembers the next mark, and clearing startSession once the list is used up stops both ways of
 * measuring.
 */
#include "analytics/veltroma_session_time_manager.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "services/analytics/analytics_services.h"

const char* SessionThresholdName(SessionThreshold threshold) {
  static constexpr const char* kNames[] = {"Session_2_Minutes",  "Session_5_Minutes",  "Session_10_Minutes",
                                           "Session_15_Minutes", "Session_20_Minutes", "Session_25_Minutes",
                                           "Session_30_Minutes", "Session_35_Minutes", "Session_40_Minutes",
                                           "Session_45_Minutes", "Session_50_Plus"};
  const int i = static_cast<int>(threshold);
  return i >= 0 && i < 11 ? kNames[i] : "Session_50_Plus";
}

void VeltromaSessionTimeManager::OnCreate() {
  sessionThresholds.clear();
  sessionThresholds.push_back({2, SessionThreshold::Session_2_Minutes});
  // State 0 belongs to the 2-minute entry added above. With a maximum of 50, minute 5 gets state 1
  // and minute 50 gets state 10, eleven entries in all; the state check keeps a larger maximum
  // from running past the enum.
  int state = 1;
  for (int i = 2; i <= maxSessionThreshold; ++i)
    if (i % 5 == 0 && state <= static_cast<int>(SessionThreshold::Session_50_Plus))
      sessionThresholds.push_back({i, static_cast<SessionThreshold>(state++)});
  startSession = true;
}

void VeltromaSessionTimeManager::OnEnable() {
  // Tasks start once the behaviour is live, right after its creation; once only, like the
  // creation step it belongs to.
  if (measuring_started_ || sessionTimeMethod != SessionTimeMethods::Periodic) return;
  measuring_started_ = true;
  StartTask(Measuring());
}

engine::Task VeltromaSessionTimeManager::Measuring() {
  while (true) {
    co_await engine::WaitForRealSeconds{1.0f};
    if (!startSession) co_return;
    MeasureSession();
  }
}

void VeltromaSessionTimeManager::Update() {
  if (sessionTimeMethod == SessionTimeMethods::EveryFrame && startSession) MeasureSession();
}

void VeltromaSessionTimeManager::MeasureSession() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  sessionTime = static_cast<float>(std::floor(engine->RealTime()));
  // At 299.8 s the time is floored to 299 and the minutes to 4, so the 5-minute mark waits until
  // 300 s.
  sessionMinutes = std::floor(sessionTime / 60.0f);
  if (currentThresholdIndex < 0 || currentThresholdIndex >= static_cast<int>(sessionThresholds.size())) {
    startSession = false;
    return;
  }
  const SessionThresholdProperity& next = sessionThresholds[static_cast<size_t>(currentThresholdIndex)];
  // One mark is handled per call. A manager created 12 minutes in sends the 2, 5 and 10 minute
  // events on three successive measurements, then waits for 15.
  if (sessionMinutes < static_cast<float>(next.SessionThreshold)) return;
  const char* name = SessionThresholdName(next.thresholdsState);
  try {
    services::analytics::Cloud().LogEvent(name);
  } catch (const std::exception& e) {
    engine::LogWarning(std::string("Cloud analytics event \"") + name + "\" not sent: " + e.what());
  }
  ++currentThresholdIndex;  // passed whether or not the send went through
}

void RegisterSessionTimeManagerType() { engine::scene_file::RegisterComponent<VeltromaSessionTimeManager>(); }
