// Frame cost of the OpenGL renderer at 1280x720: a small town of ~300 primitives (ground, houses of
// boxes, trees of cylinders and spheres), the same with a minimap pass, a crowded 2,000-primitive
// frame, and the floor: clearing and presenting an empty frame of the same size.
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"

namespace {

using engine::Color;
using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using engine::render::MeshKind;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr Color kSky{0.55f, 0.75f, 0.95f, 1};

// The world matrix and colour are worked out once, before timing starts, so the timed loops
// measure drawing and not the matrix maths.
struct Item {
  MeshKind kind;
  Mat4 world;
  Color color;
};

// A town on a grid of streets: `houses` houses (body, roof, door, two windows) and `trees` trees
// (trunk, crown) on a 100 m ground plane.
std::vector<Item> BuildTown(int houses, int trees) {
  // The reference stays valid only for the list it came from: items are drawn in this order,
  // ground first, then houses, then trees.
  std::vector<Item> items;
  items.push_back({MeshKind::Plane, Mat4::Scaling({10, 1, 10}), {0.35f, 0.6f, 0.3f, 1}});
  const Color walls[] = {{0.9f, 0.85f, 0.7f, 1}, {0.8f, 0.5f, 0.4f, 1}, {0.7f, 0.75f, 0.8f, 1}};
  for (int i = 0; i < houses; ++i) {
    // Seven houses to a row, 12 m apart, with each new row 12 m further from the camera: house 9
    // is column 2, row 1, so x = -12 and z = -22.
    float x = -36 + 12.0f * static_cast<float>(i % 7);
    float z = -10 - 12.0f * static_cast<float>(i / 7);
    Color wall = walls[i % 3];
    items.push_back({MeshKind::Box, Mat4::TRS({x, 2, z}, {}, {6, 4, 6}), wall});
    // The roof is a square box turned 45 degrees and half sunk into the body, whose top is at y =
    // 4. Its diagonal, 4.3 x 1.414 = 6.08 m, just covers the 6 m wide walls.
    items.push_back({MeshKind::Box,
                     Mat4::TRS({x, 4.2f, z}, Quat::Euler({0, 0, 45}), {4.3f, 4.3f, 6.2f}),
                     {0.6f, 0.2f, 0.15f, 1}});
    items.push_back(
        {MeshKind::Box, Mat4::TRS({x, 1, z + 3.01f}, {}, {1.2f, 2, 0.1f}), {0.4f, 0.25f, 0.1f, 1}});
    // The front wall ends at z + 3, so the panes sit 0.02 m before it; at the same depth the two
    // surfaces would flicker.
    items.push_back(
        {MeshKind::Quad, Mat4::TRS({x - 1.8f, 2.4f, z + 3.02f}, {}, {1, 1, 1}), {0.3f, 0.5f, 0.8f, 1}});
    items.push_back(
        {MeshKind::Quad, Mat4::TRS({x + 1.8f, 2.4f, z + 3.02f}, {}, {1, 1, 1}), {0.3f, 0.5f, 0.8f, 1}});
  }
  for (int i = 0; i < trees; ++i) {
    // Eight columns from -42 to 42 fall midway between the house columns, so trunks stay out of
    // the walls. Odd trees stand 3 m nearer the camera than even ones.
    float x = -42 + 12.0f * static_cast<float>(i % 8);
    float z = -4 - 12.0f * static_cast<float>(i / 8) + (i % 2 ? 1.5f : -1.5f);
    items.push_back({MeshKind::Cylinder, Mat4::TRS({x, 1, z}, {}, {0.4f, 2, 0.4f}), {0.45f, 0.3f, 0.15f, 1}});
    items.push_back(
        {MeshKind::Sphere, Mat4::TRS({x, 3, z}, {}, {2.5f, 2.5f, 2.5f}), {0.2f, 0.55f, 0.25f, 1}});
  }
  return items;
}

struct Scene {
  engine::render::Window* window;
  engine::render::GlRenderer* renderer;
};

// Fog, light and camera are set anew in each frame, which matters because the minimap pass leaves
// its own fog and camera behind.
void DrawTown(engine::render::GlRenderer& r, const std::vector<Item>& town, bool minimap) {
  r.BeginFrame(kWidth, kHeight, kSky);
  r.SetFog(60, 140);
  r.SetLight(Vec3{-0.4f, -1, -0.6f}, Color::White(), 0.35f);
  Vec3 eye{0, 6, 14};
  // The cast comes before the division, giving 1.78; dividing the two ints would give 1.
  r.SetCamera(Mat4::LookAt(eye, {0, 0, -30}, {0, 1, 0}),
              Mat4::Perspective(60 * engine::kDegToRad, static_cast<float>(kWidth) / kHeight, 0.1f, 300),
              eye);
  for (const Item& item : town) r.Draw(item.kind, item.world, item.color);
  if (minimap) {
    // The map starts at x = 1004 and is 256 wide, leaving 20 pixels to the right edge.
    r.SetViewport(kWidth - 276, 20, 256, 256);
    r.ClearViewport({0.1f, 0.1f, 0.1f, 1});
    // From 80 m up, the main view's fog range of 60 to 140 would already reach the ground.
    r.SetFog(0, 0);
    Vec3 above{0, 80, -30};
    // Looking straight down, the usual +Y up vector would be parallel to the view, so -Z serves as
    // up. The 100 m square on a square viewport keeps the scale equal both ways, about 2.6 pixels
    // per metre.
    r.SetCamera(Mat4::LookAt(above, {0, 0, -30}, {0, 0, -1}), Mat4::Orthographic(-50, 50, -50, 50, 1, 200),
                above);
    for (const Item& item : town) r.Draw(item.kind, item.world, item.color);
  }
  r.EndFrame();
}

// Call this after the timed loop, when the iteration count is final; the library divides it by the
// elapsed time to get fps.
void Report(benchmark::State& state, const engine::render::GlRenderer& r) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["primitives"] = r.Stats().primitives;
  state.counters["batches"] = r.Stats().batches;
}

