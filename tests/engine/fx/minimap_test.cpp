// The minimap: its overlay pass, the top-down camera, markers, and the route over the road graph.
#include "engine/fx/minimap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/fx/fx_types.h"
#include "engine/render/null_renderer.h"
#include "engine/scene_file/loader.h"
#include "tests/engine/render/component_test_support.h"

namespace engine::fx {
namespace {

using render::MeshKind;
using render::testing::Distance;
using render::testing::RecordingRenderer;
using render::testing::SceneFixture;

// The pixel (in the whole frame) a world point lands on in a recorded pass.
Vec2 PixelIn(const RecordingRenderer::Pass& pass, Vec3 world) {
  // The view is applied first, then the projection. The matrix is stored by columns, so the
  // element for a row and column is m[column * 4 + row].
  const Mat4 m = pass.projection * pass.view;
  float clip[4];
  for (int row = 0; row < 4; ++row)
    clip[row] = m.m[row] * world.x + m.m[4 + row] * world.y + m.m[8 + row] * world.z + m.m[12 + row];
  // After the divide by w, -1..1 is mapped onto the pass rectangle. Y is flipped because pixel
  // rows grow downwards: clip (0, 0) with w 1 in an 88 pixel pass at (304, 6) gives (348, 50).
  return {pass.x + (clip[0] / clip[3] * 0.5f + 0.5f) * pass.width,
          pass.y + (0.5f - clip[1] / clip[3] * 0.5f) * pass.height};
}

// Sets up a main camera and a player that carries the minimap camera, shown by one display.
// Frame() then records the main view as pass 0 and the map as pass 1, and the tests compare the
// draw calls and pixel positions of the two.
class MinimapTest : public SceneFixture {
 public:
  void SetUp() override {
    AddCamera("Camera");
    player_ = Object("Player", {5, 0, 5});
    AddShape(player_, MeshKind::Capsule);
    minimap_camera_ = player_->AddComponent<MinimapCamera>();
    minimap_camera_->height = 30;
    // This is half the visible height in metres: 40 m over 88 pixels makes 2.2 pixels per metre,
    // the scale behind the pixel distances expected below.
    minimap_camera_->orthographicSize = 20;
    display_ = Object("Minimap")->AddComponent<MinimapDisplay>();
    display_->SetCamera(minimap_camera_);
  }
  // at() throws when the second pass is absent, so a missing minimap fails the test instead of
  // reading past the end.
  const RecordingRenderer::Pass& MinimapPass() const { return recorder_.passes.at(1); }
  Vec2 MinimapCentre() const {
    const auto& p = MinimapPass();
    return {p.x + p.width * 0.5f, p.y + p.height * 0.5f};
  }

