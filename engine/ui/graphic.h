// The drawn UI elements: text labels and images. Both are graphics with a colour and a
// raycast-target flag (whether pointer hit tests see them). A button, slider or input
// field may tint one graphic (its target graphic) to show its state.
#pragma once

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene_file/reflect.h"

namespace engine::ui {

class Selectable;

class Graphic : public Component {
 public:
  static constexpr std::string_view kTypeName = "Graphic";

  Color color = Color::White();
  bool raycast_target = true;

  void SetColor(Color c) { color = c; }
  void SetAlpha(float a) { color.a = a; }
  float alpha() const { return color.a; }
  void SetRaycastTarget(bool on) { raycast_target = on; }

  // The selectable whose state tints this graphic, if any.
  const Selectable* tinted_by() const { return tinted_by_; }

 protected:
  template <class V>
  void GraphicFields(V& v) {
    v("color", color);
    v("raycastTarget", raycast_target);
  }

 private:
  friend class Selectable;
  const Selectable* tinted_by_ = nullptr;
};

// Where text sits in its rectangle.
enum class TextAlignment { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };
// 0 left, 1 centre, 2 right (a value out of range reads as top-left).
inline int HorizontalIndex(TextAlignment a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < 9 ? i % 3 : 0;
}
// 0 top, 1 middle, 2 bottom.
inline int VerticalIndex(TextAlignment a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < 9 ? i / 3 : 0;
}

class TextLabel : public Graphic {
  SW_COMPONENT(TextLabel)

  TextLabel() { raycast_target = false; }  // labels let clicks through unless asked

  std::string text;
  float font_size = 24;  // canvas units
  TextAlignment alignment = TextAlignment::TopLeft;
  bool word_wrap = true;
  bool bold = false;

  void SetText(std::string t) { text = std::move(t); }
  void SetFontSize(float size) { font_size = size; }

  template <class V>
  void Fields(V& v) {
    v("text", text);
    GraphicFields(v);
    v("fontSize", font_size);
    v("alignment", alignment);
    v("wordWrap", word_wrap);
    v("bold", bold);
  }
};

enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Graphic {
  SW_COMPONENT(Image)

  std::string picture;  // picture name; empty draws a plain rectangle in the colour
  // 0..1 of the picture shown: from the left (horizontal), from the bottom (vertical) or
  // clockwise from the top (radial).
  float fill_amount = 1;
  FillMethod fill_method = FillMethod::Horizontal;

  void SetFillAmount(float amount);
  void SetPicture(std::string name) { picture = std::move(name); }

  template <class V>
  void Fields(V& v) {
    v("picture", picture);
    GraphicFields(v);
    v("fillAmount", fill_amount);
    v("fillMethod", fill_method);
  }
};

}  // namespace engine::ui

namespace engine::scene_file {
template <>
struct EnumNames<ui::TextAlignment> {
  static constexpr std::pair<ui::TextAlignment, const char*> kNames[] = {
      {ui::TextAlignment::TopLeft, "TopLeft"},        {ui::TextAlignment::Top, "Top"},
      {ui::TextAlignment::TopRight, "TopRight"},      {ui::TextAlignment::Left, "Left"},
      {ui::TextAlignment::Centre, "Centre"},          {ui::TextAlignment::Right, "Right"},
      {ui::TextAlignment::BottomLeft, "BottomLeft"},  {ui::TextAlignment::Bottom, "Bottom"},
      {ui::TextAlignment::BottomRight, "BottomRight"}};
};
template <>
struct EnumNames<ui::FillMethod> {
  static constexpr std::pair<ui::FillMethod, const char*> kNames[] = {
      {ui::FillMethod::Horizontal, "Horizontal"},
      {ui::FillMethod::Vertical, "Vertical"},
      {ui::FillMethod::Radial, "Radial"}};
};
}  // namespace engine::scene_file
