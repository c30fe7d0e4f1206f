// Scene lighting: which settings a frame uses.
#include <gtest/gtest.h>

#include "component_test_support.h"

namespace engine::render {
namespace {

using testing::SceneFixture;

// Checks which lighting a rendered frame uses: the first live SceneLighting in the scene, or the
// LightingSettings defaults when none is live. Each test prepares the scene, calls Frame(), then
// reads what recorder_ kept of that frame. SetUp adds a camera because the fog values are read
// from passes[0].
class SceneLightingTest : public SceneFixture {
 protected:
  void SetUp() override { AddCamera("Camera"); }
  SceneLighting* AddLighting(const char* name, Color sky, float ambient) {
    auto* l = Object(name)->AddComponent<SceneLighting>();
    l->settings.skyColor = sky;
    l->settings.ambient = ambient;
    l->settings.fogStart = 5;
    l->settings.fogEnd = 50;
    return l;
  }
};

TEST_F(SceneLightingTest, WithoutOneTheDefaultsApply) {
  Frame();
  const LightingSettings defaults;
  EXPECT_EQ(recorder_.sky, defaults.skyColor);
  EXPECT_EQ(recorder_.light_color, defaults.sunColor);
  EXPECT_FLOAT_EQ(recorder_.light_ambient, defaults.ambient);
  EXPECT_FLOAT_EQ(recorder_.passes[0].fog_end, defaults.fogEnd);
  // Daylight: the sun comes from above and the sky is a light blue.
  EXPECT_LT(defaults.sunDirection.y, 0);
  EXPECT_GT(defaults.skyColor.b, defaults.skyColor.r);
}

TEST_F(SceneLightingTest, TheFirstLiveOneIsUsed) {
  SceneLighting* first = AddLighting("First", {1, 0, 0, 1}, 0.1f);
  SceneLighting* second = AddLighting("Second", {0, 1, 0, 1}, 0.2f);
  Frame();
  EXPECT_EQ(recorder_.sky, first->settings.skyColor);
  EXPECT_FLOAT_EQ(recorder_.light_ambient, 0.1f);
  EXPECT_FLOAT_EQ(recorder_.passes[0].fog_start, 5);

  // Either switch takes a component out of the choice: here its object goes inactive, below the
  // component itself is disabled.
  first->scene_object()->SetActive(false);
  Frame();
  EXPECT_EQ(recorder_.sky, second->settings.skyColor);

  second->SetEnabled(false);
  Frame();
  EXPECT_EQ(recorder_.sky, LightingSettings{}.skyColor);

  // second is still disabled, so this shows that first comes back, not which would win with both
  // live.
  first->scene_object()->SetActive(true);
  Frame();
  EXPECT_EQ(recorder_.sky, first->settings.skyColor);
}

// An ambient of 3 in the settings reaches the renderer as 1.
TEST_F(SceneLightingTest, AmbientIsClampedForTheRenderer) {
  AddLighting("L", {0, 0, 0, 1}, 3);
  Frame();
  EXPECT_FLOAT_EQ(recorder_.light_ambient, 1);
}

}  // namespace
}  // namespace engine::render
