// The 2D layer the UI is painted with: rectangles (rounded, outlined, rotated), text in the default
// font with alignment and word wrap, pictures by name with fills, lines and circles. Coordinates are
// pixels with the origin at the top-left of the window.
//
// GlCanvas2D draws through Dear ImGui's draw lists and fonts on the window's GL context; it never
// feeds input to ImGui (the UI does its own hit testing). NullCanvas2D draws nothing but measures
// text with the same font, so layouts match between headless and windowed runs.
//
// A frame: NewFrame, drawing calls, Render (after the 3D frame, before the window swaps).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine::render {

class Window;

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };
struct TextAlign {
  HAlign horizontal = HAlign::Left;
  VAlign vertical = VAlign::Top;
};

// Horizontal fills grow from the left edge; radial fills sweep clockwise from the top (12 o'clock).
enum class FillMethod { Horizontal, Radial360 };
struct ImageFill {
  FillMethod method = FillMethod::Horizontal;
  float amount = 1;  // 0..1
};

class Canvas2D {
 public:
  virtual ~Canvas2D() = default;

  virtual void NewFrame() = 0;
  // Draws everything since NewFrame onto the current back buffer.
  virtual void Render() = 0;
  // Drawing area in pixels.
  virtual Vec2 Size() const = 0;

  virtual void FillRect(Vec2 min, Vec2 max, Color color, float rounding = 0) = 0;
  virtual void StrokeRect(Vec2 min, Vec2 max, Color color, float thickness = 1, float rounding = 0) = 0;
  // A rectangle turned about its centre; positive degrees turn counter-clockwise on screen.
  virtual void FillRectRotated(Vec2 centre, Vec2 size, float rotation_degrees, Color color) = 0;
  virtual void Line(Vec2 from, Vec2 to, Color color, float thickness = 1) = 0;
  virtual void Circle(Vec2 centre, float radius, Color color, bool filled = true, float thickness = 1) = 0;

  // Text laid out inside the box [min, max]: lines break at '\n' and, with `wrap`, between words
  // where a line would pass the box's width. Text may overflow the box; it is not clipped.
  virtual void Text(Vec2 min, Vec2 max, std::string_view text, float size_px, Color color,
                    TextAlign align = {}, bool wrap = true) = 0;
  // One block of text with its top-left at `position` (breaks at '\n' only).
  virtual void TextAt(Vec2 position, std::string_view text, float size_px, Color color) = 0;
  // Size of the text as Text would lay it out; wrap_width <= 0 breaks at '\n' only. Empty text is 0 x 0.
  virtual Vec2 MeasureText(std::string_view text, float size_px, float wrap_width = 0) const = 0;

  // A picture by name (a PNG file "<name>.png" in the picture folder) stretched over [min, max],
  // multiplied by `tint`, turned about the rectangle's centre. A missing picture draws a plain
  // rectangle in the tint and logs one warning per name.
  virtual void Image(std::string_view name, Vec2 min, Vec2 max, Color tint, ImageFill fill = {},
                     float rotation_degrees = 0) = 0;
  // The picture's own size in pixels; false when it is missing (or in headless runs).
  virtual bool ImageSize(std::string_view name, Vec2* size) = 0;

  // Clips the following drawing to [min, max] (within any clip already pushed).
  virtual void PushClip(Vec2 min, Vec2 max) = 0;
  virtual void PopClip() = 0;
};

// The UI's TrueType face (Debian's fonts-dejavu-core); the built-in bitmap font when missing.
inline constexpr const char* kDefaultUiFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct CanvasOptions {
  std::string picture_folder;  // where "<name>.png" pictures are looked up
  float base_font_px = 32;     // text is measured with the face built at this size
  std::string font_file = kDefaultUiFont;
};

