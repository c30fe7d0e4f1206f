// Helpers for the scene-renderer and effect tests: a renderer that records every call, and a
// fixture with an engine, its scene renderer and a few builders.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/shape.h"

namespace engine::render::testing {

// Keeps what a frame asked for: passes (the main one and one per SetViewport), draws and outlines
// with the pass they fell in, and the light, fog and sky.
class RecordingRenderer final : public Renderer {
 public:
  struct Pass {
    int x = 0, y = 0, width = 0, height = 0;
    Mat4 view, projection;
    Vec3 eye;
    bool cleared = false;
    Color clear_color;
    float fog_start = 0, fog_end = 0;
  };
  struct Call {
    MeshKind kind;
    Mat4 world;
    Color color;
    int pass;
    bool outline;
    float width;
    unsigned lights = 0xFFu;  // the light mask it was drawn with
  };

  void BeginFrame(int width, int height, Color sky) override {
    passes.assign(1, Pass{});
    passes[0].width = width;
    passes[0].height = height;
    calls.clear();
    this->sky = sky;
    ++frames;
  }
  void SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) override {
    passes.back().view = view;
    passes.back().projection = projection;
    passes.back().eye = eye;
  }
  void SetLight(Vec3 direction, Color color, float ambient) override {
    light_direction = direction;
    light_color = color;
    light_ambient = ambient;
  }
  void SetFog(float start, float end) override {
    passes.back().fog_start = start;
    passes.back().fog_end = end;
  }
  void Draw(MeshKind kind, const Mat4& world, Color color) override {
    calls.push_back({kind, world, color, static_cast<int>(passes.size()) - 1, false, 0, light_mask});
  }
  void SetLights(const FrameLight* lights, int count) override {
    frame_lights.assign(lights, lights + (lights ? std::max(count, 0) : 0));
  }
  void SetLightMask(unsigned mask) override { light_mask = mask; }
  void DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) override {
    calls.push_back({kind, world, color, static_cast<int>(passes.size()) - 1, true, width});
  }
  void SetViewport(int x, int y, int width, int height) override {
    Pass p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    passes.push_back(p);
  }
  void ClearViewport(Color color) override {
    passes.back().cleared = true;
    passes.back().clear_color = color;
  }
  void EndFrame() override {}
  bool ReadPixels(PixelBuffer* out) override {
    if (out) *out = PixelBuffer{};
    return false;
  }
  RenderStats Stats() const override {
    RenderStats s;
    s.passes = static_cast<int>(passes.size());
    for (const Call& c : calls) {
      if (c.outline) {
        ++s.outlines;
      } else {
        ++s.primitives;
        ++s.by_kind[static_cast<int>(c.kind)];
      }
    }
    return s;
  }

  // Draws (not outlines) in pass `pass`.
  int DrawsIn(int pass) const {
    int n = 0;
    for (const Call& c : calls) n += (!c.outline && c.pass == pass) ? 1 : 0;
    return n;
  }

  std::vector<Pass> passes;
  std::vector<Call> calls;
  std::vector<FrameLight> frame_lights;  // the last SetLights
  unsigned light_mask = 0xFFu;
  Color sky;
  Vec3 light_direction;
  Color light_color;
  float light_ambient = 0;
  int frames = 0;
};

// Determinant of the upper-left 3 x 3 (its sign says whether a matrix mirrors).
inline float Det3(const Mat4& a) {
  const float* m = a.m;
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
         m[8] * (m[1] * m[6] - m[5] * m[2]);
}

inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// An engine with its scene renderer drawing into a RecordingRenderer.
class SceneFixture : public ::testing::Test {
 public:  // table-driven cases build through the fixture
  static constexpr int kFrameWidth = 400;
  static constexpr int kFrameHeight = 300;

  SceneFixture() : scene_renderer_(engine_.Module<SceneRenderer>()) { scene_renderer_.Attach(&recorder_); }

  Scene& scene() { return engine_.active_scene(); }

  SceneObject* Object(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
    SceneObject* o = parent ? parent->CreateChild(name) : scene().CreateRoot(name);
    o->transform.SetLocalPosition(position);
    return o;
  }
  Shape* AddShape(SceneObject* o, MeshKind kind = MeshKind::Box, Color color = {0.5f, 0.5f, 0.5f, 1}) {
    auto* s = o->AddComponent<Shape>();
    s->kind = kind;
    s->color = color;
    return s;
  }
  // A camera at `position` turned by Euler degrees `euler`.
  Camera* AddCamera(const std::string& name, Vec3 position = {0, 1, -10}, Vec3 euler = {}, float depth = 0) {
    SceneObject* o = Object(name, position);
    o->transform.SetLocalRotation(Quat::Euler(euler));
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  void Frame() { scene_renderer_.RenderFrame(kFrameWidth, kFrameHeight); }
  // One engine step (lifecycles, deferred destruction, module hooks), then a frame.
  void StepAndFrame(float dt = 1.0f / 60) {
    engine_.Step(dt);
    Frame();
  }

  Engine engine_;
  SceneRenderer& scene_renderer_;
  RecordingRenderer recorder_;
};

}  // namespace engine::render::testing
