// The flashlight as a player sees it, drawn by the OpenGL renderer in a real window (skipped
// without a display; the suite runs under xvfb-run): at night in the blue house's bedroom with its
// lamp switched off, the spot it throws on the wall ahead sits on the crosshair, near and far, and
// a wall a step away is lit without burning out; with the lamp on, it still does not burn white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/fx/minimap.h"
#include "engine/physics/first_person_controller.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/mission/game_controller.h"
#include "game/mission/night/light_switch.h"
#include "game/mission/night/night_look.h"
#include "game/state/game_manager_utility.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using namespace engine::render::testing;

class Flashlight : public GameFixture {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY (the suite runs this under xvfb-run)";
    KeepVideoOpenUntilExit();
    ASSERT_TRUE(window.Open(TestWindowOptions())) << window.Error();
    gl = engine::render::GlRenderer::Create();
    ASSERT_NE(gl, nullptr);
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Step(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    Obj("/UI/Welcome")->SetActive(false);
    // Night, as on a mission.
    GameManager_Utility::Instance().GameState = GamePhase::OnMission;
    Obj("/World/Lighting")->GetComponent<NightLook>()->Snap();
    engine.Module<engine::render::SceneRenderer>().Attach(gl.get());
  }
  void TearDown() override {
    engine.Module<engine::render::SceneRenderer>().Attach(nullptr);
    gl.reset();
    window.Close();
    engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }

  // Stands the player `metres` from the bedroom's back wall, looking straight at it.
  void FaceBackWall(float metres) {
    // The blue house faces the road (+x is its depth): the bedroom's back wall's inner face is at
    // house depth 9.85, its middle 3.5 to the house's left.
    SceneObject* house = Obj("/World/Houses/House1");
    const Vec3 on_wall = house->transform.TransformPoint({3.5f, 1.77f, 9.85f});
    const Vec3 feet = house->transform.TransformPoint({3.5f, 0.15f, 9.85f - metres});
    auto* walker = Obj("/Player")->GetComponent<engine::physics::FirstPersonController>();
    walker->Teleport(feet, engine::Quat::Euler({0, 90, 0}));
    Step(2);
    walker->LookAt(on_wall);
    Step(2);
  }
  engine::render::PixelBuffer Frame() {
    engine::render::PixelBuffer pixels;
    engine.Module<engine::render::SceneRenderer>().RenderFrame(kWidth, kHeight);
    EXPECT_TRUE(gl->ReadPixels(&pixels));
    window.Swap();
    return pixels;
  }
  // The bedroom's lamp and the front room's.
  void SetLamps(bool on) {
    for (const char* s : {"BackRoomLightSwitch", "RoomLightSwitch"})
      Obj(std::string("/World/Houses/House1/") + s)->GetComponent<LightSwitch>()->SetOn(on);
  }
  void SetFlashlight(bool on) {
    SceneObject* light = gc->FlashLight.get();
    ASSERT_NE(light, nullptr);
    if (light->active_self() != on) gc->OnOffLight();
    Step(1);
  }
  static int Luma(const Rgb& c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; }

  engine::render::Window window;
  std::unique_ptr<engine::render::GlRenderer> gl;
  GameController* gc = nullptr;
};

TEST_F(Flashlight, TheSpotSitsOnTheCrosshairAndANearWallIsLitNotBurnt) {
  if (IsSkipped() || HasFatalFailure()) return;
  const auto minimap = Obj("/Minimap")->GetComponent<engine::fx::MinimapDisplay>()->RectIn(kWidth, kHeight);
  for (float metres : {0.6f, 2.5f}) {
    SCOPED_TRACE(std::to_string(metres) + " m from the wall, the lamps off");
    SetLamps(false);
    FaceBackWall(metres);
    SetFlashlight(false);
    const auto dark = Frame();
    SetFlashlight(true);
    const auto lit = Frame();

    // The spot: where the flashlight adds at least half of the most it adds anywhere.
    int most = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        most = std::max(most, Luma(RgbAt(lit, x, y)) - Luma(RgbAt(dark, x, y)));
    ASSERT_GT(most, 40) << "the flashlight lights the wall";
    double sx = 0, sy = 0;
    int count = 0, burnt = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (x >= minimap.x && x < minimap.x + minimap.width && y >= minimap.y &&
            y < minimap.y + minimap.height)
          continue;
        const Rgb c = RgbAt(lit, x, y);
        if (Luma(c) - Luma(RgbAt(dark, x, y)) < most / 2) continue;
        sx += x;
        sy += y;
        ++count;
        if (std::max({c[0], c[1], c[2]}) >= 250) ++burnt;
      }
    ASSERT_GT(count, 0);
    const double cx = sx / count - kWidth / 2.0, cy = sy / count - kHeight / 2.0;
    EXPECT_LT(std::hypot(cx, cy), 0.04 * kHeight)
        << "the spot's centre is off the crosshair by (" << cx << ", " << cy << ") pixels";
    EXPECT_EQ(burnt, 0) << "of " << count << " pixels in the spot, " << burnt << " burn white";
    const Rgb centre = RgbAt(lit, kWidth / 2, kHeight / 2);
    EXPECT_GT(Luma(centre) - Luma(RgbAt(dark, kWidth / 2, kHeight / 2)), 40) << Describe(centre);
  }
  // The lamps on, a step from the wall: bright, but no pixel is white.
  SetLamps(true);
  FaceBackWall(0.6f);
  SetFlashlight(true);
  const auto lit = Frame();
  int white = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = RgbAt(lit, x, y);
      if (std::min({c[0], c[1], c[2]}) >= 250) ++white;
    }
  EXPECT_EQ(white, 0) << "pixels burnt white with the lamps on";
}

}  // namespace
