// Mesh fracture: box pieces sized and coloured from the shattered object's shapes, each in its own
// cell of the object's bounding box, moved by physics or a simple ballistic step.
#include "engine/fx/mesh_fracture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/shape.h"

namespace engine::fx {
namespace {

// Shatter measures the world-aligned box of an object's drawn shapes, cuts it into a grid, hides
// the object and starts one box piece in each of a random choice of cells. Pieces go into pieces_,
// which Step walks once per physics phase to age, move, shrink and finally destroy them. With
// physics on, a piece gets a rigid body and collider at birth and Step leaves its motion alone;
// otherwise MoveBallistic moves it. Settings are partly copied into the piece at birth and partly
// read live by Step, so a change to lifetime also affects pieces already flying.
constexpr float kShrinkSeconds = 0.4f;

// Half the extent of a unit primitive along each axis.
Vec3 HalfExtent(render::MeshKind kind) {
  switch (kind) {
    case render::MeshKind::Plane:
      return {5, 0, 5};
    case render::MeshKind::Capsule:
      return {0.5f, 1, 0.5f};
    case render::MeshKind::Quad:
      return {0.5f, 0.5f, 0};
    default:
      return {0.5f, 0.5f, 0.5f};
  }
}

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

// The hook's lambda holds this, so the destructor has to remove it before the module's memory goes
// away.
MeshFracture::MeshFracture(Engine& engine) : engine_(engine) {
  hook_ = engine.AddPhaseHook(Phase::Physics, [this] { Step(engine_.time().delta_time); });
}

MeshFracture::~MeshFracture() { engine_.RemovePhaseHook(hook_); }

MeshFracture& MeshFracture::Instance() { return Engine::Current()->Module<MeshFracture>(); }

MeshFracture& GetFracture() { return MeshFracture::Instance(); }

float MeshFracture::Random(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(random_);
}

int MeshFracture::Shatter(SceneObject* object) {
  if (!object) {
    LogWarning("MeshFracture: there is no object to shatter");
    return 0;
  }
  if (!object->active_in_hierarchy()) {
    LogWarning("MeshFracture: " + object->Path() + " is not active; nothing to shatter");
    return 0;
  }

  std::vector<render::Shape*> shapes;
  object->GetComponentsInChildren<render::Shape>(shapes);
  std::vector<Color> colours;
  // The limits start inverted, so the first corner tested replaces both lo and hi.
  constexpr float kHuge = std::numeric_limits<float>::max();
  Vec3 lo{kHuge, kHuge, kHuge};
  Vec3 hi{-kHuge, -kHuge, -kHuge};
  for (render::Shape* shape : shapes) {
    if (!shape->Drawn()) continue;
    const Mat4 world = shape->WorldMatrix();
    const Vec3 h = HalfExtent(shape->kind);
    // The three bits of corner pick the sign on each axis: 5 is binary 101 and gives +x, -y, +z.
    // All eight are needed because a rotated shape can reach its world limits at any of them.
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 p = world.TransformPoint(
          {(corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y, (corner & 4) ? h.z : -h.z});
      lo = Min(lo, p);
      hi = Max(hi, p);
    }
    colours.push_back(shape->color);
  }
  if (colours.empty()) {
    // Nothing drawn: a grey block the size of the object.
    Vec3 s = object->transform.lossy_scale();
    // A mirrored object has a negative scale, which without fabs would put lo above hi.
    Vec3 half{std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f};
    Vec3 c = object->transform.position();
    lo = c - half;
    hi = c + half;
    colours.push_back({0.6f, 0.6f, 0.6f, 1});
  }
  const Vec3 centre = (lo + hi) * 0.5f;
  // A flat shape such as a plane has no thickness; the 0.05 floor gives its pieces some depth and
  // keeps the cell sizes above zero.
  const Vec3 extent = Max(hi - lo, {0.05f, 0.05f, 0.05f});
  const float volume = extent.x * extent.y * extent.z;

  const int fewest = std::clamp(settings_.minPieces, 1, 64);
  // The lower bound is fewest, because std::clamp needs its bounds in order. With minPieces 20 and
  // maxPieces 10, both end up as 20.
  const int most = std::clamp(settings_.maxPieces, fewest, 64);
  // Volume from 0 to 1 cubic metre slides the count from fewest to most: with 8 and 16, half a
  // cubic metre gives 8 + 4 = 12, and anything of 1 or more gives 16.
  const int count = fewest + static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * (most - fewest)));
  // Cells as near to cubes as the box allows: keep splitting the axis whose cells are longest.
  int cells[3] = {1, 1, 1};
  const float along[3] = {extent.x, extent.y, extent.z};
  // For an extent of 2 x 1 x 1 and a count of 8 the grid grows 1x1x1, 2x1x1, 3x1x1, 3x2x1, 3x2x2.
  // It ends with 12 cells, so there can be more cells than pieces but never fewer.
  while (cells[0] * cells[1] * cells[2] < count) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (along[a] / static_cast<float>(cells[a]) > along[axis] / static_cast<float>(cells[axis])) axis = a;
    ++cells[axis];
  }
  const Vec3 cell{extent.x / static_cast<float>(cells[0]), extent.y / static_cast<float>(cells[1]),
                  extent.z / static_cast<float>(cells[2])};
  cells_.resize(static_cast<size_t>(cells[0] * cells[1] * cells[2]));
  for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = static_cast<int>(i);
  // Shuffling spreads the unused cells at random instead of leaving them all at the far end of the
  // grid.
  std::shuffle(cells_.begin(), cells_.end(), random_);

  // An object whose bottom is at -2 gets its pieces' floor there even when groundHeight is 0; one
  // with its bottom at 5 drops them to 0.
  const float ground = std::min(settings_.groundHeight, lo.y);
  const int layer = object->layer;
  const bool physical = settings_.usePhysics;
  Scene& scene = object->scene() ? *object->scene() : engine_.active_scene();
  // Taken from the centre rather than lo, so an axis widened to 0.05 grows equally to both sides.
  const Vec3 origin = centre - extent * 0.5f;

  // Box, colours, layer and scene have been read by now; the object itself is not used again
  // below.
  object->SetActive(false);

  for (int i = 0; i < count; ++i) {
    const int c = cells_[static_cast<size_t>(i)];
    // The cell number counts x first, then y, then z. In a 3x2x2 grid, cell 10 is cx 1, cy 1, cz
    // 1, since 10 = 1 + 1*3 + 1*6.
    const int cx = c % cells[0];
    const int cy = (c / cells[0]) % cells[1];
    const int cz = c / (cells[0] * cells[1]);
    const Vec3 p =
        origin + Vec3{(static_cast<float>(cx) + 0.5f) * cell.x, (static_cast<float>(cy) + 0.5f) * cell.y,
                      (static_cast<float>(cz) + 0.5f) * cell.z};
    Vec3 out = p - centre;
    // A piece in the middle cell of an odd grid has no outward direction to normalize, so it gets
    // a random one that does not point down.
    if (out.Length() < 1e-3f) out = {Random(-1, 1), Random(0, 1), Random(-1, 1)};
    out = out.Normalized();
    Piece piece;
    piece.velocity =
        out * (settings_.speed * Random(0.6f, 1.1f)) + Vec3{0, settings_.lift * Random(0.6f, 1.2f), 0};
    piece.spin = Vec3{Random(-1, 1), Random(-1, 1), Random(-1, 1)} * Random(2, 8);
    // At most 90% of the cell, centred in it, which leaves a gap to the neighbours; the 1.2 cap
    // keeps pieces of large objects from becoming slabs.
    piece.size =
        Vec3{std::min(cell.x * Random(0.65f, 0.9f), 1.2f), std::min(cell.y * Random(0.65f, 0.9f), 1.2f),
             std::min(cell.z * Random(0.65f, 0.9f), 1.2f)};
    piece.ground = ground;
    piece.age = 0;
    piece.physical = physical;

    SceneObject* o = scene.CreateRoot("Fragment");
    o->SetLayer(layer);
    o->transform.SetLocalPosition(p);
    auto* shape = o->AddComponent<render::Shape>();
    shape->kind = render::MeshKind::Box;
    shape->size = piece.size;
    shape->color = colours[static_cast<size_t>(i) % colours.size()];
    if (physical) {
      // Fields before the components join the live object (their bodies are built then); the
      // rigid body first, so the collider is dynamic from the start.
      auto body = std::make_unique<physics::RigidBody>();
      body->mass = settings_.pieceMass > 0 ? settings_.pieceMass : 0.2f;
      body->angularDrag = 0.5f;
      // Ownership moves into the object here, so the returned pointer is the one to use for
      // setting the velocities afterwards.
      auto* rigid_body = static_cast<physics::RigidBody*>(o->AddComponent(std::move(body)));
      auto collider = std::make_unique<physics::Collider>();
      collider->shape = physics::ColliderShape::Box;
      collider->size = piece.size;
      o->AddComponent(std::move(collider));
      rigid_body->SetVelocity(piece.velocity);
      rigid_body->SetAngularVelocity(piece.spin);
    }
    piece.object = o;
    pieces_.push_back(piece);
  }
  return count;
}

