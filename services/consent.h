// The user-consent stand-in: consent information update, form availability, load and show of
// a form, the status ("unknown", "required", "not required", "obtained") and a debug geography.
// The form is a panel drawn in the game window (template "ConsentForm") that the player
// answers; the answer is kept in the data folder ("consent.json"), so it is asked once.
//
// Whether the law asks for consent comes from "consent_settings.json" (content/, overridable in
// the data folder): {"region": "EEA"} or any other region; so do the latencies of the update and
// of the form's load ("update_latency_seconds", "form_latency_seconds": seconds or [min, max]),
// how often each fails ("update_failure_rate", "form_failure_rate": 0 to 1) and a "seed".
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace services {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
// "unknown", "required", "not required", "obtained"
const char* ConsentStatusText(ConsentStatus status);

enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> TestDeviceHashedIds;
  std::string ToString() const;
};

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = false;
  ConsentDebugSettings debug_settings;
};

class ConsentForm;

class ConsentInformation {
 public:
  static ConsentInformation& Instance();
  // Forgets the status in memory (tests; a new data folder); the kept answer is read again.
  static void Reset();

  // Settles the status for this run; `done(error)` on the main thread, error empty on success.
  void Update(const ConsentRequestParameters& parameters, std::function<void(const std::string& error)> done);
  ConsentStatus status() const { return status_; }
  bool IsConsentFormAvailable() const { return form_available_; }
  // The player allows personalised ads: the form was answered "yes". False before an answer.
  bool ConsentGiven() const { return answer_.value_or(false); }
  // Records the player's answer (the form panel calls this) and keeps it.
  void RecordAnswer(bool consent);

 private:
  ConsentInformation();
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool form_available_ = false;
  std::optional<bool> answer_;
};

class ConsentForm {
 public:
  // `done(form, error)` on the main thread; the form is null with an error when none is available.
  static void Load(std::function<void(std::shared_ptr<ConsentForm>, const std::string& error)> done);
  // Draws the panel; `done(error)` runs once the player has answered (error empty), or at once
  // with an error when no panel can be drawn (no engine, no template).
  void Show(std::function<void(const std::string& error)> done);
};

// The panel's behaviour: its buttons call Accept or Decline.
class ConsentFormPanel : public engine::Behaviour {
  SW_COMPONENT(ConsentFormPanel)

  void Accept() { Answer(true); }
  void Decline() { Answer(false); }
  std::function<void(const std::string&)> on_answered;

  template <class V>
  void Fields(V&) {}

 private:
  void Answer(bool consent);
  bool answered_ = false;
};

void RegisterServiceTypes();

}  // namespace services
