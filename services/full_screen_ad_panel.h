// The ads network stand-in's full-screen ad on screen: a clearly marked panel for a fictional
// product (texts from "ad_creatives.json"), a close button after a few seconds, and for the
// rewarded formats a countdown that earns the reward when it runs out.
#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"

namespace services {

class FullScreenAd;

class FullScreenAdPanel : public engine::Behaviour {
  SW_COMPONENT(FullScreenAdPanel)

  engine::Ref<engine::ui::TextLabel> product, studio, tagline, countdown;
  engine::Ref<engine::ui::Image> picture, icon;  // the product's colour and its picture
  engine::Ref<engine::SceneObject> closeButton;

  // Draws `ad` in the game window; false (nothing drawn) without an engine or the template.
  static bool Present(const std::shared_ptr<FullScreenAd>& ad);

  void Update() override;
  // The close button: the viewer leaves the ad (with the reward once the countdown has run out).
  void Close();

  template <class V>
  void Fields(V& v) {
    v("product", product);
    v("studio", studio);
    v("tagline", tagline);
    v("countdown", countdown);
    v("picture", picture);
    v("icon", icon);
    v("closeButton", closeButton);
  }

 private:
  std::shared_ptr<FullScreenAd> ad_;
  bool rewarded_ = false;
  float close_after_ = 3, reward_after_ = 5, elapsed_ = 0;
  bool closed_ = false;
};

void RegisterFullScreenAdTypes();

}  // namespace services
