/*
 * Turns card files into promotions and puts one on screen on request. OnCreate loads the cards
 * named in scene data, ShowCrossPromo picks the next one by a counter kept in AdState, and the
 * dialog found in the new object receives it. CPObbject marks the running promotion and blocks
 * further ones until DestroyCrossPromotion clears it.
 */
#include "ads/cross_promo_manager.h"

#include <algorithm>
#include <filesystem>

#include "ads/ad_host.h"
#include "ads/ad_state.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/browser.h"
#include "engine/scene_file/field_reader.h"
#include "services/config_file.h"

namespace {

engine::Ref<CrossPromoManager> g_manager;  // main thread only

// Accepts 1 to 128 ASCII letters, digits, underscores and hyphens, and dots only on request. With
// dots off, neither "../x" nor "a/b" passes, so a card id cannot lead out of the card folder.
bool PlainName(const std::string& s, bool dots) {
  if (s.empty() || s.size() > 128) return false;
  return std::all_of(s.begin(), s.end(), [dots](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || (dots && c == '.');
  });
}

constexpr const char* kCardFolder = "cross_promotions/cards";

}  // namespace

bool CrossPromoCreater::Load(const std::string& id, CrossPromoCreater* out) {
  if (!PlainName(id, false)) {
    engine::LogError("Cross-promotion card \"" + id.substr(0, 60) + "\": not a plain card name");
    return false;
  }
  const std::string file = std::string(kCardFolder) + "/" + id + ".json";
  std::optional<nlohmann::json> j = services::ReadConfigJson(file);
  if (!j) {
    engine::LogError("Cross-promotion card " + file + " is missing");
    return false;
  }
  try {
    // Filled as a local and moved out only at the end, so a card that fails halfway leaves *out as
    // it was.
    CrossPromoCreater card;
    engine::scene_file::LoadContext ctx;
    ctx.file = file;
    engine::scene_file::ReadValue(*j, card, ctx);
    *out = std::move(card);
    return true;
  } catch (const std::exception& e) {
    engine::LogError("Cross-promotion card " + file + ": " + e.what());
    return false;
  }
}

std::string StorePageUrl(const std::string& bundle_id) {
  // None of the characters let through needs escaping in a query, so the identifier can be
  // appended as it is.
  if (!PlainName(bundle_id, true)) return "";
  return "https://play.google.com/store/apps/details?id=" + bundle_id;
}

bool OpenStorePage(const std::string& bundle_id) {
  const std::string url = StorePageUrl(bundle_id);
  if (url.empty()) {
    engine::LogWarning("Store page: \"" + bundle_id.substr(0, 60) + "\" is no application identifier");
    return false;
  }
  return engine::platform::OpenURL(url);
}

// ---- manager

CrossPromoManager* CrossPromoManager::instance() { return g_manager.get(); }

void CrossPromoManager::OnCreate() {
  if (!g_manager) g_manager = this;
  for (const std::string& id : cards) {
    CrossPromoCreater card;
    // A card that fails to load is skipped, so positions in crossPromos can differ from those in
    // cards: with the second of three bad, the third lands at index 1.
    if (CrossPromoCreater::Load(id, &card)) crossPromos.push_back(std::move(card));
  }
}

void CrossPromoManager::OnDestroy() {
  // A second manager never took the slot, so its end must not clear the entry of the first.
  if (g_manager.get() == this || g_manager.destroyed()) g_manager.reset();
}

void CrossPromoManager::ShowCrossPromotion(bool isRewarded) { ShowCrossPromo(isRewarded); }

void CrossPromoManager::ShowCrossPromo(bool isRewarded) {
  if (CPObbject) return;
  if (crossPromos.empty()) return;
  if (AdHost* c = AdHost::Get()) c->AdAnalysis(isRewarded ? "CP_REWARD" : "CP_INTERSTITIAL");
  int& seq_CrossPromo = AdState::Get().seq_CrossPromo;
  // The counter lives outside this object and may not fit the present list, so a value out of
  // range restarts at 0. With three cards, 2 shows the last one and stores 0 for the next call.
  if (seq_CrossPromo < 0 || seq_CrossPromo >= static_cast<int>(crossPromos.size())) seq_CrossPromo = 0;
  CrossPromoCreater& card = crossPromos[static_cast<size_t>(seq_CrossPromo)];
  seq_CrossPromo = (seq_CrossPromo + 1) % static_cast<int>(crossPromos.size());
  card.isRewarded = isRewarded;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  std::string error;
  AdHost* c = AdHost::Get();
  engine::SceneObject* parent =
      c && c->Controller().scene_object() ? c->Controller().scene_object()->parent() : nullptr;
  engine::SceneObject* promo = engine->Instantiate("CrossPromotion", parent, &error);
  CrossPromotionDialog* dialog = promo ? promo->GetComponentInChildren<CrossPromotionDialog>(true) : nullptr;
  if (!dialog) {
    // CPObbject is not set yet, so DestroyCrossPromotion could not find this object; it has to be
    // removed here.
    if (promo) engine->Destroy(promo);
    engine::LogError("The cross-promotion cannot be shown: " +
                     (error.empty() ? "no CrossPromotionDialog" : error));
    return;
  }
  CPObbject = promo;
  dialog->SetCrossPromotion(card);
}

void CrossPromoManager::DestroyCrossPromotion() {
  if (engine::SceneObject* o = CPObbject.get(); o && !o->destroy_queued()) engine::Destroy(o);
  // Cleared at once, so a new promotion need not wait for the queued destruction.
  CPObbject.reset();
}

void CrossPromoManager::FetchCrossPromos() {
  std::vector<std::string> ids;
  for (const std::string& root : {engine::platform::ContentPath(), engine::platform::PersistentDataPath()}) {
    std::error_code ec;
    // The error-code form turns a missing folder into an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(root + "/" + kCardFolder, ec)) {
      if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
      const std::string id = entry.path().stem().string();
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  // Directory order is unspecified; sorting makes the order of the cards repeatable.
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    CrossPromoCreater card;
    if (CrossPromoCreater::Load(id, &card)) crossPromos.push_back(std::move(card));
  }
}
