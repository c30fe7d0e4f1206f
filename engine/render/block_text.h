// Text built from small boxes in the world: a 5 x 7 dot-matrix face for letters (drawn as
// capitals), digits, '-' and spaces, on its object's XY plane, read from the +z side with
// +x to the right and centred on the object. For number plates and painted signs, where a
// picture of the text would have to be made first. Other characters are left blank.
// (Read from the +z side means: a camera on the +z side looking toward -z reads it.)
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

class BlockText : public Component {
  SW_COMPONENT(BlockText)

  std::string text;
  Color color{0.05f, 0.05f, 0.08f, 1};
  float height = 0.1f;    // metres from the bottom to the top of a letter
  float depth = 0.005f;   // how far the letters stand out toward +z
  bool emissive = false;  // glows like a lit sign
  float drawDistance = 60;

  // Longer text is cut: a sign or a plate holds a line, not a page.
  static constexpr size_t kMaxCharacters = 64;

  void SetText(const std::string& value) { text = value; }

  void OnEnable() override;
  void OnDisable() override;

  // The boxes of `text` in the object's space (centre and size each), for drawing and tests.
  struct Box {
    Vec3 centre;
    Vec3 size;
  };
  template <class F>
  void ForEachBox(F&& f) const;
  // Rows of a glyph, top first, 5 bits each (bit 4 is the left column); null for a blank.
  static const unsigned char* Glyph(char c);

  template <class V>
  void Fields(V& v) {
    v("text", text);
    v("color", color);
    v("height", height);
    v("depth", depth);
    v("emissive", emissive);
    v("drawDistance", drawDistance);
  }

 private:
  int hook_ = 0;
};

template <class F>
void BlockText::ForEachBox(F&& f) const {
  if (!(height > 0) || !std::isfinite(height) || text.empty()) return;
  const size_t count = text.size() < kMaxCharacters ? text.size() : kMaxCharacters;
  const float cell = height / 7.0f;
  const float advance = cell * 6.0f;  // five columns and a gap
  const float width = advance * static_cast<float>(count) - cell;
  float left = -width * 0.5f;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[i];
    if (const unsigned char* rows = Glyph(c)) {
      for (int r = 0; r < 7; ++r) {
        // Each run of lit columns in a row is one box.
        for (int col = 0; col < 5;) {
          if (!(rows[r] & (0x10 >> col))) {
            ++col;
            continue;
          }
          int end = col;
          while (end < 5 && (rows[r] & (0x10 >> end))) ++end;
          const float x0 = left + cell * static_cast<float>(col), x1 = left + cell * static_cast<float>(end);
          const float y = height * 0.5f - cell * (static_cast<float>(r) + 0.5f);
          // Seen from +z, the object's +x runs to the viewer's left (the world is left-handed),
          // so the line is laid out along -x.
          f(Box{{-(x0 + x1) * 0.5f, y, depth * 0.5f}, {x1 - x0, cell, depth}});
          col = end;
        }
      }
    }
    left += advance;
  }
}

}  // namespace engine::render