class GlCanvas2D final : public Canvas2D {
 public:
  // The canvas's fonts, rasterised ahead: that takes some milliseconds of CPU and needs no
  // window, so the program has it done on a helper thread while the window opens.
  struct Fonts;
  struct FontsDeleter {
    void operator()(Fonts* fonts) const;
  };
  using PreparedFonts = std::unique_ptr<Fonts, FontsDeleter>;
  static PreparedFonts PrepareFonts(const CanvasOptions& options);

  // Sets up Dear ImGui on the open window's context. Null (with the reason logged) when it cannot.
  // The canvas must be destroyed before the window closes. `fonts` (made with the same options)
  // saves rasterising them here.
  static std::unique_ptr<GlCanvas2D> Create(Window& window, const CanvasOptions& options,
                                            PreparedFonts fonts = nullptr);
  ~GlCanvas2D() override;
  GlCanvas2D(const GlCanvas2D&) = delete;
  GlCanvas2D& operator=(const GlCanvas2D&) = delete;

  void NewFrame() override;
  void Render() override;
  // Ends the frame's drawing without drawing it yet (Render then draws it). After it,
  // SameAsShown tells whether the frame would draw exactly what the last Render drew: the same
  // vertices, indices, pictures and clips.
  void EndDrawing();
  bool SameAsShown();
  Vec2 Size() const override;
  void FillRect(Vec2 min, Vec2 max, Color color, float rounding = 0) override;
  void StrokeRect(Vec2 min, Vec2 max, Color color, float thickness = 1, float rounding = 0) override;
  void FillRectRotated(Vec2 centre, Vec2 size, float rotation_degrees, Color color) override;
  void Line(Vec2 from, Vec2 to, Color color, float thickness = 1) override;
  void Circle(Vec2 centre, float radius, Color color, bool filled = true, float thickness = 1) override;
  void Text(Vec2 min, Vec2 max, std::string_view text, float size_px, Color color, TextAlign align = {},
            bool wrap = true) override;
  void TextAt(Vec2 position, std::string_view text, float size_px, Color color) override;
  Vec2 MeasureText(std::string_view text, float size_px, float wrap_width = 0) const override;
  void Image(std::string_view name, Vec2 min, Vec2 max, Color tint, ImageFill fill = {},
             float rotation_degrees = 0) override;
  bool ImageSize(std::string_view name, Vec2* size) override;
  void PushClip(Vec2 min, Vec2 max) override;
  void PopClip() override;

 private:
  struct State;
  explicit GlCanvas2D(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The canvas behaviours draw on in the immediate-mode GUI pass (Behaviour::OnGui): set by the
// window front end around that pass, null outside it and in headless runs.
Canvas2D* GuiCanvas();
void SetGuiCanvas(Canvas2D* canvas);

class NullCanvas2D final : public Canvas2D {
 public:
  explicit NullCanvas2D(Vec2 size = {1280, 720}, float base_font_px = 32);
  ~NullCanvas2D() override;

  void NewFrame() override {}
  void Render() override {}
  Vec2 Size() const override { return size_; }
  void FillRect(Vec2, Vec2, Color, float = 0) override {}
  void StrokeRect(Vec2, Vec2, Color, float = 1, float = 0) override {}
  void FillRectRotated(Vec2, Vec2, float, Color) override {}
  void Line(Vec2, Vec2, Color, float = 1) override {}
  void Circle(Vec2, float, Color, bool = true, float = 1) override {}
  void Text(Vec2, Vec2, std::string_view, float, Color, TextAlign = {}, bool = true) override {}
  void TextAt(Vec2, std::string_view, float, Color) override {}
  Vec2 MeasureText(std::string_view text, float size_px, float wrap_width = 0) const override;
  void Image(std::string_view, Vec2, Vec2, Color, ImageFill = {}, float = 0) override {}
  bool ImageSize(std::string_view, Vec2*) override { return false; }
  void PushClip(Vec2, Vec2) override {}
  void PopClip() override {}

 private:
  struct Fonts;
  Vec2 size_;
  std::unique_ptr<Fonts> fonts_;
};

}  // namespace engine::render
