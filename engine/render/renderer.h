// The 3D drawing interface the engine talks to: unit primitives with a world matrix and a colour,
// a camera, one directional light, optional fog, outlines for highlighting and extra viewport
// passes (the minimap). GlRenderer draws with OpenGL; NullRenderer only counts, for headless runs.
//
// A frame: BeginFrame, then SetCamera / SetLight / SetFog / Draw / DrawOutline / SetViewport in any
// order, then EndFrame. Draws are batched and issued when the pass ends (a state change or EndFrame).
// Screenshots (ReadPixels, SavePng) read the back buffer: call them after EndFrame (and after the UI
// has been drawn) but before the window swaps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

// Unit primitives, centred at the origin:
//   Box      1 x 1 x 1
//   Cylinder height 1 along y, radius 0.5
//   Sphere   diameter 1
//   Capsule  height 2 along y (end to end), radius 0.5
//   Plane    10 x 10 on XZ, facing +y, drawn two-sided
//   Quad     1 x 1 on XY, facing +z, drawn two-sided
enum class MeshKind { Box, Cylinder, Sphere, Capsule, Plane, Quad };
inline constexpr int kMeshKindCount = 6;
const char* MeshKindName(MeshKind kind);

// What the last (or current) frame drew. Reset by BeginFrame.
struct RenderStats {
  int primitives = 0;                         // Draw calls accepted
  int outlines = 0;                           // DrawOutline calls accepted
  int passes = 0;                             // camera passes: the main one plus one per SetViewport
  int batches = 0;                            // draw calls issued to the GPU (0 for the null renderer)
  std::array<int, kMeshKindCount> by_kind{};  // Draw calls per MeshKind
};

// An RGBA image, 8 bits per channel, rows top to bottom.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at (x, y), y counted from the top; opaque black outside the image.
  std::array<std::uint8_t, 4> At(int x, int y) const;
};

// Writes a PNG. Returns false (and logs why) when the buffer is empty or the file cannot be written.
bool SavePng(const std::string& path, const PixelBuffer& pixels);

// A light of the frame besides the sun, in world space. A spot light's cone is given by the cosine
// of its half angle; a point light has cos_half_angle -1 (it shines all around).
struct FrameLight {
  Vec3 position;
  Vec3 direction{0, 0, 1};
  Color color{1, 1, 1, 1};  // already multiplied by the intensity
  float range = 8;
  float cos_half_angle = -1;
};
// How many lights a frame passes to the shaders; the scene renderer keeps the nearest ones.
inline constexpr int kMaxFrameLights = 8;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Starts a frame of width x height pixels, cleared to `sky` (also the fog colour). The main pass
  // covers the whole frame.
  virtual void BeginFrame(int width, int height, Color sky) = 0;
  // View and projection for the following draws; `eye` is the camera's world position (for fog).
  virtual void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) = 0;
  // `direction` is the way the light travels (from the sun toward the ground); `ambient` 0..1 is the
  // share of the colour that shows on faces turned away from the light.
  virtual void SetLight(Vec3 direction, Color color, float ambient) = 0;
  // Distance fog toward the sky colour, in metres from the eye: none before `start`, full at `end`.
  // end <= start turns fog off (the default).
  virtual void SetFog(float start, float end) = 0;
  // A primitive with a world matrix and a colour. Alpha below 1 draws blended, after opaque ones.
  virtual void Draw(MeshKind kind, const Mat4& world, Color color) = 0;
  // A primitive that glows in its own colour whatever the light (a lamp's bulb, a lit window).
  virtual void DrawEmissive(MeshKind kind, const Mat4& world, Color color) { Draw(kind, world, color); }
  // The lights added to the sun for the following draws (at most kMaxFrameLights are used).
  virtual void SetLights(const FrameLight* lights, int count) {
    (void)lights;
    (void)count;
  }
  // Which of those lights (bit i for light i) reach the primitives drawn next; the others are
  // left out of their shading. All of them until set, and again at each BeginFrame.
  virtual void SetLightMask(unsigned mask) { (void)mask; }
  // A highlight outline about `width` pixels wide around the primitive's silhouette (a little
  // narrower along straight edges, whose corners are pushed out diagonally), hidden where other
  // geometry is in front. Draw the primitive itself too; the outline only adds the rim.
  virtual void DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) = 0;
  // Ends the current pass and starts a new one in the rectangle (pixels, origin top-left):
  // drawing is clipped to it and the depth buffer is cleared there. Set a camera for it afterwards.
  // SetViewport(0, 0, width, height) returns to the whole frame (with a fresh depth buffer).
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  // Fills the current viewport with a colour and clears its depth (a minimap's background).
  virtual void ClearViewport(Color color) = 0;
  // Issues the remaining draws. The frame stays in the back buffer until the window swaps.
  virtual void EndFrame() = 0;

  // Render scale: frames from the next BeginFrame on draw the 3D scene at this share (0.25..1) of
  // their width and height into an offscreen buffer, which EndFrame stretches over the whole frame
  // with a linear filter; whatever is drawn after EndFrame (the UI) keeps the full resolution.
  // Viewports, outline widths and screenshots stay in frame pixels. 1 (the default) draws straight
  // to the window; a value that is not a number changes nothing.
  virtual void SetRenderScale(float scale) { (void)scale; }
  virtual float RenderScale() const { return 1; }
  // Waits until everything issued so far is drawn, so a frame's work can be timed.
  virtual void Finish() {}

  // The back buffer as drawn so far. False (and `out` emptied) when there are no pixels to read.
  virtual bool ReadPixels(PixelBuffer* out) = 0;
  // ReadPixels then SavePng. False when either fails.
  bool SavePng(const std::string& path);

  virtual RenderStats Stats() const = 0;
};

}  // namespace engine::render
