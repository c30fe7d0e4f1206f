/*
 * Draws the visible ad banners over the screen and turns presses on them into clicks. The drawing
 * and press paths both ask AdsNetwork for the banners in view and get each rectangle from the same
 * helper, so a press lands on what was painted as long as both are given the same screen size.
 * Both also stop while a full-screen ad is showing. The wording and colours come from a config
 * list that is read on first use and then shared by later draws.
 */
#include "services/banner_ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/json_text.h"
#include "engine/render/canvas2d.h"
#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"
#include "services/config_file.h"

namespace services {
namespace {

struct BannerCreative {
  std::string product, tagline;
  engine::Color color{0.2f, 0.3f, 0.5f, 1};
};

// Built once, on the first call; later edits to the config file have no effect until the process
// restarts.
const std::vector<BannerCreative>& Creatives() {
  static const std::vector<BannerCreative> list = [] {
    std::vector<BannerCreative> out;
    if (std::optional<nlohmann::json> j = ReadConfigJson("ad_creatives.json"); j && j->is_object())
      if (auto it = j->find("banners"); it != j->end() && it->is_array())
        for (const nlohmann::json& c : *it) {
          // Entries that are not objects are skipped, but an object with missing or mistyped
          // members still gets a place in the list with its defaults, so it counts in the index
          // Draw computes.
          if (!c.is_object()) continue;
          BannerCreative k;
          if (auto p = c.find("product"); p != c.end() && p->is_string()) k.product = p->get<std::string>();
          if (auto t = c.find("tagline"); t != c.end() && t->is_string()) k.tagline = t->get<std::string>();
          if (auto col = c.find("color"); col != c.end() && col->is_array() && col->size() >= 3) {
            double rgb[3] = {0, 0, 0};
            std::string why;
            bool ok = true;
            // Stops at the first bad channel, so `why` describes that one. The colour is replaced
            // only when all three pass, never in part.
            for (size_t n = 0; n < 3 && ok; ++n)
              ok = engine::platform::ReadJsonReal((*col)[n], 0, 1, &rgb[n], &why);
            if (ok)
              k.color = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                         1};
            else
              engine::LogError("ad_creatives.json: a banner colour channel " + why +
                               "; the default colour is kept");
          }
          out.push_back(std::move(k));
        }
    // Keeps the list from being empty: Draw takes an index modulo its size, which would otherwise
    // divide by zero.
    if (out.empty()) out.push_back({"Your product here", "", {}});
    return out;
  }();
  return list;
}

}  // namespace

// Coordinates start at the top left with y growing downwards. For a 320x50 banner on a 1080x1920
// screen, Bottom gives {380, 1870} and Center {380, 935}. Only centred axes are floored, to start
// on whole pixels.
engine::Vec2 BannerViewOrigin(const BannerView& view, engine::Vec2 screen, float width, float height) {
  const float cx = std::floor((screen.x - width) / 2), cy = std::floor((screen.y - height) / 2);
  switch (view.position()) {
    case BannerView::Position::Top:
      return {cx, 0};
    case BannerView::Position::Bottom:
      return {cx, screen.y - height};
    case BannerView::Position::TopLeft:
      return {0, 0};
    case BannerView::Position::TopRight:
      return {screen.x - width, 0};
    case BannerView::Position::BottomLeft:
      return {0, screen.y - height};
    case BannerView::Position::BottomRight:
      return {screen.x - width, screen.y - height};
    case BannerView::Position::Center:
      return {cx, cy};
  }
  return {cx, 0};
}

namespace {
// Where a visible banner is drawn on `screen`: false when it is too small to draw.
bool DrawnRect(const BannerView& view, engine::Vec2 screen, engine::Vec2* min, engine::Vec2* max) {
  // Cut to the screen size so that an oversized banner does not get a negative origin: 320 wide on
  // a 300 wide screen is drawn 300 wide from x = 0.
  const float w = std::min(view.GetWidthInPixels(), screen.x),
              h = std::min(view.GetHeightInPixels(), screen.y);
  // Written as a negated test so that a NaN banner size is rejected too.
  if (!(w > 1 && h > 1)) return false;
  *min = BannerViewOrigin(view, screen, w, h);
  *max = {min->x + w, min->y + h};
  return true;
}
}  // namespace

bool BannerAdOverlay::CoveredByFullScreenAd() {
  return static_cast<bool>(AdsNetwork::Instance().ShowingAd());
}

