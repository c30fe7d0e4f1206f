/*
 * Sells the typed plate through the wallet and shows the saved one on the label. A purchase closes
 * the panel; a refused one flashes a red message.
 */
#include "game/mission/driving/change_no_plate.h"

#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "game/mission/game_controller.h"
#include "game/state/helper.h"
#include "game/state/progress.h"
#include "game/state/wallet.h"

void ChangeNoPlate::GetNameInputFieldHandler() {
  const bool bought = Wallet::Spend(namePrice, [this](SaveData& save) {
    // Without an input field the plate becomes an empty text.
    const std::string typed = _NameField ? _NameField->text() : std::string();
    if (NoPlateTxt) NoPlateTxt->SetText(typed);
    save.NoPlateTxt = typed;
  });
  if (bought) {
    if (GameController* gc = GameController::Instance.get()) gc->DisableNumberPlatePanel();
  } else {
    Helper::ShowMessage(lowCashTxt.get(), "Low Cash", engine::Color{1, 0, 0, 1}, 1.0f);
  }
}

void ChangeNoPlate::SetCarNumber() {
  if (NoPlateTxt) NoPlateTxt->SetText(Progress::EnsureLoaded().NoPlateTxt);
}