  SceneObject* player_ = nullptr;
  MinimapCamera* minimap_camera_ = nullptr;
  MinimapDisplay* display_ = nullptr;
};

TEST_F(MinimapTest, AddsOneClearedPassInTheTopRightCorner) {
  Frame();
  ASSERT_EQ(recorder_.passes.size(), 2u);
  const auto& pass = MinimapPass();
  EXPECT_EQ(pass.x, 304);  // 0.76 * 400
  EXPECT_EQ(pass.y, 6);    // 0.02 * 300
  // The width is 0.22 * 400. The height repeats it, although 0.22 * 300 would be 66, because the
  // rectangle is square by default.
  EXPECT_EQ(pass.width, 88);
  EXPECT_EQ(pass.height, 88);
  EXPECT_TRUE(pass.cleared);
  EXPECT_EQ(pass.clear_color, display_->background);
  EXPECT_GE(pass.fog_end, pass.fog_start);  // no fog on the map
  EXPECT_EQ(pass.fog_end, 0);
  // The scene is drawn again in it (the player's capsule), plus the arrow.
  EXPECT_GE(recorder_.DrawsIn(1), 3);
}

TEST_F(MinimapTest, PassCountWithTheNullRenderer) {
  render::NullRenderer null;
  scene_renderer_.Attach(&null);
  Frame();
  EXPECT_EQ(null.Stats().passes, 2);
  display_->SetEnabled(false);
  Frame();
  EXPECT_EQ(null.Stats().passes, 1);
  display_->SetEnabled(true);
  player_->SetActive(false);  // its camera is still the one shown
  Frame();
  EXPECT_EQ(null.Stats().passes, 2);
  Destroy(player_);
  // The step between destroying the player and drawing lets the display's camera reference lapse
  // first.
  engine_.Step(1.0f / 60);
  Frame();
  EXPECT_EQ(null.Stats().passes, 1);  // no minimap camera left at all
}

TEST_F(MinimapTest, LooksDownAtItsObjectNorthUp) {
  // The turn must leave the map unchanged, since rotateWithTarget is off by default; north stays
  // up whichever way the player faces.
  player_->transform.SetLocalRotation(Quat::Euler({0, 90, 0}));  // facing east (+x)
  Frame();
  const Vec2 centre = MinimapCentre();
  const Vec2 at_player = PixelIn(MinimapPass(), player_->transform.position());
  EXPECT_NEAR(at_player.x, centre.x, 0.01f);
  EXPECT_NEAR(at_player.y, centre.y, 0.01f);
  const Vec2 north = PixelIn(MinimapPass(), player_->transform.position() + Vec3{0, 0, 10});
  const Vec2 east = PixelIn(MinimapPass(), player_->transform.position() + Vec3{10, 0, 0});
  EXPECT_NEAR(north.x, centre.x, 0.01f);
  EXPECT_NEAR(north.y, centre.y - 22, 0.01f);  // 10 m of a 20 m half height, 44 px
  EXPECT_NEAR(east.x, centre.x + 22, 0.01f);
  EXPECT_NEAR(recorder_.passes[1].eye.y, 30, 1e-4f);
}

TEST_F(MinimapTest, TurnsWithItsObjectWhenAsked) {
  minimap_camera_->rotateWithTarget = true;
  player_->transform.SetLocalRotation(Quat::Euler({0, 90, 0}));
  Frame();
  const Vec2 centre = MinimapCentre();
  // Forward is now +x, so this point lies east of the player, yet on a turning map it has to
  // appear straight above the centre.
  const Vec2 ahead =
      PixelIn(MinimapPass(), player_->transform.position() + player_->transform.forward() * 10);
  const Vec2 right = PixelIn(MinimapPass(), player_->transform.position() + player_->transform.right() * 10);
  EXPECT_NEAR(ahead.x, centre.x, 0.01f);
  // Ten metres are 22 pixels at this scale; the limit of 20 leaves some slack.
  EXPECT_LT(ahead.y, centre.y - 20);
  EXPECT_GT(right.x, centre.x + 20);
  EXPECT_NEAR(right.y, centre.y, 0.01f);
}

TEST_F(MinimapTest, MarkersShowOnTheMinimapOnly) {
  SceneObject* target = Object("Target", {15, 0, 5});
  auto* marker = target->AddComponent<MinimapMarker>();
  // A colour used nowhere else in the scene identifies the marker's draw call among all recorded
  // calls.
  marker->color = {1, 0, 1, 1};
  SceneObject* off = Object("Off", {0, 0, 0});
  off->AddComponent<MinimapMarker>();
  // Its position is well inside the visible area, so only being inactive keeps it off the map. It
  // has the default colour, so the draw count at the end of the test, not the loop, would reveal
  // it.
  off->SetActive(false);
  Frame();
  int in_main = 0;
  int in_minimap = 0;
  for (const auto& call : recorder_.calls) {
    if (call.color != marker->color) continue;
    (call.pass == 0 ? in_main : in_minimap) += 1;
    // Positions are compared as map pixels because the view is straight down: the height at which
    // the marker is drawn then makes no difference.
    const Vec2 at = PixelIn(MinimapPass(), call.world.TransformPoint({}));
    const Vec2 want = PixelIn(MinimapPass(), target->transform.position());
    EXPECT_NEAR(at.x, want.x, 0.01f);
    EXPECT_NEAR(at.y, want.y, 0.01f);
  }
  EXPECT_EQ(in_main, 0);
  EXPECT_EQ(in_minimap, 1);
  EXPECT_EQ(recorder_.DrawsIn(1), recorder_.DrawsIn(0) + 1 + 2);  // the scene, the marker, the arrow
}

TEST_F(MinimapTest, CullingMaskLeavesLayersOut) {
  SceneObject* roof = Object("Roof", {5, 8, 5});
  roof->SetLayer(3);
  AddShape(roof, MeshKind::Box, {0.3f, 0.1f, 0.1f, 1});
  // Clears bit 3 and leaves the other layers visible. The roof at 8 m is below the camera at 30 m,
  // so its height is not what hides it.
  minimap_camera_->cullingMask = ~(1 << 3);
  Frame();
  for (const auto& call : recorder_.calls) {
    if (call.color == Color{0.3f, 0.1f, 0.1f, 1}) {
      EXPECT_EQ(call.pass, 0);
    }
  }
  // The map draws what the main pass does, less the roof, plus the two draws of the arrow.
  EXPECT_EQ(recorder_.DrawsIn(1), recorder_.DrawsIn(0) - 1 + 2);
}

TEST_F(MinimapTest, FallsBackToTheFirstLiveCameraAndFindsOneInAnObject) {
  MinimapDisplay* other = Object("Other")->AddComponent<MinimapDisplay>();
  // This display was never given a camera, so it reports the first live one in the scene.
  EXPECT_EQ(other->camera(), minimap_camera_);
  SceneObject* car = Object("Car", {40, 0, 0});
  SceneObject* seat = Object("Seat", {}, car);
  auto* car_camera = seat->AddComponent<MinimapCamera>();
  // The search through the car's children must also find a camera whose object is inactive, as the
  // player's stays in use when hidden.
  car->SetActive(false);
  display_->ShowCameraOf(car);
  EXPECT_EQ(display_->camera(), car_camera);
  // Null drops the explicit choice. The fallback then takes the player's camera and passes over
  // the one in the inactive car.
  display_->ShowCameraOf(nullptr);
  EXPECT_EQ(display_->camera(), minimap_camera_);
  other->SetEnabled(false);
}

TEST_F(MinimapTest, DrawsTheRouteAsFlatBoxesAboveItsPoints) {
  // Straight north of the player by 20 m, and the route has no waypoints, so one segment with its
  // middle at (5, y, 15) is expected.
  SceneObject* goal = Object("Goal", {5, 0, 25});
  auto* route = Object("Route")->AddComponent<MinimapRoute>();
  route->SetStart(player_);
  route->SetDestination(goal);
  route->color = {0, 0.5f, 1, 1};
  display_->SetRoute(route);
  Frame();
  int boxes = 0;
  for (const auto& call : recorder_.calls) {
    if (call.color != route->color) continue;
    EXPECT_EQ(call.pass, 1);
    EXPECT_EQ(call.kind, MeshKind::Box);
    const Vec3 centre = call.world.TransformPoint({});
    // Passing the centre's own y cancels the height, so this compares the horizontal position
    // only; the next two checks bound the height.
    EXPECT_LT(Distance(centre, {5, centre.y, 15}), 1e-3f);
    EXPECT_GT(centre.y, 0);
    EXPECT_LT(centre.y, 0.5f);
    // 20 m long along z, flat.
    EXPECT_NEAR(Distance(call.world.TransformPoint({0, 0, 0.5f}), call.world.TransformPoint({0, 0, -0.5f})),
                20, 1e-3f);
    EXPECT_LT(Distance(call.world.TransformPoint({0, 0.5f, 0}), call.world.TransformPoint({0, -0.5f, 0})),
              0.2f);
    ++boxes;
  }
  EXPECT_EQ(boxes, 1);
  // The display still refers to the route, but a disabled route must not be drawn.
  route->SetEnabled(false);
  Frame();
  for (const auto& call : recorder_.calls) EXPECT_NE(call.color, route->color);
}

// ---- the route's path over the road graph

struct RouteCase {
  const char* name;
  std::vector<Vec3> waypoints;
  // Pairs of waypoint indices that can be travelled both ways: AlongAChain lists {2, 1} and
  // expects to go from 1 to 2.
  std::vector<std::array<int, 2>> links;
  Vec3 start;
  Vec3 destination;
  std::vector<int> expected;  // waypoint indices between start and destination
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// Expected orders follow from path lengths. In ShorterWayFoundLater, waypoint 3 is first reached
// through 1 at 1 + 11.66 = 12.66 m and then through 2 at 5 + 7.07 = 12.07 m, so the earlier result
// must be replaced. In ShortRoadBeatsTheDetour, 20 m wins over about 90 m. In
// DestinationNearerThanAnyRoad, the goal is 2 m away and the nearest waypoint over 130 m, so no
// road is used.
const RouteCase kRouteCases[] = {
    {"NoWaypointsGoesStraight", {}, {}, {0, 0, 0}, {10, 0, 0}, {}},
    {"AlongAChain", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {{0, 1}, {2, 1}}, {-1, 0, 0}, {21, 0, 1}, {0, 1, 2}},
    {"ShortRoadBeatsTheDetour",
     {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {50, 0, 5}},
     {{0, 3}, {3, 2}, {0, 1}, {1, 2}},
     {0, 0, -2},
     {12, 0, 12},
     {0, 1, 2}},
    {"MoreTurnsWhenThatIsShorter",
     {{0, 0, 0}, {3, 0, 1}, {10, 0, 0}, {5, 0, 30}, {7, 0, 1}},
     {{0, 3}, {3, 2}, {0, 1}, {1, 4}, {4, 2}},
     {-2, 0, 0},
     {12, 0, 0},
     {0, 1, 4, 2}},
    {"ShorterWayFoundLater",  // reached first from the side road, then more cheaply ahead
     {{0, 0, 0}, {0, 0, -1}, {5, 0, 0}, {10, 0, 5}},
     {{0, 1}, {1, 3}, {0, 2}, {2, 3}},
     {-0.5f, 0, 0.3f},
     {11, 0, 5},
     {0, 2, 3}},
    {"OneWaypointBetween", {{0, 0, 1}}, {}, {-3, 0, 0}, {3, 0, 0}, {0}},
    {"DestinationNearerThanAnyRoad", {{0, 0, 0}, {10, 0, 0}}, {{0, 1}}, {100, 0, 100}, {102, 0, 100}, {}},
    {"DisconnectedRoadsGoStraight", {{0, 0, 0}, {10, 0, 0}}, {}, {-1, 0, 0}, {11, 0, 0}, {}},
    {"StartOnAWaypoint", {{0, 0, 0}, {10, 0, 0}}, {{0, 1}}, {0, 0, 0}, {10, 0, 3}, {0, 1}},
    {"BadLinksAreIgnored",
     {{0, 0, 0}, {10, 0, 0}},
     {{0, 7}, {-1, 0}, {0, 1}},
     {-1, 0, 0},
     {11, 0, 0},
     {0, 1}},
};

class RouteTest : public SceneFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, FollowsTheShortestWayOverTheGraph) {
  const RouteCase& c = GetParam();
  auto* route = Object("Route")->AddComponent<MinimapRoute>();
  for (size_t i = 0; i < c.waypoints.size(); ++i)
    route->waypoints.emplace_back(Object("W" + std::to_string(i), c.waypoints[i]));
  route->links = c.links;
  route->SetStart(Object("Start", c.start));
  route->SetDestination(Object("Destination", c.destination));

