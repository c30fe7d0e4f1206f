// The consent request: asks the consent service for this user's status when it starts, and
// where the law asks for consent shows the form; once the player has answered, the ad
// controller initialises. Carried by the ad controller's template, so every scene that can
// start the game asks.
#pragma once

#include <memory>
#include <string>

#include "engine/core/behaviour.h"

namespace services {
class ConsentForm;
}

class GDPRScript : public engine::Behaviour {
  SW_COMPONENT(GDPRScript)

  std::string testDeviceId;  // the consent test device (a setting)
  bool debugInEEA = false;   // debug geography: act as if the device were in the EEA
  // The controller's own request, for runs that start past the start sequence (--scene Home):
  // it stands down when the start sequence's splash asks instead.
  bool onlyWithoutStartSequence = false;

  // The start sequence runs this time: its splash will ask, and until the consent service has
  // answered that request the ads network waits (InitializeAdSdk returns).
  static void StartSequenceAsks();
  static bool AwaitingConsentAnswer();
  std::shared_ptr<services::ConsentForm> _consentForm;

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
};
