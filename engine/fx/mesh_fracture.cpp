// Mesh fracture: box pieces sized and coloured from the shattered object's shapes, moved by a
// simple ballistic step with bounces on the ground.
#include "engine/fx/mesh_fracture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/shape.h"

namespace engine::fx {
namespace {

constexpr float kShrinkSeconds = 0.4f;

// Half the extent of a unit primitive along each axis.
Vec3 HalfExtent(render::MeshKind kind) {
  switch (kind) {
    case render::MeshKind::Plane: return {5, 0, 5};
    case render::MeshKind::Capsule: return {0.5f, 1, 0.5f};
    case render::MeshKind::Quad: return {0.5f, 0.5f, 0};
    default: return {0.5f, 0.5f, 0.5f};
  }
}

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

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
  constexpr float kHuge = std::numeric_limits<float>::max();
  Vec3 lo{kHuge, kHuge, kHuge};
  Vec3 hi{-kHuge, -kHuge, -kHuge};
  for (render::Shape* shape : shapes) {
    if (!shape->Drawn()) continue;
    const Mat4 world = shape->WorldMatrix();
    const Vec3 h = HalfExtent(shape->kind);
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 p = world.TransformPoint({(corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y, (corner & 4) ? h.z : -h.z});
      lo = Min(lo, p);
      hi = Max(hi, p);
    }
    colours.push_back(shape->color);
  }
  if (colours.empty()) {
    // Nothing drawn: a grey block the size of the object.
    Vec3 s = object->transform.lossy_scale();
    Vec3 half{std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f};
    Vec3 c = object->transform.position();
    lo = c - half;
    hi = c + half;
    colours.push_back({0.6f, 0.6f, 0.6f, 1});
  }
  const Vec3 centre = (lo + hi) * 0.5f;
  const Vec3 extent = Max(hi - lo, {0.05f, 0.05f, 0.05f});
  const float volume = extent.x * extent.y * extent.z;

  const int fewest = std::clamp(settings_.minPieces, 1, 64);
  const int most = std::clamp(settings_.maxPieces, fewest, 64);
  const int count = fewest + static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * (most - fewest)));
  const float edge = std::clamp(std::cbrt(volume / static_cast<float>(count)) * 0.85f, 0.04f, 1.0f);
  const float ground = std::min(settings_.groundHeight, lo.y);
  const int layer = object->layer;
  Scene& scene = object->scene() ? *object->scene() : engine_.active_scene();

  object->SetActive(false);

  for (int i = 0; i < count; ++i) {
    Vec3 p{lo.x + (hi.x - lo.x) * Random(0, 1), lo.y + (hi.y - lo.y) * Random(0, 1),
           lo.z + (hi.z - lo.z) * Random(0, 1)};
    Vec3 out = p - centre;
    if (out.Length() < 1e-3f) out = {Random(-1, 1), Random(0, 1), Random(-1, 1)};
    out = out.Normalized();
    Piece piece;
    piece.velocity = out * (settings_.speed * Random(0.6f, 1.1f)) + Vec3{0, settings_.lift * Random(0.6f, 1.2f), 0};
    piece.spin = Vec3{Random(-1, 1), Random(-1, 1), Random(-1, 1)} * Random(2, 8);
    piece.size = Vec3{Random(0.7f, 1.2f), Random(0.7f, 1.2f), Random(0.7f, 1.2f)} * edge;
    piece.ground = ground;
    piece.age = 0;

    SceneObject* o = scene.CreateRoot("Fragment");
    o->layer = layer;
    o->transform.local_position = p;
    o->transform.local_rotation = Quat::Euler({Random(0, 360), Random(0, 360), Random(0, 360)});
    auto* shape = o->AddComponent<render::Shape>();
    shape->kind = render::MeshKind::Box;
    shape->size = piece.size;
    shape->color = colours[static_cast<size_t>(i) % colours.size()];
    piece.object = o;
    pieces_.push_back(piece);
  }
  return count;
}

void MeshFracture::Step(float dt) {
  if (pieces_.empty()) return;
  if (!(dt > 0)) dt = 0;
  for (Piece& piece : pieces_) {
    SceneObject* o = piece.object.get();
    if (!o) continue;
    piece.age += dt;
    if (piece.age >= settings_.lifetime) {
      engine_.Destroy(o);
      piece.object.reset();
      continue;
    }
    Transform& t = o->transform;
    Vec3 p = t.local_position;
    piece.velocity.y -= settings_.gravity * dt;
    p += piece.velocity * dt;
    const float half = 0.5f * std::max({piece.size.x, piece.size.y, piece.size.z});
    if (p.y - half < piece.ground) {
      p.y = piece.ground + half;
      if (piece.velocity.y < 0) {
        piece.velocity.y = -piece.velocity.y * settings_.bounce;
        if (piece.velocity.y < 0.3f) piece.velocity.y = 0;
        piece.velocity.x *= 0.6f;
        piece.velocity.z *= 0.6f;
        piece.spin = piece.spin * 0.6f;
      }
      // Sliding on the ground slows down.
      const float keep = std::max(0.0f, 1 - 4 * dt);
      piece.velocity.x *= keep;
      piece.velocity.z *= keep;
      piece.spin = piece.spin * keep;
    }
    t.local_position = p;
    const float turn = piece.spin.Length() * dt;
    if (turn > 0) t.local_rotation = (Quat::AxisAngle(piece.spin.Normalized(), turn) * t.local_rotation).Normalized();
    const float left = settings_.lifetime - piece.age;
    if (left < kShrinkSeconds)
      if (auto* shape = o->GetComponent<render::Shape>()) shape->size = piece.size * (left / kShrinkSeconds);
  }
  std::erase_if(pieces_, [](const Piece& p) { return !p.object; });
}

int MeshFracture::live_pieces() const {
  int n = 0;
  for (const Piece& p : pieces_)
    if (p.object) ++n;
  return n;
}

void MeshFracture::LivePieces(std::vector<SceneObject*>& out) const {
  for (const Piece& p : pieces_)
    if (SceneObject* o = p.object.get()) out.push_back(o);
}

}  // namespace engine::fx