// Keeps the last match rather than the first, because Draw paints in the same order and later
// banners cover earlier ones. The right and bottom edges are exclusive, so banners that touch do
// not share a point.
std::shared_ptr<BannerView> BannerAdOverlay::BannerAt(engine::Vec2 point, engine::Vec2 screen) {
  std::shared_ptr<BannerView> hit;
  if (CoveredByFullScreenAd()) return hit;  // the full-screen ad takes every press
  for (const std::shared_ptr<BannerView>& view : AdsNetwork::Instance().VisibleBanners()) {
    engine::Vec2 min, max;
    if (DrawnRect(*view, screen, &min, &max) && point.x >= min.x && point.x < max.x && point.y >= min.y &&
        point.y < max.y)
      hit = view;
  }
  return hit;
}

bool BannerAdOverlay::PointerDown(engine::Vec2 point, engine::Vec2 screen) {
  std::shared_ptr<BannerView> view = BannerAt(point, screen);
  if (!view) return false;
  view->Click();
  return true;
}

void BannerAdOverlay::OnGui() {
  if (engine::render::Canvas2D* canvas = engine::render::GuiCanvas()) Draw(*canvas);
}

void BannerAdOverlay::Draw(engine::render::Canvas2D& canvas) {
  // A full-screen ad covers the whole screen, banners included, as on a phone.
  if (CoveredByFullScreenAd()) return;
  const engine::Vec2 screen = canvas.Size();
  const std::vector<BannerCreative>& creatives = Creatives();
  for (const std::shared_ptr<BannerView>& view : AdsNetwork::Instance().VisibleBanners()) {
    engine::Vec2 o, max;
    if (!DrawnRect(*view, screen, &o, &max)) continue;
    const float h = max.y - o.y;
    const BannerCreative& c = creatives[view->creative() % creatives.size()];
    canvas.FillRect(o, max, c.color);
    canvas.StrokeRect(o, max, {1, 1, 1, 0.85f}, 1);
    // Text scaled to the banner: the product large, the tagline below when there is room.
    const float pad = std::max(2.0f, h * 0.08f);
    // At h = 50 the padding is 4 and the badge text 14, giving a box of 26.6 by 16.8.
    const float badge = std::clamp(h * 0.28f, 8.0f, 16.0f);
    canvas.FillRect({o.x + pad, o.y + pad}, {o.x + pad + badge * 1.9f, o.y + pad + badge * 1.2f},
                    {1, 0.85f, 0.2f, 1}, 2);
    canvas.Text({o.x + pad, o.y + pad}, {o.x + pad + badge * 1.9f, o.y + pad + badge * 1.2f}, "Ad", badge,
                {0.1f, 0.1f, 0.1f, 1}, {engine::render::HAlign::Centre, engine::render::VAlign::Middle},
                false);
    // Decides the starting title size as well: at h = 50 it is 16 with a tagline and 25 without.
    // The loop then shrinks it by a tenth until the name fits or the size is 9 or less, so a very
    // long name may still be too wide.
    const bool two_lines = !c.tagline.empty() && h >= 40;
    const engine::Vec2 text_min{o.x + pad * 2 + badge * 1.9f, o.y + pad};
    const engine::Vec2 text_max{max.x - pad, max.y - pad};
    // The product name on one line, as large as the banner allows.
    float title = std::clamp(h * (two_lines ? 0.32f : 0.5f), 9.0f, 40.0f);
    while (title > 9 && canvas.MeasureText(c.product, title).x > text_max.x - text_min.x) title *= 0.9f;
    if (two_lines) {
      const float mid = o.y + h * 0.55f;
      canvas.Text(text_min, {text_max.x, mid}, c.product, title, {1, 1, 1, 1},
                  {engine::render::HAlign::Centre, engine::render::VAlign::Bottom}, false);
      canvas.Text({text_min.x, mid}, text_max, c.tagline, std::clamp(h * 0.09f, title * 0.6f, 20.0f),
                  {0.95f, 0.95f, 0.95f, 1}, {engine::render::HAlign::Centre, engine::render::VAlign::Top},
                  true);
    } else {
      canvas.Text(text_min, text_max, c.product, title, {1, 1, 1, 1},
                  {engine::render::HAlign::Centre, engine::render::VAlign::Middle}, false);
    }
  }
}

void RegisterBannerOverlayTypes() { engine::scene_file::RegisterComponent<BannerAdOverlay>(); }

}  // namespace services
