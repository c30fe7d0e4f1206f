// Shared on-screen helpers: short fading messages in a text label, a real-time countdown
// written into a label once a second, and a search for a named descendant.
#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine::ui {
class TextLabel;
}

class Helper {
 public:
  Helper() = delete;

  // Fades the label in (0.3 s), keeps it for `stayDuration` seconds, fades it out (0.3 s)
  // and hides its object. The alpha of `textClr` is not used.
  static void ShowMessage(engine::ui::TextLabel* messageUi, const std::string& msg, engine::Color textClr,
                          float stayDuration);
  // The same, also showing and hiding the label's parent object.
  static void ShowMessageWithParent(engine::ui::TextLabel* messageUi, const std::string& msg,
                                    engine::Color textClr, float stayDuration);
  // Writes `stringToConcat` with {0} = hours:minutes:seconds left into `countdownUi` once a
  // real second, as a stepped task of `instance`; `onCountdownEnd` (may be empty) when it is over.
  static void StartRealtimeCountdown(engine::Behaviour* instance, engine::LocalTime countdownStartTime,
                                     float totalCountdownDurationInMinutes, const std::string& stringToConcat,
                                     engine::ui::TextLabel* countdownUi,
                                     std::function<void()> onCountdownEnd);
  // `parent` or its first descendant (inactive ones included, depth first) named `name`.
  static engine::SceneObject* FindChild(engine::SceneObject* parent, const std::string& name);

  // "{0}" in `format` replaced by `value` (every occurrence).
  static std::string Format(const std::string& format, const std::string& value);
};
