/*
 * Decides whether a cross-promotion may stand in for an ad and passes the request on. The setting,
 * a connection and a receiver must all be present; an installed hook is called instead of the
 * manager, not alongside it.
 */
#include "ads/cross_promo_fallback.h"

#include "ads/ad_constants.h"
#include "ads/ad_settings.h"
#include "ads/ad_state.h"
#include "ads/cross_promo_manager.h"

bool CrossPromoFallback::CanShowCrossPromotions() const {
  return settings_.showCrossPromotions && (AdState::Get().crossPromotionHook || crossPromoManager) &&
         AdConstants::GetInternetStatus();
}

void CrossPromoFallback::ShowCrossPromo(bool isRewarded) {
  if (!(AdConstants::GetInternetStatus() || isRewarded) || !CanShowCrossPromotions()) return;
  if (AdState::Get().crossPromotionHook)
    AdState::Get().crossPromotionHook(isRewarded);
  else if (CrossPromoManager* m = crossPromoManager.get())
    m->ShowCrossPromo(isRewarded);
}
