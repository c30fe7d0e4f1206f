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
  }
};

void RegisterConsentTypes();