void EmptyFrame(benchmark::State& state, Scene scene) {
  for (auto _ : state) {
    scene.renderer->BeginFrame(kWidth, kHeight, kSky);
    scene.renderer->EndFrame();
    scene.window->Swap();
  }
  Report(state, *scene.renderer);
}

void TownFrame(benchmark::State& state, Scene scene, int houses, int trees, bool minimap) {
  const std::vector<Item> town = BuildTown(houses, trees);
  for (auto _ : state) {
    DrawTown(*scene.renderer, town, minimap);
    scene.window->Swap();
  }
  Report(state, *scene.renderer);
}

// The CPU side alone: collecting and uploading the draws, without waiting for the rasteriser.
void TownSubmitOnly(benchmark::State& state, Scene scene, int houses, int trees) {
  const std::vector<Item> town = BuildTown(houses, trees);
  for (auto _ : state) DrawTown(*scene.renderer, town, false);
  // One swap after timing ends presents the last frame, so its cost stays out of the result.
  scene.window->Swap();
  Report(state, *scene.renderer);
}

}  // namespace

int main(int argc, char** argv) {
  engine::render::Window window;
  engine::render::WindowOptions options;
  options.title = "render_frame";
  options.width = kWidth;
  options.height = kHeight;
  options.resizable = false;
  // With vsync on, each swap could wait for the display's refresh and hide the frame's real cost.
  options.vsync = false;
  if (!window.Open(options)) {
    std::fprintf(stderr, "render_frame: %s; run it under xvfb-run -a -s \"-screen 0 1280x720x24\"\n",
                 window.Error().c_str());
    return 1;
  }
  std::unique_ptr<engine::render::GlRenderer> renderer = engine::render::GlRenderer::Create();
  if (!renderer) return 1;
  // The benchmarks copy these borrowed pointers, so window and renderer must outlive the run
  // below.
  Scene scene{&window, renderer.get()};

  // 40 houses x 5 + 49 trees x 2 + ground = 299 primitives.
  benchmark::RegisterBenchmark("EmptyFrame_1280x720", EmptyFrame, scene)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TownFrame_300", TownFrame, scene, 40, 49, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TownFrame_300_Minimap", TownFrame, scene, 40, 49, true)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // 350 houses x 5 + 125 trees x 2 + ground = 2,001 primitives.
  benchmark::RegisterBenchmark("CrowdedFrame_2000", TownFrame, scene, 350, 125, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SubmitOnly_2000", TownSubmitOnly, scene, 350, 125)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The renderer goes while the window, and with it the GL context, still exists.
  renderer.reset();
  return 0;
}
