// Shared pieces of the renderer interface: mesh kind names, pixel buffers and PNG writing.
#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include <cstddef>

#include "engine/core/log.h"

namespace engine::render {

// Names mesh kinds, reads single pixels with bounds checks and writes PNGs. Renderer::SavePng
// fills a buffer through the virtual ReadPixels and hands it to the free SavePng, which checks its
// size before writing.
const char* MeshKindName(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return "Box";
    case MeshKind::Cylinder:
      return "Cylinder";
    case MeshKind::Sphere:
      return "Sphere";
    case MeshKind::Capsule:
      return "Capsule";
    case MeshKind::Plane:
      return "Plane";
    case MeshKind::Quad:
      return "Quad";
  }
  return "Unknown";
}

std::array<std::uint8_t, 4> PixelBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 255};
  // Four bytes per pixel: in a 10-wide image, (3, 2) starts at (2 * 10 + 3) * 4 = 92.
  std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  if (i + 3 >= rgba.size()) return {0, 0, 0, 255};
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool SavePng(const std::string& path, const PixelBuffer& pixels) {
  std::size_t expected = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4;
  // A 0 x 0 buffer expects 0 bytes and would match an empty rgba, hence the separate size tests.
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() != expected) {
    LogError("Screenshot: no pixels to write to " + path);
    return false;
  }
  if (stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) ==
      0) {
    LogError("Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

bool Renderer::SavePng(const std::string& path) {
  PixelBuffer pixels;
  if (!ReadPixels(&pixels)) {
    LogError("Screenshot: nothing to read for " + path);
    return false;
  }
  // Qualified because the one-argument member hides the free function here.
  return render::SavePng(path, pixels);
}

}  // namespace engine::render