void MeshFracture::Step(float dt) {
  if (pieces_.empty()) return;
  // Written as a negation so that NaN is turned into 0 as well as negative steps.
  if (!(dt > 0)) dt = 0;
  for (Piece& piece : pieces_) {
    SceneObject* o = piece.object.get();
    // The object may have been destroyed elsewhere; its entry is dropped by the erase after the
    // loop.
    if (!o) continue;
    piece.age += dt;
    if (piece.age >= settings_.lifetime) {
      engine_.Destroy(o);
      piece.object.reset();
      continue;
    }
    if (!piece.physical) MoveBallistic(piece, o->transform, dt);
    // With 0.2 s left the drawn box is at half of piece.size. Scaling from the stored size rather
    // than the current one keeps the shrink independent of frame rate.
    const float left = settings_.lifetime - piece.age;
    if (left < kShrinkSeconds)
      if (auto* shape = o->GetComponent<render::Shape>()) shape->size = piece.size * (left / kShrinkSeconds);
  }
  std::erase_if(pieces_, [](const Piece& p) { return !p.object; });
}

void MeshFracture::MoveBallistic(Piece& piece, Transform& t, float dt) {
  // Pieces are scene roots, so local position and rotation are also the world ones.
  Vec3 p = t.local_position;
  piece.velocity.y -= settings_.gravity * dt;
  p += piece.velocity * dt;
  // Half the longest side stands in for the piece however it is turned: a size of 1 x 0.2 x 0.4
  // rests with its centre 0.5 above the ground.
  const float half = 0.5f * std::max({piece.size.x, piece.size.y, piece.size.z});
  if (p.y - half < piece.ground) {
    p.y = piece.ground + half;
    // Only a falling piece bounces. With bounce 0.3, hitting at -4 leaves 1.2 upward, while -0.9
    // would leave 0.27, which is cut to 0 so the piece settles instead of jittering.
    if (piece.velocity.y < 0) {
      piece.velocity.y = -piece.velocity.y * settings_.bounce;
      if (piece.velocity.y < 0.3f) piece.velocity.y = 0;
      piece.velocity.x *= 0.6f;
      piece.velocity.z *= 0.6f;
      piece.spin = piece.spin * 0.6f;
    }
    // Sliding on the ground slows down.
    const float keep = std::max(0.0f, 1 - 4 * dt);
    // At 60 frames per second keep is about 0.93 per frame; from a step of 0.25 s on it is 0, so a
    // long frame stops the piece rather than reversing it.
    piece.velocity.x *= keep;
    piece.velocity.z *= keep;
    piece.spin = piece.spin * keep;
  }
  t.SetLocalPosition(p);
  const float turn = piece.spin.Length() * dt;
  // A piece without spin, or a step of zero, is skipped, as a zero spin has no axis to normalize.
  if (turn > 0)
    t.SetLocalRotation((Quat::AxisAngle(piece.spin.Normalized(), turn) * t.local_rotation).Normalized());
}

int MeshFracture::live_pieces() const {
  int n = 0;
  // An entry whose object was destroyed elsewhere stays in the list until the next Step, so
  // entries are tested rather than counted by size.
  for (const Piece& p : pieces_)
    if (p.object) ++n;
  return n;
}

// Appends to out without clearing it.
void MeshFracture::LivePieces(std::vector<SceneObject*>& out) const {
  for (const Piece& p : pieces_)
    if (SceneObject* o = p.object.get()) out.push_back(o);
}

}  // namespace engine::fx
