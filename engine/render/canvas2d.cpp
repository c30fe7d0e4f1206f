// Canvas2D on Dear ImGui: the window canvas (ImGui context, SDL2 and OpenGL3 backends, picture
// cache) and the headless one, sharing the font set-up and the text layout.
#include "engine/render/canvas2d.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "engine/render/window.h"

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;

ImU32 ToImColor(Color c) {
  auto channel = [](float v) {
    if (!(v > 0)) return ImU32{0};  // NaN too
    return static_cast<ImU32>(std::min(v, 1.0f) * 255.0f + 0.5f);
  };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Sizes and places come from scene data and scripts and may be anything. The drawing library
// turns radii into segment counts and positions into vertices, so what reaches it is held in a
// range it computes with safely: no shape reaches past kFar pixels, and NaN draws nothing.
constexpr float kFar = 1e6f;
constexpr float kLongest = 1e4f;  // roundings, radii, line widths and text sizes

bool Drawable(Vec2 v) { return !std::isnan(v.x) && !std::isnan(v.y); }
bool Drawable(float v) { return !std::isnan(v); }
float Held(float v) { return std::clamp(v, -kFar, kFar); }
float HeldLength(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, kLongest); }
float HeldAngle(float degrees) { return std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f; }

ImVec2 ToIm(Vec2 v) { return {Held(v.x), Held(v.y)}; }

// The UI face: a TrueType file when one is given and readable, else ImGui's built-in bitmap font.
ImFont* AddCanvasFont(ImFontAtlas* atlas, const std::string& file, float size_px) {
  ImFontConfig config;
  config.SizePixels = std::clamp(size_px, 8.0f, 128.0f);
  config.OversampleH = 2;
  config.OversampleV = 2;
  if (!file.empty()) {
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      std::fclose(f);
      if (ImFont* font = atlas->AddFontFromFileTTF(file.c_str(), config.SizePixels, &config)) return font;
    }
    static bool warned = false;
    if (!warned) LogWarning("Canvas: the UI font \"" + file + "\" cannot be read; using the built-in font");
    warned = true;
  }
  return atlas->AddFontDefault(&config);
}

// One face rasterised at each size the UI commonly uses, so small and large text are both drawn
// from glyphs made near their size instead of one atlas scaled up or down.
constexpr float kFontSizes[] = {14, 18, 24, 32, 48};

struct FontSet {
  std::vector<ImFont*> by_size;  // in kFontSizes order
  ImFont* layout = nullptr;      // the one text is measured with (same in headless runs)

  void Build(ImFontAtlas* atlas, const std::string& file, float base_px) {
    layout = AddCanvasFont(atlas, file, base_px);
    for (float size : kFontSizes) by_size.push_back(AddCanvasFont(atlas, file, size));
  }
  // The rasterisation closest to `size_px` from above (the largest for bigger text).
  ImFont* For(float size_px) const {
    for (ImFont* f : by_size)
      if (f && f->FontSize >= size_px - 0.5f) return f;
    return by_size.empty() ? layout : by_size.back();
  }
};

struct TextLine {
  const char* begin;
  const char* end;
  float width;
};

// Splits text into lines at '\n' and, when wrap_width > 0, between words. Spaces at a wrap point
// are dropped.
void LayoutLines(const ImFont* font, float size_px, std::string_view text, float wrap_width,
                 std::vector<TextLine>* lines) {
  lines->clear();
  if (text.empty() || size_px <= 0) return;
  const float scale = size_px / font->FontSize;
  const char* s = text.data();
  const char* const end = text.data() + text.size();
  while (true) {
    const char* newline = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
    const char* hard_end = newline ? newline : end;
    const char* line_end = hard_end;
    if (wrap_width > 0 && s < hard_end) {
      const char* wrap = font->CalcWordWrapPositionA(scale, s, hard_end, wrap_width);
      if (wrap <= s) wrap = s + 1;  // always make progress, even with a box narrower than a letter
      line_end = std::min(wrap, hard_end);
    }
    const char* trimmed = line_end;
    while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) --trimmed;
    float width = font->CalcTextSizeA(size_px, FLT_MAX, 0.0f, s, trimmed).x;
    lines->push_back({s, trimmed, width});
    if (line_end == hard_end) {
      if (!newline) break;
      s = newline + 1;
      continue;
    }
    s = line_end;
    while (s < hard_end && *s == ' ') ++s;
    if (s == hard_end) {  // the wrap fell on the spaces before a line break or the end
      if (!newline) break;
      s = newline + 1;
    }
  }
}

