// A one-line text input. A click focuses it; while focused, typed text is appended and
// Backspace removes the last character; Submit, or a click elsewhere, ends the edit.
// Characters the content type does not allow are dropped, and the text never grows past
// the character limit (counted in characters, 0 for none). The field writes its text into
// its text label and shows the placeholder label only while the text is empty.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/event_slot.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

// Integer: digits, with a minus sign first. Alphanumeric: ASCII letters and digits.
enum class ContentType { Standard, Integer, Alphanumeric };

class InputField : public Selectable {
  SW_COMPONENT(InputField)

  int character_limit = 0;
  ContentType content_type = ContentType::Standard;
  Ref<TextLabel> text_component;
  Ref<TextLabel> placeholder;
  EventSlot on_value_changed;  // read text() inside
  EventSlot on_end_edit;

  const std::string& text() const { return text_; }
  // Filtered like typing and cut to the limit; onValueChanged when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool focused() const { return focused_; }
  // Starts editing (only when interactable); the UI system then sends it typed text.
  void Focus();
  // Ends editing; onEndEdit runs when it was focused.
  void Unfocus();
  void Submit() { Unfocus(); }
  // Typing while focused.
  void Type(std::string_view chars);
  void Backspace();

  void PointerDown(Vec2 px) override;
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v("text", text_);
    v("characterLimit", character_limit);
    v("contentType", content_type);
    v("textComponent", text_component);
    v("placeholder", placeholder);
    v("onValueChanged", on_value_changed);
    v("onEndEdit", on_end_edit);
  }

 private:
  // `text` with disallowed characters dropped, appended to `base` up to the limit.
  std::string Filtered(std::string base, std::string_view text) const;
  void Changed(bool notify);
  void SyncLabels();

  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui

namespace engine::scene_file {
template <>
struct EnumNames<ui::ContentType> {
  static constexpr std::pair<ui::ContentType, const char*> kNames[] = {
      {ui::ContentType::Standard, "Standard"},
      {ui::ContentType::Integer, "Integer"},
      {ui::ContentType::Alphanumeric, "Alphanumeric"}};
};
}  // namespace engine::scene_file
