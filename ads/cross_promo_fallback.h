// Cross-promotion, the fifth part of the ad controller: a promotion for one of the studio's
// other games stands in for a full-screen ad that is missing (a rewarded one pays like the
// ad). It shows through the hook a test or the program installs (AdState::crossPromotionHook),
// else through the CrossPromoManager on the controller's object (cross_promo_manager.h, which
// holds the cards, the dialog and the tiles).
#pragma once

#include "engine/core/object.h"

struct AdSettings;
class CrossPromoManager;

class CrossPromoFallback {
 public:
  explicit CrossPromoFallback(const AdSettings& settings) : settings_(settings) {}

  bool CanShowCrossPromotions() const;
  void ShowCrossPromo(bool isRewarded);

  engine::Ref<CrossPromoManager> crossPromoManager;  // found on the controller's object at creation

 private:
  const AdSettings& settings_;
};
