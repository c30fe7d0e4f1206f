/*
 * Turns the visible UI elements into 2D canvas calls. The UI system passes them one at a time to a
 * callback, which paints an element's image before its text, so a label lies over its own picture.
 * Images are cut down to their fill amount, while text grows with the UI's reading scale only as
 * far as its box allows. No state is kept between frames: the caret blinks purely from the time
 * passed in.
 */
#include "engine/render/ui_painter.h"

#include <cmath>

namespace engine::render {
namespace {

// The casts rely on HAlign and VAlign listing their values in the order of the UI's indices, where
// PaintText takes 1 as centred and 2 as right or bottom. Reordering either enum would shift labels
// without a compile error.
TextAlign AlignOf(ui::TextAlignment a) {
  TextAlign t;
  t.horizontal = static_cast<HAlign>(ui::HorizontalIndex(a));
  t.vertical = static_cast<VAlign>(ui::VerticalIndex(a));
  return t;
}

void PaintImage(const ui::VisibleElement& e, Canvas2D& canvas) {
  const ui::Image& img = *e.image;
  const Vec2 min = e.box.min, max = e.box.max;
  const float amount = img.fill_amount < 0 ? 0 : (img.fill_amount > 1 ? 1 : img.fill_amount);
  if (!img.picture.empty()) {
    ImageFill fill;
    fill.amount = amount;
    fill.method = img.fill_method == ui::FillMethod::Radial ? FillMethod::Radial360 : FillMethod::Horizontal;
    if (img.fill_method == ui::FillMethod::Vertical) {
      // Vertical fills grow from the bottom: shrink the box from the top.
      Vec2 top{min.x, max.y - (max.y - min.y) * amount};
      canvas.Image(img.picture, top, max, e.color, {}, e.rotation_degrees);
      return;
    }
    canvas.Image(img.picture, min, max, e.color, fill, e.rotation_degrees);
    return;
  }
  if (amount <= 0) return;
  Vec2 fmin = min, fmax = max;
  switch (img.fill_method) {
    case ui::FillMethod::Horizontal:
      fmax.x = min.x + (max.x - min.x) * amount;
      break;
    case ui::FillMethod::Vertical:
      // The bottom edge stays put because y grows downwards: a box from y 100 to 200 at amount
      // 0.25 is painted from 175 to 200.
      fmin.y = max.y - (max.y - min.y) * amount;
      break;
    case ui::FillMethod::Radial:
      break;  // plain rectangles have no radial fill
  }
  if (e.rotation_degrees != 0) {
    canvas.FillRectRotated((fmin + fmax) * 0.5f, fmax - fmin, e.rotation_degrees, e.color);
  } else {
    // Corners are capped at half the shorter side, so a thin bar stays a valid shape: at scale 1,
    // a 100 by 10 bar gets a radius of 5 instead of 8.
    const float rounding = std::fmin(8.0f * e.scale, 0.5f * std::fmin(fmax.x - fmin.x, fmax.y - fmin.y));
    canvas.FillRect(fmin, fmax, e.color, rounding);
  }
}

// The label's size, made larger by `text_scale` as far as the text still fits its box (a
// larger reading size must not push text over its neighbours).
float TextSize(const ui::VisibleElement& e, const Canvas2D& canvas, float text_scale) {
  const ui::TextLabel& label = *e.text;
  const float base = label.font_size * e.scale;
  if (!(text_scale > 1) || label.text.empty()) return base;
  const Vec2 box = e.box.max - e.box.min;
  // Tries the largest size first and steps down by 0.05 of the base size, so the first fit is the
  // largest one tried. The half pixel of slack below absorbs rounding in the measurement.
  for (float s = text_scale; s > 1.0f; s -= 0.05f) {
    const float size = base * s;
    const Vec2 m = canvas.MeasureText(label.text, size, label.word_wrap ? box.x : 0);
    if (m.x <= box.x + 0.5f && m.y <= box.y + 0.5f) return size;
  }
  return base;
}

void PaintText(const ui::VisibleElement& e, Canvas2D& canvas, double time_seconds, float text_scale) {
  const ui::TextLabel& label = *e.text;
  const float size = TextSize(e, canvas, text_scale);
  canvas.Text(e.box.min, e.box.max, label.text, size, e.color, AlignOf(label.alignment), label.word_wrap);
  // The caret shows during the first half of each second and is hidden for the rest.
  if (!e.caret || std::fmod(time_seconds, 1.0) > 0.5) return;
  // A caret after the last line of text.
  const float wrap = label.word_wrap ? e.box.max.x - e.box.min.x : 0;
  const Vec2 text_size = canvas.MeasureText(label.text, size, wrap);
  float x = e.box.min.x + text_size.x + 2;
  const int h = ui::HorizontalIndex(label.alignment);
  // Centred text ends half its width past the box's middle: a box from x 100 to 300 with 80 wide
  // text puts the caret at 240 + 2.
  if (h == 1) x = (e.box.min.x + e.box.max.x + text_size.x) * 0.5f + 2;
  if (h == 2) x = e.box.max.x + 2;
  const float line = size;
  float y = e.box.min.y;
  const int v = ui::VerticalIndex(label.alignment);
  if (v == 1) y = (e.box.min.y + e.box.max.y - line) * 0.5f;
  if (v == 2) y = e.box.max.y - line;
  canvas.Line({x, y}, {x, y + line}, e.color, std::fmax(1.0f, e.scale * 2));
}

}  // namespace

void PaintUi(ui::UiSystem& ui, Canvas2D& canvas, double time_seconds) {
  ui.ForEachVisible([&](const ui::VisibleElement& e) {
    if (e.image) PaintImage(e, canvas);
    if (e.text) PaintText(e, canvas, time_seconds, ui.text_scale());
  });
}

}  // namespace engine::render
