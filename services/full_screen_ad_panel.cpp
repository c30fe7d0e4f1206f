/*
 * Shows a full-screen ad and times its close button. Present builds the panel, fills it from the
 * next creative in turn and hides the button; Update adds up time and shows the button once the
 * wait is over; Close reports to the ad and destroys the panel. Rewarded formats wait for
 * reward_after_ and the others for close_after_. Labels, images and button may each be missing
 * from the template, and the code then skips them.
 */
#include "services/full_screen_ad_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/json_text.h"
#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"
#include "services/config_file.h"

namespace services {
namespace {

struct Creative {
  std::string product, studio, tagline, picture;
  engine::Color color{0.2f, 0.3f, 0.5f, 1};
};

// Shared by all panels, so successive ads walk through the list instead of starting at its first
// creative.
unsigned g_next_creative = 0;

// One colour channel, 0..1 (read as a double: a huge number must not reach a float unchecked).
float Channel(const nlohmann::json& j) {
  double v = 0;
  // A channel that cannot be read counts as 0 and the creative is kept. Values are clamped, not
  // scaled: [255, 128, 0] becomes (1, 1, 0).
  if (!engine::platform::ReadJsonReal(j, -1e300, 1e300, &v, nullptr)) return 0.0f;
  return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// "shoe_2" passes; "shoe.png" and "../shoe" fail on the dot. The cast matters because isalnum is
// undefined for negative char values.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') return false;
  return true;
}

}  // namespace

bool FullScreenAdPanel::Present(const std::shared_ptr<FullScreenAd>& ad) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine || !ad) return false;
  std::string error;
  engine::SceneObject* object = engine->Instantiate("FullScreenAd", nullptr, &error);
  FullScreenAdPanel* panel = object ? object->GetComponent<FullScreenAdPanel>() : nullptr;
  if (!panel) {
    if (object) engine->Destroy(object);
    engine::LogError("The full-screen ad cannot be drawn: " +
                     (error.empty() ? "no FullScreenAdPanel" : error));
    return false;
  }
  object->DontDestroyOnLoad();
  panel->ad_ = ad;
  // Picks which of the two waits applies, and later what Close tells the ad.
  panel->rewarded_ = ad->format() == AdFormat::Rewarded || ad->format() == AdFormat::RewardedInterstitial;

  std::vector<Creative> creatives;
  if (std::optional<nlohmann::json> j = ReadConfigJson("ad_creatives.json"); j && j->is_object()) {
    // Both members share one loop: each key is paired with the address of the panel field it sets,
    // and a refused value leaves that field's default.
    for (auto [key, field] : {std::pair{"close_after_seconds", &panel->close_after_},
                              std::pair{"rewarded_seconds", &panel->reward_after_}}) {
      std::string error;
      if (!engine::platform::ReadJsonNumber(*j, key, *field, 0.0f, 600.0f, &error))
        engine::LogError("ad_creatives.json: " + error + "; the default is kept");
    }
    if (auto list = j->find("fullscreen"); list != j->end() && list->is_array())
      for (const nlohmann::json& c : *list) {
        if (!c.is_object()) continue;
        // A creative with a member of the wrong type is skipped, not the ad.
        try {
          Creative k;
          // value() gives the default for an absent member but throws for one of the wrong type,
          // which the catch below turns into a skipped creative.
          k.product = c.value("product", "");
          k.studio = c.value("studio", "");
          k.tagline = c.value("tagline", "");
          k.picture = c.value("picture", "");
          if (auto col = c.find("color"); col != c.end() && col->is_array() && col->size() >= 3)
            k.color = {Channel(col->at(0)), Channel(col->at(1)), Channel(col->at(2)), 1};
          // A picture is a plain name under content/pictures, never a path.
          if (!PlainName(k.picture)) k.picture.clear();
          creatives.push_back(k);
        } catch (const nlohmann::json::exception& e) {
          engine::LogError(std::string("ad_creatives.json: a creative is skipped: ") + e.what());
        }
      }
  }
  // With a NaN wait, elapsed_ >= wait would stay false and the button would never appear. The
  // fallbacks equal the defaults in the class.
  if (!std::isfinite(panel->close_after_) || panel->close_after_ < 0) panel->close_after_ = 3;
  if (!std::isfinite(panel->reward_after_) || panel->reward_after_ < 0) panel->reward_after_ = 5;
  // With three creatives, successive ads use 0, 1, 2, 0. The empty case is tested first, as a
  // modulo by zero would be undefined.
  const Creative creative = creatives.empty() ? Creative{"A product", "A studio", "", {}}
                                              : creatives[g_next_creative++ % creatives.size()];
  if (panel->product) panel->product->text = creative.product;
  if (panel->studio) panel->studio->text = creative.studio;
  if (panel->tagline) panel->tagline->text = creative.tagline;
  if (panel->picture) panel->picture->color = creative.color;
  if (panel->icon) {
    panel->icon->SetPicture(creative.picture);
    // Without a picture the icon object is switched off, and the coloured area stands alone.
    panel->icon->scene_object()->SetActive(!creative.picture.empty());
  }
  if (panel->closeButton) panel->closeButton->SetActive(false);
  return true;
}

void FullScreenAdPanel::Update() {
  if (closed_) return;
  // Unscaled time keeps the countdown running while the game's own time is slowed or stopped.
  elapsed_ += engine::GetTime().unscaled_delta_time;
  const float wait = rewarded_ ? reward_after_ : close_after_;
  if (countdown) {
    // Rounded up: with a wait of 3 s, 2.1 s elapsed leaves 0.9 and shows 1; at 3 s the result is 0
    // and the label is emptied.
    const int left = static_cast<int>(std::ceil(wait - elapsed_));
    countdown->text = left > 0 ? (rewarded_ ? "Reward in " : "Close in ") + std::to_string(left) : "";
  }
  if (elapsed_ >= wait && closeButton && !closeButton->active_self()) closeButton->SetActive(true);
}

void FullScreenAdPanel::Close() {
  if (closed_) return;
  const float wait = rewarded_ ? reward_after_ : close_after_;
  if (elapsed_ < wait) return;  // the button is not there yet
  // Set before the ad is told, so a Close reached again from there returns at once.
  closed_ = true;
  // The wait is over at this point, so for a rewarded format true means that the reward is earned.
  if (ad_) ad_->Close(rewarded_);
  if (scene_object()) engine::Destroy(scene_object());
}

void RegisterFullScreenAdTypes() {
  engine::scene_file::RegisterComponent<FullScreenAdPanel>().Op("Close", &FullScreenAdPanel::Close);
}

}  // namespace services
