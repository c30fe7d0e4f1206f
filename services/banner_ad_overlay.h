// The ads network stand-in's banners on screen: every loaded, visible banner view is drawn in
// the game window at its anchor and size, as a clearly marked banner for a fictional product
// (creatives from the "banners" list of "ad_creatives.json").
#pragma once

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine::render {
class Canvas2D;
}

namespace services {

class BannerView;

// Where a view of `width` x `height` pixels stands on a screen of `screen` pixels (top-left).
engine::Vec2 BannerViewOrigin(const BannerView& view, engine::Vec2 screen, float width, float height);

class BannerAdOverlay : public engine::Behaviour {
  SW_COMPONENT(BannerAdOverlay)

  void OnGui() override;
  // Draws the visible banners onto `canvas` (the GUI pass uses the window's canvas).
  static void Draw(engine::render::Canvas2D& canvas);
  // The banner drawn under `point` on a `screen`-sized window (the last drawn, which is on
  // top), or null.
  static std::shared_ptr<BannerView> BannerAt(engine::Vec2 point, engine::Vec2 screen);
  // A press at `point`: a banner there takes it as a tap on a real banner would (its click,
  // opened and closed events) and the true answer tells the caller that nothing below gets it.
  static bool PointerDown(engine::Vec2 point, engine::Vec2 screen);
  // A full-screen ad is on screen: banners are under it, neither drawn nor tapped.
  static bool CoveredByFullScreenAd();

  template <class V>
  void Fields(V&) {}
};

void RegisterBannerOverlayTypes();

}  // namespace services
