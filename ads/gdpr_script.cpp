#include "ads/gdpr_script.h"

#include "ads/ad_host.h"
#include "ads/ad_state.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "services/consent.h"

void GDPRScript::StartSequenceAsks() {
  AdState& state = AdState::Get();
  if (state.startSequenceAsks) return;
  state.startSequenceAsks = true;
  state.awaitingConsentAnswer = true;
}
bool GDPRScript::AwaitingConsentAnswer() { return AdState::Get().awaitingConsentAnswer; }

void GDPRScript::Start() {
  // A second ad controller (and its consent request) is on its way out.
  for (engine::SceneObject* o = scene_object(); o; o = o->parent())
    if (o->destroy_queued()) return;
  if (onlyWithoutStartSequence && AdState::Get().startSequenceAsks) return;
  services::ConsentRequestParameters parameters;
  parameters.TagForUnderAgeOfConsent = false;
  if (debugInEEA) parameters.debug_settings.geography = services::DebugGeography::EEA;
  if (!testDeviceId.empty()) parameters.debug_settings.TestDeviceHashedIds.push_back(testDeviceId);
  engine::Log("ccc" + parameters.debug_settings.ToString());
  // The consent service answers over the network, which takes its time: until it has (or has
  // failed), the ads do not start with a status nobody knows yet.
  AdState::Get().awaitingConsentAnswer = true;
  engine::Ref<GDPRScript> self(this);
  services::ConsentInformation::Instance().Update(parameters, [self](const std::string& error) {
    if (GDPRScript* s = self.get()) s->OnConsentInfoUpdated(error);
  });
}

void GDPRScript::OnConsentInfoUpdated(std::string error) {
  // The status is settled now: where no form is needed the ads start as they would have, had
  // they not waited for this answer (the start-up path has usually asked already).
  const bool was_awaiting = AdState::Get().awaitingConsentAnswer;
  AdState::Get().awaitingConsentAnswer = false;
  if (!error.empty()) {
    engine::LogError("Consent information update failed: " + error.substr(0, 200));
    if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
    return;
  }
  if (services::ConsentInformation::Instance().IsConsentFormAvailable()) {
    LoadConsentForm();
    return;
  }
  if (was_awaiting)
    if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
}

void GDPRScript::LoadConsentForm() {
  engine::Ref<GDPRScript> self(this);
  services::ConsentForm::Load([self](std::shared_ptr<services::ConsentForm> form, const std::string& error) {
    if (GDPRScript* s = self.get()) s->OnLoadConsentForm(std::move(form), error);
  });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<services::ConsentForm> form, const std::string& error) {
  if (!error.empty() || !form) {
    engine::LogError("Consent form failed to load: " + (error.empty() ? std::string("no form") : error));
    if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
    return;
  }
  _consentForm = std::move(form);
  if (services::ConsentInformation::Instance().status() != services::ConsentStatus::Required) {
    // Answered on an earlier run: nothing to ask, and the ads may start (once per run).
    if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
    return;
  }
  engine::Ref<GDPRScript> self(this);
  _consentForm->Show([self](const std::string& show_error) {
    if (GDPRScript* s = self.get()) s->OnShowForm(show_error);
  });
}

void GDPRScript::OnShowForm(std::string error) {
  if (!error.empty()) {
    engine::LogError("Consent form failed to show: " + error.substr(0, 200));
    return;
  }
  LoadConsentForm();
  if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
}
