/*
 * Charges the player for a typed number plate, stores coins and plate in one save, then has the
 * mission controller refresh the balance and close the panel. A short balance only shows a
 * message.
 */
#include "game/mission/change_no_plate.h"

#include "engine/ui/input_field.h"
#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "game/state/helper.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"

void ChangeNoPlate::GetNameInputFieldHandler() {
  SaveData& save = *SaveData::Instance;
  // A balance equal to the price is enough and leaves 0 coins.
  if (save.Coins >= namePrice) {
    save.Coins -= namePrice;
    const std::string typed = _NameField ? _NameField->text() : std::string();
    if (NoPlateTxt) NoPlateTxt->SetText(typed);
    save.NoPlateTxt = typed;
    SaveLoad::SaveProgress();
    if (GameController* gc = GameController::Instance.get()) {
      gc->UpdateCurrency();
      gc->DisableNumberPlatePanel();
    }
  } else {
    Helper::ShowMessage(lowCashTxt.get(), "Low Cash", engine::Color{1, 0, 0, 1}, 1.0f);
  }
}

void ChangeNoPlate::SetCarNumber() {
  if (NoPlateTxt) NoPlateTxt->SetText(SaveData::Instance->NoPlateTxt);
}
