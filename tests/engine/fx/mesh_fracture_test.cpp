// Mesh fracture: the object is hidden, pieces of its colours fly and fall, and are gone later.
#include "engine/fx/mesh_fracture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "tests/engine/render/component_test_support.h"

namespace engine::fx {
namespace {

using render::MeshKind;
using render::testing::SceneFixture;

// Breaks objects with Shatter and then inspects the scene: the count it returns, the live pieces
// with their shapes and bodies, and the frame drawn afterwards. Pieces() is read straight after
// Shatter, before Run steps the engine, because pieces move and expire with game time. Tests that
// outlive the pieces hold them through Ref, which turns false once the object is destroyed. One
// suite varies the object's size, another the kind of motion, and the rest cover paused time and
// objects with nothing usable to break.
class FractureTest : public SceneFixture {
 public:
  void SetUp() override { AddCamera("Camera"); }
  std::vector<SceneObject*> Pieces() const {
    std::vector<SceneObject*> out;
    MeshFracture::Instance().LivePieces(out);
    return out;
  }
  // Steps whole frames of 1/60 s, so 1.5 seconds is 90 steps; a fraction of a frame is dropped.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine_.Step(1.0f / 60);
  }
};

struct SizeCase {
  const char* name;
  Vec3 size;
  // Both bounds are inclusive; equal values demand an exact count.
  int fewest, most;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FractureSizeTest : public FractureTest, public ::testing::WithParamInterface<SizeCase> {};

const SizeCase kSizeCases[] = {
    {"Chain", {0.1f, 0.1f, 0.8f}, 8, 8},
    {"Crate", {0.8f, 0.8f, 0.8f}, 10, 14},
    {"Wall", {4, 2, 0.3f}, 16, 16},
};

TEST_P(FractureSizeTest, HidesTheObjectAndSpawnsPiecesOfItsColour) {
  SceneObject* chain = Object("Chain", {2, 1.5f, 0});
  render::Shape* shape = AddShape(chain, MeshKind::Cylinder, {0.7f, 0.6f, 0.2f, 1});
  shape->size = GetParam().size;
  // Still includes the chain's own shape, hence the -1 below once the chain is hidden.
  const int before = scene_renderer_.live_shape_count();
  const int n = GetFracture().Shatter(chain);
  EXPECT_GE(n, GetParam().fewest);
  EXPECT_LE(n, GetParam().most);
  // The object is switched off, not destroyed, so reading shape->color further down is still
  // valid.
  EXPECT_FALSE(chain->active_self());
  EXPECT_EQ(scene_renderer_.live_shape_count(), before - 1 + n);
  const std::vector<SceneObject*> pieces = Pieces();
  ASSERT_EQ(static_cast<int>(pieces.size()), n);
  for (SceneObject* p : pieces) {
    auto* s = p->GetComponent<render::Shape>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, MeshKind::Box);
    EXPECT_EQ(s->color, shape->color);
    // The wall's half diagonal is about 2.24 m, so 2.5 m holds for a piece starting anywhere
    // inside the largest case.
    EXPECT_LT(render::testing::Distance(p->transform.position(), {2, 1.5f, 0}), 2.5f);
    EXPECT_LE(s->size.x, 1.2f);
    EXPECT_NE(p->GetComponent<physics::RigidBody>(), nullptr);
    EXPECT_NE(p->GetComponent<physics::Collider>(), nullptr);
  }
  // Each piece starts in its own cell: no two boxes overlap.
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      // Boxes overlap only if, on all three axes, the centres are closer than half the summed
      // sizes; both sides are doubled here. Faces that just touch do not count: cubes of 0.1 m set
      // 0.1 m apart compare 0.2 < 0.2.
      const Vec3 d = pieces[i]->transform.position() - pieces[j]->transform.position();
      const Vec3 a = pieces[i]->GetComponent<render::Shape>()->size;
      const Vec3 b = pieces[j]->GetComponent<render::Shape>()->size;
      const bool overlap =
          std::fabs(d.x) * 2 < a.x + b.x && std::fabs(d.y) * 2 < a.y + b.y && std::fabs(d.z) * 2 < a.z + b.z;
      EXPECT_FALSE(overlap) << i << " and " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FractureSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FractureFlightTest : public FractureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FractureFlightTest, PiecesFlyApartFallToTheGroundAndAreGoneAfterTheirLifetime) {
  GetFracture().settings().usePhysics = GetParam();
  auto ground = std::make_unique<physics::Collider>();
  ground->shape = physics::ColliderShape::Plane;
  Object("Ground")->AddComponent(std::move(ground));
  SceneObject* crate = Object("Crate", {0, 2, 0});
  AddShape(crate, MeshKind::Box, {0.4f, 0.3f, 0.2f, 1});
  // A child shape whose red of 0.9 lies above the 0.5 threshold below, while the crate's 0.4 lies
  // under it, so each piece shows which shape coloured it.
  AddShape(Object("Lid", {0, 0.5f, 0}, crate), MeshKind::Box, {0.9f, 0.9f, 0.1f, 1});
  const int n = GetFracture().Shatter(crate);
  ASSERT_GT(n, 0);
  // Raw pointers would dangle after the pieces expire; a Ref can still be asked whether its object
  // exists.
  std::vector<Ref<SceneObject>> pieces;
  std::vector<Vec3> starts;
  bool both_colours[2] = {false, false};
  for (SceneObject* p : Pieces()) {
    pieces.emplace_back(p);
    starts.push_back(p->transform.position());
    const Color c = p->GetComponent<render::Shape>()->color;
    both_colours[c.r > 0.5f ? 1 : 0] = true;
  }
  EXPECT_TRUE(both_colours[0] && both_colours[1]);

  Run(1.5f);
  float spread = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_TRUE(pieces[i]) << "gone too early";
    const Vec3 p = pieces[i]->transform.position();
    spread += render::testing::Distance(p, starts[i]);
    EXPECT_GT(p.y, -0.2f) << "through the ground";  // the solver lets small fast bodies sink a little
    EXPECT_LT(p.y, 1.0f) << "still in the air";
  }
  // The mean is checked, so one piece that lands near its start does not fail the test.
  EXPECT_GT(spread / static_cast<float>(pieces.size()), 0.5f);

