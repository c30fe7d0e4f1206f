#include "ui_toolkit/button_shortcut.h"

#include <set>

#include "engine/core/engine.h"
#include "engine/input/input_module.h"
#include "engine/scene_file/field_reader.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace {
// One press clicks one button. Buttons that share an action and show each other (the car door
// and the get-out button) would otherwise hand the same press back and forth within a frame,
// each click enabling the other, and the frame would never end. The input's own frame count
// tells a new frame even from an engine made again at the same address.
bool TakePress(const std::string& action) {
  static const engine::Engine* engine_seen = nullptr;
  static uint64_t frame_seen = 0;
  static uint64_t input_frame_seen = 0;
  static std::set<std::string> used;
  const engine::Engine* engine = engine::Engine::Current();
  const uint64_t frame = engine ? engine->time().frame_count : 0;
  const uint64_t input_frame = engine::input::GetInput().frames_begun();
  if (engine != engine_seen || frame != frame_seen || input_frame != input_frame_seen) {
    engine_seen = engine;
    frame_seen = frame;
    input_frame_seen = input_frame;
    used.clear();
  }
  return used.insert(action).second;
}

// Keys act for the panel on top: a button that another panel covers (the top-most element at its
// centre belongs to something else) is left alone.
bool Covered(const engine::ui::Button& button) {
  engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
  engine::SceneObject* own = button.scene_object();
  if (!ui || !own) return false;
  const engine::ui::Rect box = engine::ui::ComputeLayout(*own).ScreenBox();
  const engine::Component* top = ui->HitTest(box.centre());
  if (!top) return false;
  for (const engine::SceneObject* o = top->scene_object(); o; o = o->parent())
    if (o == own) return false;
  return true;
}
}  // namespace

void ButtonShortcut::Update() {
  auto* button = scene_object()->GetComponent<engine::ui::Button>();
  if (!button || !button->IsInteractable()) return;
  // Typing into a field is not a shortcut.
  if (auto* ui = engine::ui::UiSystem::Current(); ui && ui->focused_field()) return;
  engine::input::Input& input = engine::input::GetInput();
  for (const std::string& action : actions)
    if (input.GetButtonDown(action) && !Covered(*button) && TakePress(action)) {
      button->Click();
      return;
    }
}

void RegisterToolkitTypes() { engine::scene_file::RegisterComponent<ButtonShortcut>(); }
