// Input field editing: filtering, the character limit, focus and the shown labels.
#include "engine/ui/input_field.h"

#include "engine/ui/ui_system.h"

namespace engine::ui {
namespace {

// Length of the UTF-8 sequence starting at s[i]; 0 for a malformed one.
size_t SequenceLength(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 0xC3 gives 2, while a continuation byte such
  // as 0xA9 fits no pattern and gives 0.
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

size_t CharacterCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    const size_t n = SequenceLength(s, i);
    // A malformed byte counts as one character, which also keeps the loop moving.
    i += n ? n : 1;
  }
  return count;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string InputField::Filtered(std::string base, std::string_view text) const {
  size_t count = CharacterCount(base);
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      ++i;  // a stray byte of broken UTF-8
      continue;
    }
    const std::string_view ch = text.substr(i, n);
    i += n;
    // Tested before the content type, so with a limit of 3, "12" plus "3a4" stops at "123". A base
    // already over the limit is returned uncut, and a limit of zero or less means none.
    if (character_limit > 0 && count >= static_cast<size_t>(character_limit)) break;
    const char c = ch[0];
    // Drops control characters, line breaks and tabs included, for every content type.
    if (n == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) continue;
    bool allowed = true;
    switch (content_type) {
      case ContentType::Standard:
        break;
      case ContentType::Integer:
        // base grows as characters are accepted, so a minus sign passes only while nothing
        // precedes it: "-5-3" becomes "-53".
        allowed = n == 1 && (IsDigit(c) || (c == '-' && base.empty()));
        break;
      case ContentType::Alphanumeric:
        allowed = n == 1 && (IsDigit(c) || IsLetter(c));
        break;
    }
    if (!allowed) continue;
    base.append(ch);
    ++count;
  }
  return base;
}

void InputField::SetText(std::string text) {
  std::string next = Filtered({}, text);
  // Unchanged text still refreshes the labels, but listeners are not called.
  if (next == text_) {
    SyncLabels();
    return;
  }
  text_ = std::move(next);
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Filtered({}, text);
  Changed(false);
}

void InputField::Type(std::string_view chars) {
  if (!focused_ || !IsInteractable()) return;
  std::string next = Filtered(text_, chars);
  // Equal when every character was dropped or the limit was already reached; no event then.
  if (next == text_) return;
  text_ = std::move(next);
  Changed(true);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes to the start of the last character: for "aé" (61 C3 A9) cut
  // moves from 2 to 1, and both bytes of é go.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  Changed(true);
}

void InputField::Changed(bool notify) {
  // Labels are updated before listeners run, so a listener sees them matching text().
  SyncLabels();
  if (notify) on_value_changed.Invoke();
}

void InputField::SyncLabels() {
  if (TextLabel* label = text_component.get()) label->text = text_;
  if (TextLabel* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

void InputField::Focus() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  if (UiSystem* ui = UiSystem::Current()) ui->SetFocusedField(this);
}

void InputField::Unfocus() {
  if (!focused_) return;
  // Cleared before the calls below, so an Unfocus made from within them returns at once and the
  // end-edit event runs once.
  focused_ = false;
  // Gives up the UI system's focus only if this field still holds it; another field may have taken
  // over.
  if (UiSystem* ui = UiSystem::Current(); ui && ui->focused_field() == this) ui->SetFocusedField(nullptr);
  on_end_edit.Invoke();
}

void InputField::PointerDown(Vec2 px) {
  Selectable::PointerDown(px);
  // The base class sets pressed only when the field is interactable, so a blocked field is not
  // focused.
  if (pressed()) Focus();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  SyncLabels();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (!focused_) return;
  // Disabling drops focus without running the end-edit event, unlike Unfocus.
  focused_ = false;
  if (Engine* e = Engine::Current())
    if (UiSystem* ui = e->FindModule<UiSystem>(); ui && ui->focused_field() == this)
      ui->SetFocusedField(nullptr);
}

}  // namespace engine::ui
