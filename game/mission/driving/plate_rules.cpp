/*
 * Filters the plate field and ties the Buy button to its content. Apply does both, run on
 * enabling, on each text change and every frame, so the button already matches the text when
 * Update reads the keys.
 */
#include "game/mission/driving/plate_rules.h"

#include "engine/input/input_module.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

std::string PlateRules::Clean(const std::string& text) const {
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Tested after raising the case, so with the default set "ab_1" becomes "AB1".
    if (c != '\0' && allowedCharacters.find(c) != std::string::npos) out += c;
  }
  return out;
}

bool PlateRules::Buyable(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

void PlateRules::OnEnable() {
  if (engine::ui::InputField* f = field.get()) {
    listened_ = field;
    listener_ = f->on_value_changed.AddListener([self = engine::Ref<PlateRules>(this)] {
      if (PlateRules* rules = self.get()) rules->Apply();
    });
  }
  Apply();
}

void PlateRules::OnDisable() {
  // Unsubscribes from the remembered field, since `field` may point elsewhere by now.
  if (engine::ui::InputField* f = listened_.get(); f && listener_)
    f->on_value_changed.RemoveListener(listener_);
  listened_ = {};
  listener_ = 0;
}

void PlateRules::Apply() {
  engine::ui::InputField* f = field.get();
  if (f) {
    const std::string cleaned = Clean(f->text());
    // Writing without notifying keeps this from calling Apply again through its own listener.
    if (cleaned != f->text()) f->SetTextWithoutNotify(cleaned);
  }
  if (engine::ui::Button* buy = buyButton.get()) buy->SetInteractable(f && Buyable(f->text()));
}

void PlateRules::Update() {
  Apply();
  const engine::input::Input& in = engine::input::GetInput();
  if (in.GetButtonDown("Submit")) {
    if (engine::ui::InputField* f = field.get()) f->Submit();
    if (engine::ui::Button* buy = buyButton.get()) buy->Click();  // does nothing while not interactable
  } else if (in.GetButtonDown("Cancel")) {
    if (engine::ui::Button* close = closeButton.get()) close->Click();
  }
}
