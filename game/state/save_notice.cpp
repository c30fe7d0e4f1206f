/*
 * Polls SaveLoad::SavingBlocked() every frame and, the first time it is true, latches shown_ and
 * hands the message to Helper.
 */
#include "game/state/save_notice.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene_file/field_reader.h"
#include "engine/ui/graphic.h"
#include "game/state/helper.h"
#include "game/state/save_load.h"

void SaveNotice::Update() {
  if (shown_ || !SaveLoad::SavingBlocked()) return;
  // Latched before the label check, so a missing label logs one warning, not one per frame.
  shown_ = true;
  if (!messageUi) {
    engine::LogWarning("SaveNotice on " + scene_object()->Path() +
                       " has no label; the save notice is not shown");
    return;
  }
  // A zero, negative or non-finite stay becomes 8 seconds.
  const float stay = std::isfinite(stayDuration) && stayDuration > 0 ? stayDuration : 8.0f;
  Helper::ShowMessageWithParent(messageUi.get(), message, textClr, stay);
}
