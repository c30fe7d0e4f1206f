// The ads network stand-in's banners on screen: every loaded, visible banner view is drawn in
// the game window at its anchor and size, as a clearly marked banner for a fictional product
// (creatives from the "banners" list of "ad_creatives.json").
#pragma once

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

  template <class V>
  void Fields(V&) {}
};

void RegisterBannerOverlayTypes();

}  // namespace services
