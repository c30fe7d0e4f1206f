/*
 * Hands out one shared marker writer, owned by a function-local static until the program exits, so
 * callers must not delete it.
 */
#include "analytics/log_events.h"

#include <memory>

#include "engine/core/log.h"

LogEvents* LogEvents::Instance() {
  static const std::unique_ptr<LogEvents> instance = std::make_unique<LogEvents>();
  return instance.get();
}

void LogEvents::Event(const std::string& SceneName, const std::string& Identifier, const std::string& value) {
  engine::Log(SceneName + "=====" + Identifier + "======" + value);
}
