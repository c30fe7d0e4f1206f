// The consent request: asks the consent service for this user's status when it starts, and
// where the law asks for consent shows the form; once the player has answered, the ad
// controller initialises. Carried by the ad controller's template, so every scene that can
// start the game asks; one placed in a scene of the start sequence asks instead.
// The request outlives the behaviour that made it: the service's answer and the player's
// answer to the form (which floats above every scene) may come after its scene has gone, and
// they still reach the ad controller. The service's answer is awaited at most
// kAnswerTimeoutSeconds; past that the request counts as failed and the ads start without it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/behaviour.h"

namespace services {
class ConsentForm;
}
struct ConsentRequestState;

class GDPRScript : public engine::Behaviour {
  SW_COMPONENT(GDPRScript)

  std::string testDeviceId;  // the consent test device (a setting)
  bool debugInEEA = false;   // debug geography: act as if the device were in the EEA
  // The controller's own request, for runs that start past the start sequence (--scene Home):
  // it stands down when the start sequence's splash asks instead.
  bool onlyWithoutStartSequence = false;

  static constexpr double kAnswerTimeoutSeconds = 10;  // real time, for the service's answer

  // The start sequence runs this time: its splash will ask, and until the consent service has
  // answered that request the ads network waits (InitializeAdSdk returns).
  static void StartSequenceAsks();
  static bool AwaitingConsentAnswer();
  std::shared_ptr<services::ConsentForm> _consentForm;

  void OnCreate() override;
  void Start() override;
  void OnConsentInfoUpdated(std::string error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<services::ConsentForm> form, const std::string& error);
  void OnShowForm(std::string error);

  template <class V>
  void Fields(V& v) {
    v("testDeviceId", testDeviceId);
    v("debugInEEA", debugInEEA);
    v("onlyWithoutStartSequence", onlyWithoutStartSequence);
  }

 private:
  std::shared_ptr<ConsentRequestState> Request();
  std::shared_ptr<ConsentRequestState> request_;
};