Vec2 MeasureLines(const std::vector<TextLine>& lines, float size_px) {
  float width = 0;
  for (const TextLine& line : lines) width = std::max(width, line.width);
  return {width, lines.empty() ? 0.0f : size_px * static_cast<float>(lines.size())};
}

// Turns points about `pivot` by `degrees`, counter-clockwise on a y-down screen.
struct Rotator {
  Vec2 pivot;
  float c, s;
  Rotator(Vec2 p, float degrees)
      : pivot(p), c(std::cos(degrees * kDegToRad)), s(std::sin(degrees * kDegToRad)) {}
  ImVec2 operator()(Vec2 p) const {
    Vec2 d = p - pivot;
    return {pivot.x + d.x * c + d.y * s, pivot.y - d.x * s + d.y * c};
  }
};

// A convex (or centre-star-shaped) polygon as a triangle fan from point 0, textured when `texture`
// is set, else in plain colour.
void Fan(ImDrawList* list, ImTextureID texture, const ImVec2* points, const ImVec2* uvs, int count,
         ImU32 color) {
  if (count < 3) return;
  if (texture) list->PushTextureID(texture);
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  list->PrimReserve((count - 2) * 3, count);
  auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  for (int i = 0; i < count; ++i) list->PrimWriteVtx(points[i], texture ? uvs[i] : white, color);
  for (int i = 1; i + 1 < count; ++i) {
    list->PrimWriteIdx(base);
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  if (texture) list->PopTextureID();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GlCanvas2D

struct GlCanvas2D::Fonts {
  ImFontAtlas atlas;
  FontSet set;
};

struct GlCanvas2D::State {
  struct Picture {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
  };

  Window* window = nullptr;
  CanvasOptions options;
  PreparedFonts prepared;  // the context's atlas; outlives the context (declared first)
  ImGuiContext* context = nullptr;
  bool sdl_backend = false;
  bool gl_backend = false;
  ImFont* font = nullptr;
  FontSet fonts;
  bool in_frame = false;
  bool atlas_pixels_freed = false;
  bool ended = false;  // EndDrawing built this frame's draw lists; Render has not drawn them
  bool warned_outside_frame = false;
  // The draw lists as bytes: of the ended frame (once SameAsShown has asked) and of the frame
  // last drawn (empty when it was never written down).
  std::vector<unsigned char> ended_bytes;
  bool ended_written = false;
  std::vector<unsigned char> shown_bytes;
  bool shown_known = false;
  int clip_depth = 0;
  std::map<std::string, Picture, std::less<>> pictures;  // texture 0: missing (warned once)
  std::vector<TextLine> lines;

  ~State() {
    if (!context) return;
    ImGui::SetCurrentContext(context);
    for (auto& [name, picture] : pictures) {
      if (picture.texture) glDeleteTextures(1, &picture.texture);
    }
    if (gl_backend) ImGui_ImplOpenGL3_Shutdown();
    if (sdl_backend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
  }

  // The draw list of this frame, or null (warned once) outside NewFrame/Render.
  ImDrawList* List() {
    if (in_frame) {
      ImGui::SetCurrentContext(context);
      return ImGui::GetBackgroundDrawList();
    }
    if (!warned_outside_frame) LogWarning("Canvas: drawing outside NewFrame/Render is ignored");
    warned_outside_frame = true;
    return nullptr;
  }

  const Picture& Find(std::string_view name) {
    auto it = pictures.find(name);
    if (it != pictures.end()) return it->second;
    Picture picture;
    std::string file(name);
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    std::string path = options.picture_folder.empty() ? file : options.picture_folder + "/" + file;
    int channels = 0;
    // Read through the bounded reader: a FIFO or device named as a picture is refused, never waited on.
    platform::FileError read_error;
    const std::optional<std::string> bytes = platform::ReadTextFile(path, &read_error);
    unsigned char* pixels = nullptr;
    if (bytes)
      pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                     static_cast<int>(bytes->size()), &picture.width, &picture.height,
                                     &channels, 4);
    if (!pixels) {
      const char* decode_error = stbi_failure_reason();
      const std::string reason = !bytes ? read_error.reason : decode_error ? decode_error : "unknown";
      LogWarning("Canvas: picture \"" + std::string(name) + "\" is missing or unreadable (" + path + ": " +
                 reason + ")");
      picture = Picture{};
    } else {
      glGenTextures(1, &picture.texture);
      glBindTexture(GL_TEXTURE_2D, picture.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels);
      glBindTexture(GL_TEXTURE_2D, 0);
      stbi_image_free(pixels);
    }
    return pictures.emplace(std::string(name), picture).first->second;
  }
};

GlCanvas2D::GlCanvas2D(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlCanvas2D::~GlCanvas2D() = default;

void GlCanvas2D::FontsDeleter::operator()(Fonts* fonts) const { delete fonts; }

GlCanvas2D::PreparedFonts GlCanvas2D::PrepareFonts(const CanvasOptions& options) {
  PreparedFonts fonts(new Fonts);
  fonts->set.Build(&fonts->atlas, options.font_file, options.base_font_px);
  fonts->atlas.Build();  // glyph metrics now, so text can be measured before the first frame
  return fonts;
}

std::unique_ptr<GlCanvas2D> GlCanvas2D::Create(Window& window, const CanvasOptions& options,
                                               PreparedFonts fonts) {
  if (!window.IsOpen()) {
    LogError("Canvas: the window is not open");
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->window = &window;
  state->options = options;
  state->prepared = fonts ? std::move(fonts) : PrepareFonts(options);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  state->context = ImGui::CreateContext(&state->prepared->atlas);
  ImGui::SetCurrentContext(state->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // ImGui only draws: it sees no mouse and leaves the cursor alone.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
  state->fonts = state->prepared->set;
  state->font = state->fonts.layout;
  state->sdl_backend = ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GlContext());
  state->gl_backend = state->sdl_backend && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!state->gl_backend) {
    LogError("Canvas: Dear ImGui's SDL2/OpenGL3 back ends did not start");
    state.reset();
    ImGui::SetCurrentContext(previous);
    return nullptr;
  }
  return std::unique_ptr<GlCanvas2D>(new GlCanvas2D(std::move(state)));
}

void GlCanvas2D::NewFrame() {
  State& s = *state_;
  if (s.in_frame) Render();
  ImGui::SetCurrentContext(s.context);
  ImGui_ImplOpenGL3_NewFrame();
  // The first NewFrame has uploaded the font atlas: its pixels (some megabytes in two copies)
  // are the driver's now. Glyph metrics stay, so text still measures and draws.
  if (!s.atlas_pixels_freed) {
    ImGui::GetIO().Fonts->ClearTexData();
    s.atlas_pixels_freed = true;
  }
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  s.in_frame = true;
  s.ended = false;
  s.clip_depth = 0;
}

void GlCanvas2D::EndDrawing() {
  State& s = *state_;
  if (!s.in_frame) return;
  ImGui::SetCurrentContext(s.context);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  for (; s.clip_depth > 0; --s.clip_depth) list->PopClipRect();
  ImGui::Render();
  s.in_frame = false;
  s.ended = true;
  s.ended_written = false;
}

namespace {

template <class T>
void Append(std::vector<unsigned char>& out, const T* data, size_t count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

// Everything of the draw data that decides the picture, as bytes (vertices have no padding).
void WriteDrawData(const ImDrawData& data, std::vector<unsigned char>& out) {
  out.clear();
  const float frame[6] = {data.DisplayPos.x,  data.DisplayPos.y,       data.DisplaySize.x,
                          data.DisplaySize.y, data.FramebufferScale.x, data.FramebufferScale.y};
  Append(out, frame, 6);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    const int counts[3] = {list.CmdBuffer.Size, list.VtxBuffer.Size, list.IdxBuffer.Size};
    Append(out, counts, 3);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      const float clip[4] = {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w};
      Append(out, clip, 4);
      const std::uintptr_t refs[2] = {reinterpret_cast<std::uintptr_t>(cmd.TextureId),
                                      reinterpret_cast<std::uintptr_t>(cmd.UserCallback)};
      Append(out, refs, 2);
      const unsigned int range[3] = {cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount};
      Append(out, range, 3);
    }
    for (const ImDrawVert& v : list.VtxBuffer) {
      const float f[4] = {v.pos.x, v.pos.y, v.uv.x, v.uv.y};
      Append(out, f, 4);
      Append(out, &v.col, 1);
    }
    Append(out, list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size));
  }
}

}  // namespace

bool GlCanvas2D::SameAsShown() {
  State& s = *state_;
  if (s.in_frame) EndDrawing();
  if (!s.ended) return false;
  if (!s.ended_written) {
    ImGui::SetCurrentContext(s.context);
    if (const ImDrawData* data = ImGui::GetDrawData()) WriteDrawData(*data, s.ended_bytes);
    s.ended_written = true;
  }
  return s.shown_known && s.ended_bytes == s.shown_bytes;
}

void GlCanvas2D::Render() {
  State& s = *state_;
  if (s.in_frame) EndDrawing();
  if (!s.ended) return;
  ImGui::SetCurrentContext(s.context);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  s.ended = false;
  s.shown_known = s.ended_written;
  if (s.ended_written) s.shown_bytes.swap(s.ended_bytes);
  s.ended_written = false;
}

Vec2 GlCanvas2D::Size() const {
  return {static_cast<float>(state_->window->Width()), static_cast<float>(state_->window->Height())};
}

void GlCanvas2D::FillRect(Vec2 min, Vec2 max, Color color, float rounding) {
  if (!Drawable(min) || !Drawable(max)) return;
  if (ImDrawList* list = state_->List())
    list->AddRectFilled(ToIm(min), ToIm(max), ToImColor(color), HeldLength(rounding));
}

void GlCanvas2D::StrokeRect(Vec2 min, Vec2 max, Color color, float thickness, float rounding) {
  if (!Drawable(min) || !Drawable(max)) return;
  if (ImDrawList* list = state_->List()) {
    list->AddRect(ToIm(min), ToIm(max), ToImColor(color), HeldLength(rounding), 0, HeldLength(thickness));
  }
}

void GlCanvas2D::FillRectRotated(Vec2 centre, Vec2 size, float rotation_degrees, Color color) {
  ImDrawList* list = state_->List();
  if (!list || !Drawable(centre) || !Drawable(size)) return;
  Rotator turn(centre, HeldAngle(rotation_degrees));
  Vec2 h = size * 0.5f;
  list->AddQuadFilled(turn(centre + Vec2{-h.x, -h.y}), turn(centre + Vec2{h.x, -h.y}), turn(centre + h),
                      turn(centre + Vec2{-h.x, h.y}), ToImColor(color));
}

void GlCanvas2D::Line(Vec2 from, Vec2 to, Color color, float thickness) {
  if (!Drawable(from) || !Drawable(to)) return;
  if (ImDrawList* list = state_->List())
    list->AddLine(ToIm(from), ToIm(to), ToImColor(color), HeldLength(thickness));
}

void GlCanvas2D::Circle(Vec2 centre, float radius, Color color, bool filled, float thickness) {
  ImDrawList* list = state_->List();
  if (!list || !Drawable(centre) || !Drawable(radius)) return;
  if (filled) {
    list->AddCircleFilled(ToIm(centre), HeldLength(radius), ToImColor(color));
  } else {
    list->AddCircle(ToIm(centre), HeldLength(radius), ToImColor(color), 0, HeldLength(thickness));
  }
}

void GlCanvas2D::Text(Vec2 min, Vec2 max, std::string_view text, float size_px, Color color, TextAlign align,
                      bool wrap) {
  State& s = *state_;
  ImDrawList* list = s.List();
  if (!list || !Drawable(min) || !Drawable(max) || !(size_px > 0)) return;
  size_px = HeldLength(size_px);
  min = {Held(min.x), Held(min.y)};
  max = {Held(max.x), Held(max.y)};
  LayoutLines(s.font, size_px, text, wrap ? max.x - min.x : 0.0f, &s.lines);
  if (s.lines.empty()) return;
  float height = size_px * static_cast<float>(s.lines.size());
  float y = min.y;
  if (align.vertical == VAlign::Middle) y = (min.y + max.y - height) * 0.5f;
  if (align.vertical == VAlign::Bottom) y = max.y - height;
  const ImU32 colour = ToImColor(color);
  for (const TextLine& line : s.lines) {
    float x = min.x;
    if (align.horizontal == HAlign::Centre) x = (min.x + max.x - line.width) * 0.5f;
    if (align.horizontal == HAlign::Right) x = max.x - line.width;
    list->AddText(s.fonts.For(size_px), size_px, ImVec2(std::round(x), std::round(y)), colour, line.begin,
                  line.end);
    y += size_px;
  }
}

void GlCanvas2D::TextAt(Vec2 position, std::string_view text, float size_px, Color color) {
  Text(position, position, text, size_px, color, {}, false);
}

Vec2 GlCanvas2D::MeasureText(std::string_view text, float size_px, float wrap_width) const {
  LayoutLines(state_->font, size_px, text, wrap_width, &state_->lines);
  return MeasureLines(state_->lines, size_px);
}

void GlCanvas2D::Image(std::string_view name, Vec2 min, Vec2 max, Color tint, ImageFill fill,
                       float rotation_degrees) {
  State& s = *state_;
  ImDrawList* list = s.List();
  if (!list || !Drawable(min) || !Drawable(max)) return;
  min = {Held(min.x), Held(min.y)};
  max = {Held(max.x), Held(max.y)};
  rotation_degrees = HeldAngle(rotation_degrees);
  const State::Picture& picture = s.Find(name);
  auto texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture.texture));
  if (!(fill.amount > 0)) return;  // NaN too
  float amount = std::min(fill.amount, 1.0f);
  Vec2 size = max - min;
  Vec2 centre = (min + max) * 0.5f;
  Rotator turn(centre, rotation_degrees);
  auto uv = [&](Vec2 p) {
    return ImVec2(size.x != 0 ? (p.x - min.x) / size.x : 0, size.y != 0 ? (p.y - min.y) / size.y : 0);
  };
  ImVec2 points[8];
  ImVec2 uvs[8];
  int count = 0;
  auto add = [&](Vec2 p) {
    points[count] = turn(p);
    uvs[count] = uv(p);
    ++count;
  };
  if (fill.method == FillMethod::Horizontal) {
    float right = min.x + size.x * amount;
    add(min);
    add({right, min.y});
    add({right, max.y});
    add({min.x, max.y});
  } else {
    // A fan from the centre along the border: the start at 12 o'clock, every corner the sweep has
    // passed, and the point where the sweep ends.
    Vec2 h = size * 0.5f;
    float sweep = 2 * kPi * amount;
    auto border = [&](float angle) {  // clockwise from the top on a y-down screen
      Vec2 d{std::sin(angle), -std::cos(angle)};
      float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : FLT_MAX;
      float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : FLT_MAX;
      return centre + d * std::min(tx, ty);
    };
    float corner = std::atan2(h.x, h.y);
    add(centre);
    add({centre.x, min.y});
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
      if (a < sweep) add(border(a));
    }
    add(border(sweep));
  }
  Fan(list, picture.texture ? texture : nullptr, points, uvs, count, ToImColor(tint));
}