  std::vector<Vec3> expected{c.start};
  // A waypoint lying on the previous point adds no point of its own. StartOnAWaypoint therefore
  // expects three points, not four.
  for (int i : c.expected)
    if (Distance(c.waypoints[i], expected.back()) > 1e-4f) expected.push_back(c.waypoints[i]);
  expected.push_back(c.destination);

  LogCapture log;
  for (int round = 0; round < 2; ++round) {  // the same again: the buffers are reused
    const std::vector<Vec3>& path = route->Path();
    // Stops here on a wrong length, because the loop indexes both vectors.
    ASSERT_EQ(path.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < path.size(); ++i)
      EXPECT_LT(Distance(path[i], expected[i]), 1e-4f) << "point " << i;
  }
  // Two rounds over a graph with two bad links may log at most one such message; graphs with sound
  // links log none.
  EXPECT_LE(log.Count("does not exist"), 1);
}

INSTANTIATE_TEST_SUITE_P(Graphs, RouteTest, ::testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RouteEdgeTest : public SceneFixture {};

TEST_F(RouteEdgeTest, WithoutEndsItIsEmptyAndDestroyedWaypointsDropOut) {
  auto* route = Object("Route")->AddComponent<MinimapRoute>();
  SceneObject* a = Object("A", {0, 0, 0});
  SceneObject* b = Object("B", {10, 0, 0});
  SceneObject* c = Object("C", {20, 0, 0});
  route->waypoints = {a, b, c};
  // From A to C the direct link and the way through B are both 20 m long, so this also fixes the
  // tie: the direct link is expected.
  route->links = {{0, 1}, {1, 2}, {0, 2}};
  // Both ends are required; having only a start, as two lines below, still gives an empty path.
  EXPECT_TRUE(route->Path().empty());
  route->SetStart(Object("S", {-1, 0, 0}));
  EXPECT_TRUE(route->Path().empty());
  route->SetDestination(Object("D", {21, 0, 0}));
  EXPECT_EQ(route->Path().size(), 4u);  // S, A, C, D: the direct link 0-2
  Destroy(a);
  // Only link 1-2 still joins two living waypoints after this step. The indices in links keep
  // their meaning although waypoint 0 is gone.
  engine_.Step(1.0f / 60);
  // The start's nearest road is now B.
  const std::vector<Vec3>& path = route->Path();
  ASSERT_EQ(path.size(), 4u);
  // The length is four both before and after, so the position of the second point is what shows
  // that A was replaced by B.
  EXPECT_LT(Distance(path[1], {10, 0, 0}), 1e-4f);
  EXPECT_EQ(route->start()->name, "S");
  EXPECT_EQ(route->destination()->name, "D");
}

TEST(MinimapFileTest, ReadsTheRouteGraphAndTheDisplaysReferences) {
  Engine engine;
  // Has to come before BuildScene, which looks up the component types named in the text.
  RegisterFxTypes();
  const std::string text = R"({"objects": [
    {"name": "W0", "transform": {"position": [0, 0, 0]}},
    {"name": "W1", "transform": {"position": [10, 0, 0]}},
    {"name": "W2", "transform": {"position": [10, 0, 10]}},
    {"name": "Home", "transform": {"position": [11, 0, 11]}},
    {"name": "Player", "transform": {"position": [-1, 0, 0]},
     "components": [{"type": "MinimapCamera", "height": 25, "rotateWithTarget": true}]},
    {"name": "Map", "components": [
      {"type": "MinimapRoute", "startPoint": "/Player", "destinationPoint": "/Home",
       "waypoints": ["/W0", "/W1", "/W2"], "links": [[0, 1], [1, 2]], "width": 3},
      {"type": "MinimapDisplay", "camera": "/Player", "route": "/Map", "rectPosition": [0.6, 0.02],
       "rectSize": [0.3, 0.3]}]}]})";
  std::string error;
  ASSERT_TRUE(scene_file::BuildScene(text, "map.json", engine.active_scene(), &error)) << error;
  SceneObject* map = engine.active_scene().Find("/Map");
  ASSERT_NE(map, nullptr);
  auto* route = map->GetComponent<MinimapRoute>();
  auto* display = map->GetComponent<MinimapDisplay>();
  ASSERT_NE(route, nullptr);
  ASSERT_NE(display, nullptr);
  // Player, W0, W1, W2 and Home: the start and destination paths were resolved along with the
  // waypoints and links.
  EXPECT_EQ(route->Path().size(), 5u);
  EXPECT_EQ(display->route(), route);
  ASSERT_NE(display->camera(), nullptr);
  EXPECT_FLOAT_EQ(display->camera()->height, 25);
  // 0.3 * 1000; the height is also 300 rather than 150 because the file leaves the square default
  // in place.
  EXPECT_EQ(display->RectIn(1000, 500).width, 300);
  EXPECT_EQ(display->RectIn(1000, 500).height, 300);

