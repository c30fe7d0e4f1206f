/*
 * Decides whether the sleeping gas can be used on a resident, draws its reach as dashes on the
 * floor and puts the resident to sleep. OnCreate listens for the gas signal and OnDestroy leaves
 * it. Aimed climbs from a ray's hit to the GasRange that owns it, then checks reach, tag and line
 * of sight. Once FallAsleep has set asleep_, Reaches is false for every point, so Aimed no longer
 * returns that resident.
 */
#include "game/mission/burglary/gas_range.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_module.h"
#include "engine/render/shape.h"
#include "game/mission/game_controller.h"
#include "game/mission/mission_signals.h"
#include "game/mission/triggers/event_triggerer.h"

using engine::SceneObject;
using engine::Vec3;

namespace {
// The object itself counts as within; a null object gives false.
bool Within(const SceneObject* object, const SceneObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}
}  // namespace

void GasRange::OnCreate() {
  engine::Ref<GasRange> self(this);
  gas_listener_ = MissionSignals::Gassed().Listen([self] {
    GasRange* me = self.get();
    GameController* gc = GameController::Instance.get();
    const Level_Data* R = gc ? gc->CurrentLevelData() : nullptr;
    if (!me || !R) return;
    // The gas works on the running level's residents only.
    for (const auto& person : R->PersonObject)
      if (person.get() == me->scene_object()) me->FallAsleep();
  });
}

void GasRange::OnDestroy() {
  MissionSignals::Gassed().Leave(gas_listener_);
  gas_listener_ = 0;
}

void GasRange::Start() { BuildRing(); }

void GasRange::BuildRing() {
  // An existing ring is kept, so a second call adds nothing. The negated comparison also turns
  // away NaN, which `range <= 0` would let through.
  if (ring_ || !(range > 0) || !std::isfinite(range)) return;
  const int n = std::clamp(ringSegments, 8, 128);
  SceneObject* ring = scene_object()->CreateChild("GasRing");
  ring_ = engine::Ref<SceneObject>(ring);
  // The world rotation is reset because the offsets and yaws below are worked out on world axes,
  // however the resident is turned.
  ring->transform.SetPositionAndRotation(scene_object()->transform.position(), engine::Quat{});
  // Short dashes just above the floor, each along the circle: a ring that lies under
  // everything else in the room. A dash the resident cannot see (behind a wall, outside the
  // house) is left out: the gas does not reach there.
  const float pi = 3.14159265f;
  // Each dash fills 55% of its share of the circle: range 9 with 72 segments gives 0.785 m a
  // share, so a 0.43 m dash and a 0.35 m gap.
  const float dash = 2 * pi * range / static_cast<float>(n) * 0.55f;
  const engine::physics::PhysicsModule* physics = engine::physics::CurrentPhysics();
  const Vec3 at = scene_object()->transform.position();
  const Vec3 chest = at + Vec3{0, kViewHeight, 0};
  for (int i = 0; i < n; ++i) {
    const float a = 2 * pi * static_cast<float>(i) / static_cast<float>(n);
    // Angle 0 points along +Z and a quarter turn along +X: of 72 segments, number 18 gives (1, 0,
    // 0). The yaw below uses the same angle, which keeps the long side of the box along the
    // circle.
    const Vec3 out{std::sin(a), 0, std::cos(a)};
    if (physics && physics->Raycast(chest, out, range, blockingLayers)) continue;
    auto* s = ring->AddComponent<engine::render::Shape>();
    s->kind = engine::render::MeshKind::Box;
    s->color = ringColour;
    s->emissive = true;  // seen at night as by day
    s->size = {dash, 0.012f, 0.1f};
    // Offsets are relative to the ring, so at.y is taken off to keep the dash at one world height:
    // a resident at 0.1 gets 0.015.
    s->offset = {out.x * range, 0.115f - at.y, out.z * range};
    s->rotation = engine::Quat::Euler({0, a * 180 / pi, 0});
  }
}

void GasRange::FallAsleep() {
  if (asleep_) return;
  asleep_ = true;
  if (SceneObject* ring = ring_.get()) ring->SetActive(false);
  // The zone stays; only its call to the catch is switched off.
  if (SceneObject* zone = scene_object()->FindChild(catchZone)) {
    std::vector<EventTriggerer*> triggers;
    zone->GetComponentsInChildren(triggers, true);
    for (EventTriggerer* t : triggers) t->SetEnabled(false);
  }
}

float GasRange::FloorDistance(Vec3 point) const {
  const Vec3 at = scene_object()->transform.position();
  const float dx = point.x - at.x;
  const float dz = point.z - at.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // NaN or an overflow reads as very far away, so callers can compare the result with no check of
  // their own.
  return std::isfinite(d) ? d : 1e9f;
}

bool GasRange::Reaches(Vec3 point) const { return !asleep_ && FloorDistance(point) <= range; }

GasRange* GasRange::Of(SceneObject* object) {
  // A disabled or inactive GasRange is passed over and the climb goes on.
  for (; object; object = object->parent())
    if (GasRange* g = object->GetComponent<GasRange>(); g && g->IsActiveAndEnabled()) return g;
  return nullptr;
}

GasRange* GasRange::Aimed(const engine::physics::PhysicsModule& physics, Vec3 eye, Vec3 direction,
                          uint32_t aim_layers, uint32_t blocking_layers) {
  return Aimed(physics, eye, direction, physics.Raycast(eye, direction, kLongestAim, aim_layers),
               blocking_layers);
}

// The second ray is cast no farther than the aim hit. With a hit at 6 m, a wall at 4 m refuses the
// gas, while a surface at 5.995 m falls within the 1 cm margin and does not. The resident's own
// colliders never block.
GasRange* GasRange::Aimed(const engine::physics::PhysicsModule& physics, Vec3 eye, Vec3 direction,
                          const std::optional<engine::physics::RaycastHit>& hit, uint32_t blocking_layers) {
  if (!hit || !hit->scene_object) return nullptr;
  GasRange* gas = Of(hit->scene_object);
  if (!gas || !gas->Reaches(eye)) return nullptr;
  SceneObject* resident = gas->scene_object();
  if (resident->tag != "Boss") return nullptr;
  // Nothing solid between the eye and the resident (the aim layers see through walls).
  if (const auto block = physics.Raycast(eye, direction, hit->distance, blocking_layers))
    if (block->distance < hit->distance - 0.01f && !Within(block->scene_object, resident)) return nullptr;
  return gas;
}

bool GasRange::SeenFrom(const engine::physics::PhysicsModule& physics, Vec3 eye, uint32_t layers) const {
  const Vec3 chest = scene_object()->transform.position() + Vec3{0, kViewHeight, 0};
  const Vec3 to = chest - eye;
  const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  // An eye practically at the chest counts as seeing it, which also avoids dividing by a zero
  // length.
  if (!(len > 0.01f) || !std::isfinite(len)) return true;
  const auto hit = physics.Raycast(eye, to * (1.0f / len), len, layers);
  return !hit || Within(hit->scene_object, scene_object());
}