bool GlCanvas2D::ImageSize(std::string_view name, Vec2* size) {
  const State::Picture& picture = state_->Find(name);
  if (!picture.texture) return false;
  if (size) *size = {static_cast<float>(picture.width), static_cast<float>(picture.height)};
  return true;
}

void GlCanvas2D::PushClip(Vec2 min, Vec2 max) {
  ImDrawList* list = state_->List();
  if (!list) return;
  if (!Drawable(min) || !Drawable(max)) min = max = {0, 0};  // clips everything away
  list->PushClipRect(ToIm(min), ToIm(max), true);
  ++state_->clip_depth;
}

void GlCanvas2D::PopClip() {
  if (state_->clip_depth == 0) return;
  if (ImDrawList* list = state_->List()) {
    list->PopClipRect();
    --state_->clip_depth;
  }
}

// ---------------------------------------------------------------------------------------------
// NullCanvas2D

struct NullCanvas2D::Fonts {
  ImFontAtlas atlas;
  ImFont* font = nullptr;
  std::vector<TextLine> lines;
};

NullCanvas2D::NullCanvas2D(Vec2 size, float base_font_px) : size_(size), fonts_(std::make_unique<Fonts>()) {
  fonts_->font = AddCanvasFont(&fonts_->atlas, kDefaultUiFont, base_font_px);
  fonts_->atlas.Build();
}

NullCanvas2D::~NullCanvas2D() = default;

Vec2 NullCanvas2D::MeasureText(std::string_view text, float size_px, float wrap_width) const {
  LayoutLines(fonts_->font, size_px, text, wrap_width, &fonts_->lines);
  return MeasureLines(fonts_->lines, size_px);
}

namespace {
Canvas2D* g_gui_canvas = nullptr;  // main thread only
}  // namespace

Canvas2D* GuiCanvas() { return g_gui_canvas; }
void SetGuiCanvas(Canvas2D* canvas) { g_gui_canvas = canvas; }

}  // namespace engine::render