  // Calls the method by its type and name as text, with the target passed as a Ref, and must reach
  // the same component that was loaded.
  EXPECT_TRUE(CallOperation(*map, "MinimapRoute.SetDestination",
                            Ref<SceneObject>(engine.active_scene().Find("/W1"))));
  EXPECT_EQ(route->destination()->name, "W1");
}

TEST(MinimapFileTest, AMalformedLinkIsAnError) {
  Engine engine;
  RegisterFxTypes();
  std::string error;
  EXPECT_FALSE(scene_file::BuildScene(
      R"({"objects": [{"name": "Map", "components": [{"type": "MinimapRoute", "links": [[0, 1, 2]]}]}]})",
      "map.json", engine.active_scene(), &error));
  // The message has to name the field, so that whoever edits the file can find the entry.
  EXPECT_NE(error.find("links"), std::string::npos) << error;
}

struct RectCase {
  const char* name;
  // Fractions of the screen, measured from its top left corner.
  Vec2 position, size;
  bool square;
  int width, height;  // the screen
  MinimapDisplay::PixelRect expected;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

// In DefaultWide, 0.76 * 1280 = 972.8 rounds to 973 and 0.22 * 1280 = 281.6 to 282, and the square
// takes its height from the width. In SquareClippedStaysSquare, a 40 pixel square at row 90 has 10
// rows left, so its width shrinks to 10 as well.
const RectCase kRectCases[] = {
    {"DefaultWide", {0.76f, 0.02f}, {0.22f, 0.22f}, true, 1280, 720, {973, 14, 282, 282}},
    {"Free", {0, 0.5f}, {0.5f, 0.25f}, false, 800, 600, {0, 300, 400, 150}},
    {"ClippedAtTheEdge", {0.9f, 0.9f}, {0.5f, 0.5f}, false, 100, 100, {90, 90, 10, 10}},
    {"SquareClippedStaysSquare", {0.5f, 0.9f}, {0.4f, 0.4f}, true, 100, 100, {50, 90, 10, 10}},
};

class MinimapRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(MinimapRectTest, PlacesTheRectangle) {
  const RectCase& c = GetParam();
  // No scene or object is needed: the rectangle depends on these fields and the screen size passed
  // in.
  MinimapDisplay d;
  d.rectPosition = c.position;
  d.rectSize = c.size;
  d.square = c.square;
  auto r = d.RectIn(c.width, c.height);
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.width, c.expected.width);
  EXPECT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinimapRectTest, ::testing::ValuesIn(kRectCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::fx
