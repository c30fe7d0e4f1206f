// The UI system (Engine::Module<UiSystem>()): walks the live canvases in draw order
// (canvas sort order, then tree order with later siblings on top), hands the painter
// every visible element with its screen box, colour and rotation, finds the top-most
// element under the pointer, and turns pointer and keyboard input into button clicks,
// slider drags and input-field editing. The input module feeds it through PointerDown,
// PointerMove, PointerUp, TypeText, Backspace and Submit; the renderer sets the screen
// size each frame (1280x720 until then, as in headless runs).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui {

// One element as the painter draws it.
struct VisibleElement {
  const Graphic* graphic = nullptr;
  const TextLabel* text = nullptr;  // set for a text label
  const Image* image = nullptr;     // set for an image
  Rect box;                         // screen pixels, unrotated; turned about its centre
  float rotation_degrees = 0;       // counter-clockwise on screen
  float scale = 1;                  // screen pixels per canvas unit here (font sizes)
  Color color;                      // colour x selectable tint; alpha x canvas groups
  bool caret = false;               // the text label of the focused input field
  const Canvas* canvas = nullptr;
};

class UiSystem : public EngineModule {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The current engine's UI system, created on first use; null without an engine.
  static UiSystem* Current();

  void SetScreenSize(Vec2 pixels);
  Vec2 screen_size() const { return screen_; }
  // Text is drawn this many times larger where its box has room (a reading-size setting);
  // clamped to 1..2, 1 by default.
  void SetTextScale(float scale);
  float text_scale() const { return text_scale_; }

  // Calls fn(const VisibleElement&) for each drawn element, bottom first. Elements whose
  // effective alpha is 0 are left out.
  template <class F>
  void ForEachVisible(F&& fn) {
    Collect();
    for (const Entry& e : entries_)
      if (e.drawable) fn(std::as_const(e.element));
  }

  // The top-most raycast target under `px` (a graphic with its raycast flag, a button,
  // slider or input field) whose canvas groups all block raycasts; null when none.
  Component* HitTest(Vec2 px);
  // The selectable a press at `px` reaches: the nearest one on the hit element or above
  // it in its canvas; null when none.
  Selectable* SelectableAt(Vec2 px);
  bool IsPointerOverUi(Vec2 px) { return HitTest(px) != nullptr; }

  // Pointer input in screen pixels. Down and Up return true when the UI was under the
  // pointer (so the game should not act on it).
  bool PointerDown(Vec2 px);
  void PointerMove(Vec2 px);
  bool PointerUp(Vec2 px);
  // Keyboard input for the focused input field; false when none is focused.
  bool TypeText(std::string_view text);
  bool Backspace();
  bool Submit();

  InputField* focused_field() const { return focused_.get(); }
  Selectable* pressed_selectable() const { return pressed_.get(); }

  // Kept by the elements themselves.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  // Moves the focus; the field losing it ends its edit.
  void SetFocusedField(InputField* field);

 private:
  struct Entry {
    VisibleElement element;
    Component* component = nullptr;
    Layout layout;
    bool drawable = false;
    bool raycast = false;
  };

  void Collect();
  void Visit(SceneObject& object, const Layout& parent, GroupState groups, const Canvas* canvas, bool root);
  const Entry* TopEntryAt(Vec2 px);
  Selectable* NearestSelectable(const Entry& entry) const;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> order_;
  std::vector<Entry> entries_;
  Vec2 screen_{1280, 720};
  float text_scale_ = 1;
  Ref<Selectable> pressed_;
  Ref<InputField> focused_;
};

}  // namespace engine::ui
