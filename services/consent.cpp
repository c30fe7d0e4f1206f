/*
 * Runs the consent sequence: Update settles the status and whether a form is available, Load hands
 * out a form, Show puts its panel on screen and the panel's Answer records the choice. The single
 * ConsentInformation holds status and answer, and g_pending_show carries Show's callback over to
 * the panel. Just the yes or no goes to disk; the status starts as unknown in a new instance. Load
 * reports that there is no form until an Update has succeeded in a region that asks.
 */
#include "services/consent.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"
#include "engine/scene_file/field_reader.h"
#include "services/banner_ad_overlay.h"
#include "services/config_file.h"
#include "services/full_screen_ad_panel.h"
#include "services/stand_in_timing.h"

namespace services {
namespace {

constexpr const char* kAnswerFile = "consent.json";
constexpr const char* kFormTemplate = "ConsentForm";
std::unique_ptr<ConsentInformation> g_instance;
std::function<void(const std::string&)> g_pending_show;  // the form on screen waits for this
uint64_t g_update = 0;  // the consent update whose answer counts (a newer one or a reset takes over)

std::string AnswerPath() {
  return engine::platform::JoinPath(engine::platform::PersistentDataPath(), kAnswerFile);
}

// How the consent service answers: the region whose law asks for consent, the latency of its
// two network steps and how often each fails ("consent_settings.json").
struct ConsentService {
  bool region_asks = false;
  Latency update_latency, form_latency;
  double update_failure_rate = 0, form_failure_rate = 0;
  uint32_t seed = 0;
};

// Read again on each Update and Load, so an edited settings file counts from the next call on.
ConsentService ReadService() {
  ConsentService s;
  std::optional<nlohmann::json> j = ReadConfigJson("consent_settings.json");
  if (!j || !j->is_object()) return s;
  auto it = j->find("region");
  // The match is exact: a missing region, one that is not a text, or "eea" all mean that consent
  // is not asked for.
  s.region_asks = it != j->end() && it->is_string() && it->get<std::string>() == "EEA";
  std::string error;
  s.update_latency.Read(*j, "update_latency_seconds", &error);
  s.form_latency.Read(*j, "form_latency_seconds", &error);
  ReadRate(*j, "update_failure_rate", &s.update_failure_rate, &error);
  ReadRate(*j, "form_failure_rate", &s.form_failure_rate, &error);
  // A negative or fractional seed is passed over and leaves 0, which Update takes as "do not
  // reseed".
  if (auto seed = j->find("seed"); seed != j->end() && seed->is_number_unsigned())
    s.seed = static_cast<uint32_t>(seed->get<uint64_t>());
  if (!error.empty()) engine::LogError("consent_settings.json: " + error + "; the default is kept");
  return s;
}

// The dice live outside ConsentInformation, so a Reset does not restart their sequence.
StandInDice& Dice() {
  static StandInDice dice;
  return dice;
}

}  // namespace

const char* ConsentStatusText(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Required:
      return "required";
    case ConsentStatus::NotRequired:
      return "not required";
    case ConsentStatus::Obtained:
      return "obtained";
    case ConsentStatus::Unknown:
      break;
  }
  return "unknown";
}

// Two ids "a" and "b" under EEA give {DebugGeography=EEA, TestDeviceHashedIds=[a,b]}.
std::string ConsentDebugSettings::ToString() const {
  const char* geo = geography == DebugGeography::EEA      ? "EEA"
                    : geography == DebugGeography::NotEEA ? "NotEEA"
                                                          : "Disabled";
  std::string ids;
  for (const std::string& id : TestDeviceHashedIds) ids += (ids.empty() ? "" : ",") + id;
  return std::string("{DebugGeography=") + geo + ", TestDeviceHashedIds=[" + ids + "]}";
}

ConsentInformation::ConsentInformation() {
  // Leftovers of a kept answer cut off by a kill; the file itself is always whole.
  engine::platform::RemoveStrayTemporaryFiles(AnswerPath());
  std::optional<std::string> text = engine::platform::ReadTextFile(AnswerPath());
  if (!text) return;
  nlohmann::json j = engine::platform::ParseJsonText(*text);
  // A text that does not parse is not an object either, so it takes the same error path and leaves
  // answer_ empty. The status stays unknown even when an answer is found, though ConsentGiven
  // reports that answer at once.
  if (j.is_object() && j.contains("consent") && j["consent"].is_boolean())
    answer_ = j["consent"].get<bool>();
  else
    engine::LogError(AnswerPath() + ": not a kept consent answer; the player will be asked again");
}

ConsentInformation& ConsentInformation::Instance() {
  // The constructor is private, which rules out std::make_unique here.
  if (!g_instance) g_instance.reset(new ConsentInformation());
  return *g_instance;
}

void ConsentInformation::Reset() {
  // Raising the number makes answers still under way stale. The pointer comparison in Update would
  // not be enough by itself, as a new instance can be built at the old address. References
  // obtained from Instance() before this call dangle after it.
  ++g_update;
  g_instance.reset();
  g_pending_show = nullptr;
}

