// The scene renderer with the OpenGL renderer in a real window (skipped without a display; the CI
// runs it under xvfb-run): a lit shape in the centre and the minimap in its corner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/fx/minimap.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/scene_renderer.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::fx {
namespace {

using namespace engine::render::testing;
using render::MeshKind;

TEST(GlSceneTest, DrawsTheLitShapeAndTheMinimap) {
  if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
  render::Window window;
  ASSERT_TRUE(window.Open(TestWindowOptions())) << window.Error();
  std::unique_ptr<render::GlRenderer> gl = render::GlRenderer::Create();
  ASSERT_NE(gl, nullptr);
  {
    Engine engine;
    auto& scene_renderer = engine.Module<render::SceneRenderer>();
    scene_renderer.Attach(gl.get());
    Scene& scene = engine.active_scene();

    // Sun from above and behind the camera at 45 degrees: the box's front and top faces both
    // face it at cos 45.
    auto* lighting = scene.CreateRoot("Lighting")->AddComponent<render::SceneLighting>();
    lighting->settings.sunDirection = {0, -1, 1};
    lighting->settings.sunColor = Color::White();
    lighting->settings.ambient = 0.2f;
    lighting->settings.skyColor = {0.2f, 0.4f, 0.8f, 1};
    lighting->SetFog(0, 0);

    const Color box_colour{0.8f, 0.4f, 0.2f, 1};
    auto* box = scene.CreateRoot("Box")->AddComponent<render::Shape>();
    box->color = box_colour;
    box->size = {2, 2, 2};

    SceneObject* eye = scene.CreateRoot("Eye");
    eye->transform.SetLocalPosition({0, 0, -5});  // looking along +z at the box
    eye->AddComponent<render::Camera>();
    auto* minimap_camera = eye->AddComponent<MinimapCamera>();
    minimap_camera->height = 20;
    minimap_camera->orthographicSize = 6;
    auto* display = scene.CreateRoot("Minimap")->AddComponent<MinimapDisplay>();
    display->background = {0.1f, 0.1f, 0.1f, 1};

    scene_renderer.RenderFrame(kWidth, kHeight);
    render::PixelBuffer pixels;
    ASSERT_TRUE(gl->ReadPixels(&pixels));
    window.Swap();

    const float lit = 0.2f + 0.8f * std::sqrt(0.5f);
    const Rgb expected = ToRgb({box_colour.r * lit, box_colour.g * lit, box_colour.b * lit, 1});
    const Rgb centre = RgbAt(pixels, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(centre, expected, 4)) << Describe(centre) << " expected " << Describe(expected);

    const auto rect = display->RectIn(kWidth, kHeight);
    const Rgb sky = ToRgb(lighting->settings.skyColor);
    const Rgb corner = RgbAt(pixels, rect.x + 3, rect.y + 3);
    EXPECT_FALSE(Near(corner, sky, 10)) << Describe(corner);
    EXPECT_TRUE(Near(corner, ToRgb(display->background), 4)) << Describe(corner);
    // The box is 5 m north of the camera's object: above the minimap's centre by 5/6 of half
    // the rectangle, its top face lit like its front.
    const int box_x = rect.x + rect.width / 2;
    const int box_y = rect.y + rect.height / 2 - static_cast<int>(std::lround(rect.height * 0.5 * 5.0 / 6.0));
    const Rgb on_map = RgbAt(pixels, box_x, box_y);
    EXPECT_TRUE(Near(on_map, expected, 4)) << Describe(on_map) << " expected " << Describe(expected);
    // Outside the minimap the sky shows.
    EXPECT_TRUE(Near(RgbAt(pixels, rect.x - 4, rect.y + 3), sky, 3));
    scene_renderer.Attach(nullptr);
  }
  gl.reset();
  window.Close();
}

}  // namespace
}  // namespace engine::fx
