// The windowed benchmarks' common start: a window without vsync, a scene loaded as in
// headless_scene.h, drawn by an OpenGL renderer with a canvas for the UI; and their teardown in
// the order the window needs.
#pragma once

#include <memory>

#include "bench/headless_scene.h"
#include "engine/core/engine.h"
#include "engine/render/canvas2d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace bench {

struct WindowedScene {
  engine::render::Window window;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::render::GlRenderer> renderer;
  std::unique_ptr<engine::render::GlCanvas2D> canvas;

  // False when the window, the scene, the renderer or the canvas cannot be made.
  bool Open(const char* scene, int width, int height) {
    engine::render::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = false;
    if (!window.Open(wo)) return false;
    engine = LoadHeadlessScene(scene);
    if (!engine) return false;
    renderer = engine::render::GlRenderer::Create();
    canvas = engine::render::GlCanvas2D::Create(window, {});
    if (!renderer || !canvas) return false;
    engine->Module<engine::render::SceneRenderer>().Attach(renderer.get());
    return true;
  }
  // The UI over the frame drawn so far.
  void PaintUi() {
    canvas->NewFrame();
    engine::render::PaintUi(*engine::ui::UiSystem::Current(), *canvas, 0);
    canvas->Render();
  }
  ~WindowedScene() {
    if (engine) engine->Module<engine::render::SceneRenderer>().Attach(nullptr);
    canvas.reset();
    renderer.reset();
    engine.reset();
    window.Close();
  }
};

}  // namespace bench
