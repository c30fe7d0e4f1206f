// Screen-flow markers: one debug-log line per marker, "Scene=====Identifier======value".
// Nothing goes to an analytics service. The object is created on first use and belongs to no
// scene object, so screens can write markers whatever else is loaded.
#pragma once

#include <string>

#include "engine/core/behaviour.h"

class LogEvents : public engine::Behaviour {
  SW_COMPONENT(LogEvents)

  static LogEvents* Instance();
  void Event(const std::string& SceneName, const std::string& Identifier, const std::string& value);

  template <class V>
  void Fields(V&) {}
};
