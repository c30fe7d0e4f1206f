// The game's own frame at 1280x720 with the whole town in view (the gameplay scene, seen from
// above the hideout down the main road), beside two floors of the renderer in the same run:
// clearing and presenting an empty frame of the same size, and the same geometry (every
// primitive the frame's main pass draws, at the same places, culled and depth-tested alike)
// drawn with a one-line shader and no UI. Goal: the town frame at most 1.5 times the second.
// Run it with LP_NUM_THREADS=2 for the figure of the goal. `--screenshot=FILE` writes the frame.
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"`.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/windowed_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_module.h"
#include "engine/render/camera.h"
#include "engine/render/meshes.h"
#include "engine/render/scene_renderer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Game : bench::WindowedScene {
  bool ok = false;

  Game() {
    if (!Open("Sablewick", kWidth, kHeight)) return;
    // A camera over the hideout looking up the road: every house, tree and lamp in view.
    engine::SceneObject* view = engine->active_scene().CreateRoot("BenchView");
    view->transform.SetLocalPosition({0, 45, -45});
    view->transform.SetLocalRotation(engine::Quat::Euler({22, 0, 0}));
    auto* cam = view->AddComponent<engine::render::Camera>();
    cam->depth = 50;
    cam->farClip = 500;
    engine->Step(1 / 60.0f);  // the controller starts and shows the first-start welcome panel
    // The welcome panel would cover the view; the HUD and minimap stay.
    if (engine::SceneObject* welcome = engine->Find("/UI/Welcome")) welcome->SetActive(false);
    ok = true;
  }
  void Draw(const std::string& screenshot = {}) {
    engine->Module<engine::render::SceneRenderer>().RenderFrame(kWidth, kHeight);
    PaintUi();
    if (!screenshot.empty()) renderer->SavePng(screenshot);
    window.Swap();
  }
};

Game& TheGame() {
  static Game game;
  return game;
}

// Takes down what the main pass of a frame draws: its camera and each primitive's kind and
// world matrix (as the scene renderer hands them over: culled, split and mirrored).
class GeometryTaker final : public engine::render::Renderer {
 public:
  engine::Mat4 view_projection;
  std::array<std::vector<engine::Mat4>, engine::render::kMeshKindCount> worlds;

  void BeginFrame(int, int, engine::Color) override {}
  void SetCamera(const engine::Mat4& view, const engine::Mat4& projection, engine::Vec3) override {
    if (!main_pass_over_) view_projection = projection * view;
  }
  void SetLight(engine::Vec3, engine::Color, float) override {}
  void SetFog(float, float) override {}
  void Draw(engine::render::MeshKind kind, const engine::Mat4& world, engine::Color) override {
    if (!main_pass_over_) worlds[static_cast<int>(kind)].push_back(world);
  }
  void DrawOutline(engine::render::MeshKind, const engine::Mat4&, engine::Color, float) override {}
  void SetViewport(int, int, int, int) override { main_pass_over_ = true; }
  void ClearViewport(engine::Color) override {}
  void EndFrame() override {}
  bool ReadPixels(engine::render::PixelBuffer*) override { return false; }
  engine::render::RenderStats Stats() const override { return {}; }

 private:
  bool main_pass_over_ = false;
};

// The same geometry with a one-line fragment shader: one instanced draw per kind.
struct PlainGeometry {
  GLuint program = 0;
  GLint view_projection = -1;
  struct Kind {
    GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
    GLsizei index_count = 0, count = 0;
    bool two_sided = false;
  };
  std::array<Kind, engine::render::kMeshKindCount> kinds;
  engine::Mat4 vp;
  bool ok = false;