void ConsentInformation::Update(const ConsentRequestParameters& parameters,
                                std::function<void(const std::string&)> done) {
  const ConsentService service = ReadService();
  bool asks = service.region_asks;
  // A debug geography outranks the settings file; Disabled leaves the decision to the region.
  if (parameters.debug_settings.geography == DebugGeography::EEA) asks = true;
  if (parameters.debug_settings.geography == DebugGeography::NotEEA) asks = false;
  // The service's answer comes over the network: after its latency, and now and then as an
  // error, which leaves the status as it was (unknown on a first update) and no form.
  if (service.seed) Dice().Seed(service.seed);
  const double latency = Dice().Seconds(service.update_latency);
  const bool fails = Dice().Happens(service.update_failure_rate);
  // Taken before the wait, so the callback can tell whether it is still the newest. It compares
  // `this` without dereferencing it until both checks pass, since the instance may be gone by
  // then. A stale update ends without calling done.
  const uint64_t update = ++g_update;
  AnswerLater(latency, [this, update, asks, fails, done = std::move(done)] {
    // A newer update (or a reset) has taken over: this answer is stale.
    if (update != g_update || g_instance.get() != this) return;
    if (fails) {
      // An earlier update may have offered a form; after a failure Load no longer hands one out
      // until an update succeeds again.
      form_available_ = false;
      if (done) done("Consent information could not be updated: the request to the consent service failed.");
      return;
    }
    form_available_ = asks;
    // answer_ is tested for presence, not for its value: a kept refusal gives Obtained just as a
    // kept yes does. Where the region does not ask, the status is NotRequired whatever was kept.
    status_ = !asks     ? ConsentStatus::NotRequired
              : answer_ ? ConsentStatus::Obtained
                        : ConsentStatus::Required;
    if (done) done("");
  });
}

void ConsentInformation::RecordAnswer(bool consent) {
  answer_ = consent;
  // A refusal also counts as Obtained; ConsentGiven tells the two apart. Memory is set before the
  // write, so a failed write costs the answer only at the next start.
  status_ = ConsentStatus::Obtained;
  nlohmann::json j = {{"consent", consent}};
  engine::platform::FileError err;
  if (!engine::platform::WriteFileAtomic(AnswerPath(), j.dump(), &err))
    engine::LogError("consent: the answer cannot be kept: " + err.reason);
}

void ConsentForm::Load(std::function<void(std::shared_ptr<ConsentForm>, const std::string&)> done) {
  if (!done) return;
  const bool available = ConsentInformation::Instance().IsConsentFormAvailable();
  const ConsentService service = ReadService();
  const double latency = Dice().Seconds(service.form_latency);
  // Decided now rather than on delivery, so an Update that ends during the latency does not change
  // this load. Without a form the failure dice are not rolled, and the caller hears that no form
  // is available.
  const bool fails = available && Dice().Happens(service.form_failure_rate);
  AnswerLater(latency, [done = std::move(done), available, fails] {
    if (fails)
      done(nullptr, "The consent form could not be loaded: the request to the consent service failed.");
    else if (available)
      done(std::make_shared<ConsentForm>(), "");
    else
      done(nullptr, "No consent form is available for this user.");
  });
}

void ConsentForm::Show(std::function<void(const std::string&)> done) {
  auto fail = [&](const std::string& error) {
    // Errors go through the dispatcher, so done does not run inside Show. The queued callback
    // takes copies because it outlives this call.
    if (done) engine::platform::Dispatcher().Enqueue([done, error] { done(error); });
  };
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return fail("The consent form needs the game window.");
  // There is one slot for the callback; a second form would overwrite the one that still waits.
  if (g_pending_show) return fail("The consent form is already on screen.");
  std::string error;
  engine::SceneObject* panel = engine->Instantiate(kFormTemplate, nullptr, &error);
  ConsentFormPanel* behaviour = panel ? panel->GetComponentInChildren<ConsentFormPanel>(true) : nullptr;
  // The template can load and still lack the behaviour. Such a panel has nothing to take the
  // answer, so it is removed again, and error is empty in that case.
  if (!behaviour) {
    if (panel) engine->Destroy(panel);
    return fail("The consent form cannot be drawn: " +
                (error.empty() ? "its panel has no ConsentFormPanel" : error));
  }
  panel->DontDestroyOnLoad();
  // Filled last, so the failing paths above leave the slot as it was.
  g_pending_show = std::move(done);
}

void ConsentFormPanel::Answer(bool consent) {
  if (answered_) return;
  answered_ = true;
  // Recorded before done runs, so the callback already finds the new status and answer.
  ConsentInformation::Instance().RecordAnswer(consent);
  engine::Log(std::string("Consent form answered: ") + (consent ? "consent given" : "consent refused"));
  // The slot is emptied before the callback runs, so done may call Show again without being told
  // that a form is on screen. The explicit nullptr is needed because a moved-from std::function
  // has an unspecified state.
  std::function<void(const std::string&)> done = std::move(g_pending_show);
  g_pending_show = nullptr;
  if (scene_object()) engine::Destroy(scene_object());
  if (done) done("");
}

// One call registers the consent panel, the full-screen ad panel and the banner overlay. "Accept"
// and "Decline" are the names under which the two operations are registered, so renaming them
// affects whatever refers to them by name.
void RegisterServiceTypes() {
  engine::scene_file::RegisterComponent<ConsentFormPanel>()
      .Op("Accept", &ConsentFormPanel::Accept)
      .Op("Decline", &ConsentFormPanel::Decline);
  RegisterFullScreenAdTypes();
  RegisterBannerOverlayTypes();
}

}  // namespace services
