// The tracking-consent behaviour: where the platform asks the player whether the game may track
// them across apps, it reports the condition it was answered with ("Authorized", "Denied", ...)
// to the built-in analytics service as "AppTracking" {app version -> condition}.
#pragma once

#include <string>

#include "engine/core/behaviour.h"

class AppTrackingConsent : public engine::Behaviour {
  SW_COMPONENT(AppTrackingConsent)

  // Sends "AppTracking" with the app's version text as key and `condition` as value.
  void SendAppTracking(const std::string& condition);

  template <class V>
  void Fields(V&) {}
};

void RegisterAppTrackingType();
