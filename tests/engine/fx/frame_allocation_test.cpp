// A steady frame of the scene renderer, with outlines, a minimap, a route over a road graph and
// markers, allocates no memory. Counts allocations by replacing the global operator new in this
// test program.
#include <gtest/gtest.h>

#include "engine/fx/highlight_outline.h"
#include "engine/fx/minimap.h"
#include "engine/render/null_renderer.h"
#include "tests/engine/render/component_test_support.h"
#include "tests/support/allocation_counter.h"

namespace engine::fx {
namespace {

using render::MeshKind;
using render::testing::SceneFixture;

class FrameAllocationTest : public SceneFixture {};

TEST_F(FrameAllocationTest, SteadyFramesAllocateNothing) {
  render::NullRenderer null;
  scene_renderer_.Attach(&null);
  AddCamera("Camera");
  for (int i = 0; i < 300; ++i)
    AddShape(Object("Block", {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)}));
  SceneObject* item = Object("Item");
  AddShape(Object("Part", {}, item));
  item->AddComponent<HighlightOutline>();
  SceneObject* player = Object("Player", {1, 0, 1});
  player->AddComponent<MinimapCamera>();
  auto* route = Object("Route")->AddComponent<MinimapRoute>();
  for (int i = 0; i < 12; ++i) {
    route->waypoints.emplace_back(
        Object("W", {static_cast<float>(i * 5), 0, static_cast<float>((i % 3) * 4)}));
    if (i > 0) route->links.push_back({i - 1, i});
  }
  route->SetStart(player);
  route->SetDestination(Object("Goal", {60, 0, 3}));
  Object("Goal")->AddComponent<MinimapMarker>();
  auto* display = Object("Map")->AddComponent<MinimapDisplay>();
  display->SetRoute(route);

  for (int i = 0; i < 3; ++i) Frame();  // warm-up: buffers reach their size
  const long before = AllocationCount();
  for (int i = 0; i < 10; ++i) {
    // The route changes as the player moves.
    player->transform.SetLocalPosition(player->transform.local_position + Vec3{0.5f, 0, 0});
    Frame();
  }
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(null.Stats().passes, 2);
  EXPECT_EQ(null.Stats().outlines, 1);
  EXPECT_GT(null.Stats().primitives, 300);  // the main pass, and the minimap its part of them
}

}  // namespace
}  // namespace engine::fx
