#include "ads/gdpr_script.h"

#include "ads/ad_host.h"
#include "ads/ad_state.h"
#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "services/consent.h"
#include "services/stand_in_timing.h"

// One request's steps, kept apart from the behaviour so that they go on when it is gone.
struct ConsentRequestState {
  engine::Ref<GDPRScript> script;               // the behaviour that asked, while it lives
  std::shared_ptr<services::ConsentForm> form;  // the form kept after loading
  bool updated = false;                         // the service answered, failed or timed out
};

namespace {

using Request = std::shared_ptr<ConsentRequestState>;

void InitializeAds() {
  if (AdHost* c = AdHost::Get()) c->InitializeAdSdk();
}

void LoadForm(const Request& request);

void FormShown(const Request& request, const std::string& error) {
  if (!error.empty()) {
    engine::LogError("Consent form failed to show: " + error.substr(0, 200));
    return;
  }
  LoadForm(request);
  InitializeAds();
}

void FormLoaded(const Request& request, std::shared_ptr<services::ConsentForm> form,
                const std::string& error) {
  if (!error.empty() || !form) {
    engine::LogError("Consent form failed to load: " + (error.empty() ? std::string("no form") : error));
    InitializeAds();
    return;
  }
  request->form = std::move(form);
  if (GDPRScript* s = request->script.get()) s->_consentForm = request->form;
  if (services::ConsentInformation::Instance().status() != services::ConsentStatus::Required) {
    // Answered on an earlier run: nothing to ask, and the ads may start (once per run).
    InitializeAds();
    return;
  }
  request->form->Show([request](const std::string& show_error) { FormShown(request, show_error); });
}

void LoadForm(const Request& request) {
  services::ConsentForm::Load(
      [request](std::shared_ptr<services::ConsentForm> form, const std::string& error) {
        FormLoaded(request, std::move(form), error);
      });
}

void InfoUpdated(const Request& request, const std::string& error) {
  request->updated = true;
  // The status is settled now: where no form is needed the ads start as they would have, had
  // they not waited for this answer (the start-up path has usually asked already).
  const bool was_awaiting = AdState::Get().awaitingConsentAnswer;
  AdState::Get().awaitingConsentAnswer = false;
  if (!error.empty()) {
    engine::LogError("Consent information update failed: " + error.substr(0, 200));
    InitializeAds();
    return;
  }
  if (services::ConsentInformation::Instance().IsConsentFormAvailable()) {
    LoadForm(request);
    return;
  }
  if (was_awaiting) InitializeAds();
}

}  // namespace

void GDPRScript::StartSequenceAsks() {
  AdState& state = AdState::Get();
  if (state.startSequenceAsks) return;
  state.startSequenceAsks = true;
  state.awaitingConsentAnswer = true;
}
bool GDPRScript::AwaitingConsentAnswer() { return AdState::Get().awaitingConsentAnswer; }

std::shared_ptr<ConsentRequestState> GDPRScript::Request() {
  if (!request_) {
    request_ = std::make_shared<ConsentRequestState>();
    request_->script = engine::Ref<GDPRScript>(this);
  }
  return request_;
}

void GDPRScript::OnCreate() {
  // A request placed in a scene belongs to the start sequence: the controller's own stands
  // down, and the ads wait for this one's answer.
  if (!onlyWithoutStartSequence) StartSequenceAsks();
}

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
  // failed, or kept silent too long), the ads do not start with a status nobody knows yet.
  AdState::Get().awaitingConsentAnswer = true;
  request_.reset();  // a fresh request: an earlier one's answer no longer counts here
  const std::shared_ptr<ConsentRequestState> request = Request();
  services::ConsentInformation::Instance().Update(parameters, [request](const std::string& error) {
    if (!request->updated) InfoUpdated(request, error);
  });
  services::AnswerLater(kAnswerTimeoutSeconds, [request] {
    if (request->updated) return;
    InfoUpdated(request, "no answer from the consent service within " +
                             std::to_string(static_cast<int>(kAnswerTimeoutSeconds)) +
                             " s; the ads start without it");
  });
}

void GDPRScript::OnConsentInfoUpdated(std::string error) { InfoUpdated(Request(), error); }

void GDPRScript::LoadConsentForm() { LoadForm(Request()); }

void GDPRScript::OnLoadConsentForm(std::shared_ptr<services::ConsentForm> form, const std::string& error) {
  FormLoaded(Request(), std::move(form), error);
}

void GDPRScript::OnShowForm(std::string error) { FormShown(Request(), error); }
