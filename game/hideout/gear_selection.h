// The gear shop of the hideout computer: the catalogue of burglary gear, the detail panel
// of the selected piece and its purchase. One-time gear stays owned; counted gear can be
// bought again and again. The flashlight (gear 0) and the quiet shoes (gear 4) take effect
// when bought.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/state/gear.h"

namespace engine::ui {
class TextLabel;
class Image;
class Button;
}  // namespace engine::ui

// The detail panel's parts.
struct Ui_Elements {
  engine::Ref<engine::ui::Image> Gear_Img;
  engine::Ref<engine::ui::Button> BuyButton;
  engine::Ref<engine::ui::TextLabel> PriceTxt;
  engine::Ref<engine::ui::TextLabel> AmountText;  // its parent is the count panel
  engine::Ref<engine::SceneObject> acquired;      // owned badge
  // Optional: says what the last purchase bought and the balance left.
  engine::Ref<engine::ui::TextLabel> Message;

  template <class V>
  void Fields(V& v) {
    v("Gear_Img", Gear_Img);
    v("BuyButton", BuyButton);
    v("PriceTxt", PriceTxt);
    v("AmountText", AmountText);
    v("acquired", acquired);
    v("Message", Message);
  }
};

class GearSelection : public engine::Behaviour {
  SW_COMPONENT(GearSelection)

  static constexpr int kFlashlight = Gear::kFlashlight;
  static constexpr int kQuietShoes = Gear::kQuietShoes;

  Ui_Elements Selection_UI;
  // The slots, index for index with the catalogue; a slot's second child is its lock icon
  // and the slot's own image is tinted for the highlight.
  std::vector<engine::Ref<engine::SceneObject>> Gears;
  std::vector<GearValues> GearDetails;
  int current = 0;

  // Brings catalogue and save record in line, then shows the selected gear.
  void InIt();
  void CheckSaveDataGears();
  void GetPlayerInfo();
  void SelectGear(int val);
  // Every showing tints the slot of the gear the chosen mission still needs.
  void OnEnable() override;
  void DisbaleHighlight();
  void PlayLevel();

  // How many catalogue positions the shop can show: the common length of the catalogue,
  // the slots and the saved gear list.
  int CommonLength() const;

  template <class V>
  void Fields(V& v) {
    v("Selection_UI", Selection_UI);
    v("Gears", Gears);
    v("GearDetails", GearDetails);
    v("current", current);
  }

 private:
  void Purchase(int c);
  engine::ui::Image* SlotImage(int index) const;
  bool warned_lengths_ = false;
};