  explicit PlainGeometry(const GeometryTaker& taken) : vp(taken.view_projection) {
    const char* vs =
        "#version 330 core\n"
        "layout(location = 0) in vec3 p; layout(location = 1) in mat4 w; uniform mat4 vp;\n"
        "void main() { gl_Position = vp * w * vec4(p, 1.0); }\n";
    const char* fs = "#version 330 core\nout vec4 c; void main() { c = vec4(0.6, 0.6, 0.6, 1.0); }\n";
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return;
    view_projection = glGetUniformLocation(program, "vp");
    for (int k = 0; k < engine::render::kMeshKindCount; ++k) {
      const auto kind = static_cast<engine::render::MeshKind>(k);
      const engine::render::MeshData mesh = engine::render::BuildMesh(kind);
      Kind& g = kinds[k];
      g.two_sided = kind == engine::render::MeshKind::Plane || kind == engine::render::MeshKind::Quad;
      g.index_count = static_cast<GLsizei>(mesh.indices.size());
      g.count = static_cast<GLsizei>(taken.worlds[k].size());
      glGenVertexArrays(1, &g.vao);
      glBindVertexArray(g.vao);
      glGenBuffers(1, &g.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(engine::Vec3)),
                   mesh.positions.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vec3), nullptr);
      glGenBuffers(1, &g.indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)), mesh.indices.data(),
                   GL_STATIC_DRAW);
      glGenBuffers(1, &g.instances);
      glBindBuffer(GL_ARRAY_BUFFER, g.instances);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(taken.worlds[k].size() * sizeof(engine::Mat4)),
                   taken.worlds[k].data(), GL_STATIC_DRAW);
      for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(1 + c);
        glVertexAttribPointer(1 + c, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Mat4),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c * 16)));
        glVertexAttribDivisor(1 + c, 1);
      }
    }
    glBindVertexArray(0);
    ok = true;
  }
  ~PlainGeometry() {
    for (Kind& g : kinds) {
      glDeleteBuffers(1, &g.vertices);
      glDeleteBuffers(1, &g.indices);
      glDeleteBuffers(1, &g.instances);
      glDeleteVertexArrays(1, &g.vao);
    }
    glDeleteProgram(program);
  }
  void Draw() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.56f, 0.74f, 0.92f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glUseProgram(program);
    glUniformMatrix4fv(view_projection, 1, GL_FALSE, vp.m);
    for (const Kind& g : kinds) {
      if (g.count == 0) continue;
      if (g.two_sided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      glBindVertexArray(g.vao);
      glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_SHORT, nullptr, g.count);
    }
    glBindVertexArray(0);
    glUseProgram(0);
  }
};

void EmptyFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) {
    g.renderer->BeginFrame(kWidth, kHeight, {0.56f, 0.74f, 0.92f, 1});
    g.renderer->EndFrame();
    g.window.Swap();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SameGeometryPlainShader(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  auto& sr = g.engine->Module<engine::render::SceneRenderer>();
  GeometryTaker taker;
  sr.Attach(&taker);
  sr.RenderFrame(kWidth, kHeight);
  sr.Attach(g.renderer.get());
  PlainGeometry plain(taker);
  if (!plain.ok) {
    state.SkipWithError("the one-line shader did not link");
    return;
  }
  int primitives = 0;
  for (const auto& w : taker.worlds) primitives += static_cast<int>(w.size());
  for (auto _ : state) {
    plain.Draw();
    g.window.Swap();
  }
  state.counters["primitives"] = primitives;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void TownFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) {
    g.engine->Step(1 / 60.0f);
    g.Draw();
  }
  const auto& stats = g.engine->Module<engine::render::SceneRenderer>().last_stats();
  state.counters["shapes"] = stats.shapes;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The two halves of TownFrame: the engine's frame without drawing, and the drawing alone.
void TownStepOnly(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) g.engine->Step(1 / 60.0f);
}

void TownDrawOnly(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  for (auto _ : state) g.Draw();
}

// The drawing without the UI over it: the town frame's main pass, the part the one-line shader's
// floor stands for; what it leaves of TownDrawOnly is the UI's.
void TownSceneWithoutUi(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  auto& sr = g.engine->Module<engine::render::SceneRenderer>();
  for (auto _ : state) {
    sr.RenderFrame(kWidth, kHeight);
    g.window.Swap();
  }
}

void PhysicsStepWithAimRay(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ok) {
    state.SkipWithError("no window or the scene did not load");
    return;
  }
  auto& physics = g.engine->Module<engine::physics::PhysicsModule>();
  for (auto _ : state) {
    physics.world().StepFixed();
    benchmark::DoNotOptimize(physics.Raycast({-15, 1.6f, 0}, {1, 0, 0}, 2.5f));
  }
}

BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(SameGeometryPlainShader)->UseRealTime()->MinTime(2);
BENCHMARK(TownFrame)->UseRealTime()->MinTime(2);
BENCHMARK(SameGeometryPlainShader)->UseRealTime()->MinTime(2);
BENCHMARK(EmptyFrame)->UseRealTime()->MinTime(2);
BENCHMARK(TownStepOnly)->MinTime(1);
BENCHMARK(TownDrawOnly)->UseRealTime()->MinTime(2);
BENCHMARK(TownSceneWithoutUi)->UseRealTime()->MinTime(2);
BENCHMARK(PhysicsStepWithAimRay)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  // `--screenshot=FILE` first writes the town frame, its UI included, as a PNG.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
      Game& g = TheGame();
      if (!g.ok) return 1;
      for (int f = 0; f < 3; ++f) {
        g.engine->Step(1 / 60.0f);
        g.Draw();
      }
      g.engine->Step(1 / 60.0f);
      g.Draw(argv[i] + 13);
    } else {
      rest.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(rest.size());
  argv = rest.data();
  return bench::RunWithRatios(argc, argv,
                              {{"TownFrame", "SameGeometryPlainShader", 1.5},
                               {"TownFrame", "EmptyFrame", 0},
                               {"TownSceneWithoutUi", "SameGeometryPlainShader", 0}});
}
