#include "ads/gdpr_script.h"

#include "ads/ad_controller.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "services/consent.h"

namespace {
bool g_start_sequence = false;  // the start sequence's splash asks this run
bool g_awaiting = false;        // and its request has not been answered yet
}  // namespace

void GDPRScript::StartSequenceAsks() {
  if (g_start_sequence) return;
  g_start_sequence = true;
  g_awaiting = true;
}
bool GDPRScript::AwaitingConsentAnswer() { return g_awaiting; }
void GDPRScript::ResetStatics() { g_start_sequence = g_awaiting = false; }

void GDPRScript::Start() {
  // A second ad controller (and its consent request) is on its way out.
  for (engine::SceneObject* o = scene_object(); o; o = o->parent())
    if (o->destroy_queued()) return;
  if (onlyWithoutStartSequence && g_start_sequence) return;
  services::ConsentRequestParameters parameters;
  parameters.TagForUnderAgeOfConsent = false;
  if (debugInEEA) parameters.debug_settings.geography = services::DebugGeography::EEA;
  if (!testDeviceId.empty()) parameters.debug_settings.TestDeviceHashedIds.push_back(testDeviceId);
  engine::Log("ccc" + parameters.debug_settings.ToString());
  engine::Ref<GDPRScript> self(this);
  services::ConsentInformation::Instance().Update(parameters, [self](const std::string& error) {
    if (GDPRScript* s = self.get()) s->OnConsentInfoUpdated(error);
  });
}

void GDPRScript::OnConsentInfoUpdated(std::string error) {
  // The status is settled now: where no form is needed the ads start as they would have, had
  // they not waited for this answer (the start-up path has usually asked already).
  const bool was_awaiting = g_awaiting;
  g_awaiting = false;
  if (!error.empty()) {
    engine::LogError("Consent information update failed: " + error.substr(0, 200));
    if (AdController* c = AdController::instance()) c->InitializeAdSdk();
    return;
  }
  if (services::ConsentInformation::Instance().IsConsentFormAvailable()) {
    LoadConsentForm();
    return;
  }
  if (was_awaiting)
    if (AdController* c = AdController::instance()) c->InitializeAdSdk();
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
    if (AdController* c = AdController::instance()) c->InitializeAdSdk();
    return;
  }
  _consentForm = std::move(form);
  if (services::ConsentInformation::Instance().status() != services::ConsentStatus::Required) {
    // Answered on an earlier run: nothing to ask, and the ads may start (once per run).
    if (AdController* c = AdController::instance()) c->InitializeAdSdk();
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
  if (AdController* c = AdController::instance()) c->InitializeAdSdk();
}

void RegisterConsentTypes() {
  engine::scene_file::RegisterComponent<GDPRScript>()
      .Op("LoadConsentForm", &GDPRScript::LoadConsentForm)
      .Op("OnConsentInfoUpdated", &GDPRScript::OnConsentInfoUpdated)
      .Op("OnShowForm", &GDPRScript::OnShowForm);
}
