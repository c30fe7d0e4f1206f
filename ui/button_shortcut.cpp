/*
 * Clicks the button on its own object when a listed input action goes down, provided the button is
 * interactable and no text field has focus.
 */
#include "ui/button_shortcut.h"

#include "engine/input/input_module.h"
#include "engine/scene_file/field_reader.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

void ButtonShortcut::Update() {
  auto* button = scene_object()->GetComponent<engine::ui::Button>();
  if (!button || !button->IsInteractable()) return;
  // Typing into a field is not a shortcut.
  if (auto* ui = engine::ui::UiSystem::Current(); ui && ui->focused_field()) return;
  engine::input::Input& input = engine::input::GetInput();
  for (const std::string& action : actions)
    if (input.GetButtonDown(action)) {
      button->Click();
      // Two listed actions pressed in one frame still give one click.
      return;
    }
}

void RegisterToolkitTypes() { engine::scene_file::RegisterComponent<ButtonShortcut>(); }