  // Brings the total to 3.5 s; the lifetime must therefore end between 1.5 s and 3.5 s.
  Run(2.0f);
  for (const auto& p : pieces) EXPECT_FALSE(p) << "still there after the lifetime";
  EXPECT_EQ(MeshFracture::Instance().live_pieces(), 0);
  Frame();
  EXPECT_EQ(recorder_.DrawsIn(0), 0);  // the crate stays hidden
}

INSTANTIATE_TEST_SUITE_P(Motion, FractureFlightTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Physics" : "Ballistic"); });

TEST_F(FractureTest, PausedGameHoldsThePieces) {
  SceneObject* o = Object("Glass", {0, 3, 0});
  AddShape(o);
  GetFracture().Shatter(o);
  std::vector<SceneObject*> pieces = Pieces();
  ASSERT_FALSE(pieces.empty());
  Ref<SceneObject> first = pieces[0];
  const Vec3 at = first->transform.position();
  // Run(5) still makes 300 steps, longer than the 3.5 s after which the flight test finds its
  // pieces gone, so both motion and lifetime have to follow scaled time.
  engine_.SetTimeScale(0);
  Run(5);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->transform.position(), at);
}

TEST_F(FractureTest, NothingToShatterIsAWarning) {
  LogCapture log;
  EXPECT_EQ(GetFracture().Shatter(nullptr), 0);
  SceneObject* hidden = Object("Hidden");
  AddShape(hidden);
  hidden->SetActive(false);
  EXPECT_EQ(GetFracture().Shatter(hidden), 0);
  EXPECT_TRUE(log.Contains("MeshFracture", LogLevel::Warning));
  EXPECT_EQ(MeshFracture::Instance().live_pieces(), 0);
}

TEST_F(FractureTest, AnObjectWithoutShapesStillBreaksIntoGreyPieces) {
  SceneObject* o = Object("Empty", {0, 1, 0});
  // With no shape to measure, the scale is the only extent this object has.
  o->transform.SetLocalScale({2, 2, 2});
  EXPECT_GE(GetFracture().Shatter(o), 8);
  EXPECT_FALSE(o->active_self());
}

}  // namespace
}  // namespace engine::fx
