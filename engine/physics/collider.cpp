// Collider and RigidBody: building a body from the component fields and the object's world
// placement, and keeping the two in step.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {

// Gives a collider a body in the physics world and keeps both placements in step. CreateBody
// builds the body from the fields and keeps a snapshot of the transform; PushTransform compares
// against it to carry moves into the world, and PullTransform brings a dynamic body's pose back
// and renews it. A changed kind, scale or layer goes through Refresh, which builds a new body.
// RigidBody holds settings and reaches the body through the object's first collider.
RigidBody* Collider::attached_rigid_body() const {
  if (!scene_object()) return nullptr;
  RigidBody* rb = scene_object()->GetComponent<RigidBody>();
  return rb && rb->drives_body() ? rb : nullptr;
}

BodyKind Collider::WantedKind() const {
  RigidBody* rb = attached_rigid_body();
  // A plane stays static even when a rigid body is attached.
  if (shape == ColliderShape::Plane || !rb) return BodyKind::Static;
  // The rigid body moves the object's first collider; further ones ride along with the object.
  if (scene_object()->GetComponent<Collider>() != this) return BodyKind::Kinematic;
  return rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
}

ShapeDef Collider::ScaledShape(Vec3 s) const {
  // Sizes use the magnitude of the scale, so an object mirrored by a negative scale still gets a
  // positive shape.
  const Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  switch (shape) {
    case ColliderShape::Box:
      return ShapeDef::Box(Scale(size, a) * 0.5f);
    case ColliderShape::Sphere:
      // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, 3)
      // gives 1.5.
      return ShapeDef::Sphere(radius * std::max({a.x, a.y, a.z}));
    case ColliderShape::Capsule:
      return ShapeDef::Capsule(radius * std::max(a.x, a.z), height * a.y);
    case ColliderShape::Cylinder:
      return ShapeDef::Cylinder(radius * std::max(a.x, a.z), height * a.y);
    case ColliderShape::Plane:
      // The object's up axis through its origin (plus the centre offset); the body's placement
      // carries both.
      return ShapeDef::Plane({0, 1, 0}, 0);
  }
  return ShapeDef::Box(Scale(size, a) * 0.5f);
}

// Reads the snapshot's scale, so synced_scale_ must be set before the call. An unrotated center of
// (0, 1, 0) under scale (1, 2, 1) gives (0, 2, 0).
Vec3 Collider::ShapeOffset(Quat rotation) const { return rotation.Rotate(Scale(center, synced_scale_)); }

void Collider::OnEnable() { CreateBody(); }

void Collider::OnDisable() { DestroyBody(); }

void Collider::CreateBody() {
  PhysicsModule* physics = CurrentPhysics();
  // An existing body ends the call, so a repeated call cannot leave a second body behind.
  if (!physics || !scene_object() || !body_.IsNull()) return;
  const Transform& t = transform();
  synced_position_ = t.position();
  synced_rotation_ = t.rotation();
  synced_scale_ = t.lossy_scale();
  synced_layer_ = scene_object()->layer;
  synced_version_ = t.world_version();
  kind_ = WantedKind();

  BodyDef def;
  def.kind = kind_;
  def.shape = ScaledShape(synced_scale_);
  def.position = synced_position_ + ShapeOffset(synced_rotation_);
  def.rotation = synced_rotation_;
  def.friction = friction;
  def.layer = synced_layer_;
  def.mask = mask;
  def.is_trigger = isTrigger;
  def.user = instance_id();
  if (RigidBody* rb = attached_rigid_body(); rb && kind_ != BodyKind::Static) {
    def.mass = rb->mass;
    def.drag = rb->drag;
    def.angular_drag = rb->angularDrag;
    def.use_gravity = rb->useGravity;
  }
  body_ = physics->world().CreateBody(def);
  pulls_pose_ = physics->world().GetKind(body_) == BodyKind::Dynamic;
  physics->Track(*this, *this);
}

void Collider::DestroyBody() {
  if (body_.IsNull()) return;
  if (PhysicsModule* physics = CurrentPhysics()) {
    physics->world().DestroyBody(body_);
    physics->Untrack(*this);
  }
  // Cleared even without a physics module, so a stale id cannot make a later CreateBody return
  // early.
  body_ = {};
}

// An inactive collider is left alone; its next OnEnable builds from the fields as they are then.
// Velocities are read before DestroyBody gives up the old body, and put back only if the new one
// is dynamic too.
void Collider::Refresh() {
  if (!IsActiveAndEnabled()) return;
  PhysicsModule* physics = CurrentPhysics();
  if (!physics) return;
  PhysicsWorld& world = physics->world();
  // A moving body keeps its motion across the rebuild.
  const bool was_dynamic = !body_.IsNull() && world.GetKind(body_) == BodyKind::Dynamic;
  const Vec3 velocity = was_dynamic ? world.GetLinearVelocity(body_) : Vec3{};
  const Vec3 spin = was_dynamic ? world.GetAngularVelocity(body_) : Vec3{};
  DestroyBody();
  CreateBody();
  if (was_dynamic && !body_.IsNull() && world.GetKind(body_) == BodyKind::Dynamic) {
    world.SetLinearVelocity(body_, velocity);
    world.SetAngularVelocity(body_, spin);
  }
}

// Compares the kind alone, so a new mass does not cause a rebuild here; SetMass calls Refresh
// itself.
void Collider::RefreshKind() {
  if (IsActiveAndEnabled() && WantedKind() != kind_) Refresh();
}

const Transform* Collider::WatchedTransform() const { return scene_object() ? &transform() : nullptr; }

void Collider::PushTransform(PhysicsWorld& world) {
  const Transform& t = transform();
  // Unmoved since the last sync (the common case for the static world): nothing to compare.
  const uint64_t version = t.world_version();
  // The layer belongs to the scene object, not the transform, so it is compared separately from
  // the version.
  if (version == synced_version_ && scene_object()->layer == synced_layer_) return;
  const Vec3 scale = t.lossy_scale();
  if (scale != synced_scale_ || scene_object()->layer != synced_layer_) {
    Refresh();  // a new size or layer needs a new body
    return;
  }
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  // Stored before the pose comparison, so a change that leaves the world pose equal is examined
  // once and then takes the early return.
  synced_version_ = version;
  if (position == synced_position_ && rotation == synced_rotation_) return;
  synced_position_ = position;
  synced_rotation_ = rotation;
  world.SetTransform(body_, position + ShapeOffset(rotation), rotation);
}

void Collider::PullTransform(PhysicsWorld& world) {
  if (world.GetKind(body_) != BodyKind::Dynamic) return;
  const Pose pose = world.GetPose(body_);
  Transform& t = transform();
  // The body's position includes the shape offset, so it comes off again: a body at y = 3 with
  // offset 1 puts the object at y = 2.
  t.SetPositionAndRotation(pose.position - ShapeOffset(pose.rotation), pose.rotation);
  // Read back: with a parent the stored local values round, and the next push must not take
  // that rounding for a move by code.
  synced_position_ = t.position();
  synced_rotation_ = t.rotation();
  synced_version_ = t.world_version();
}

// ---- RigidBody

Collider* RigidBody::collider() const {
  return scene_object() ? scene_object()->GetComponent<Collider>() : nullptr;
}

BodyId RigidBody::Body() const {
  Collider* c = collider();
  // Null unless this component is the one driving the collider, so the setters below then change
  // stored fields at most.
  return c && c->attached_rigid_body() == this ? c->body() : BodyId{};
}

void RigidBody::RebuildCollider() {
  if (!scene_object()) return;
  // Further colliders are visited too, because they switch between static and kinematic as the
  // rigid body starts or stops driving.
  for (size_t i = 0; i < scene_object()->components().size(); ++i)
    if (auto* c = dynamic_cast<Collider*>(scene_object()->components()[i].get()); c && c->alive())
      c->RefreshKind();
}

void RigidBody::OnEnable() { RebuildCollider(); }

void RigidBody::OnDisable() { RebuildCollider(); }

void RigidBody::OnDestroy() {
  destroying_ = true;
  RebuildCollider();
}

namespace {
PhysicsWorld* World() {
  PhysicsModule* physics = CurrentPhysics();
  return physics ? &physics->world() : nullptr;
}
}  // namespace

Vec3 RigidBody::velocity() const {
  BodyId id = Body();
  PhysicsWorld* world = id.IsNull() ? nullptr : World();
  return world ? world->GetLinearVelocity(id) : Vec3{};
}

// Without a body the value is dropped, unlike drag or mass, whose fields CreateBody reads later.
void RigidBody::SetVelocity(Vec3 v) {
  BodyId id = Body();
  if (PhysicsWorld* world = id.IsNull() ? nullptr : World()) world->SetLinearVelocity(id, v);
}

Vec3 RigidBody::angular_velocity() const {
  BodyId id = Body();
  PhysicsWorld* world = id.IsNull() ? nullptr : World();
  return world ? world->GetAngularVelocity(id) : Vec3{};
}

void RigidBody::SetAngularVelocity(Vec3 w) {
  BodyId id = Body();
  if (PhysicsWorld* world = id.IsNull() ? nullptr : World()) world->SetAngularVelocity(id, w);
}

void RigidBody::SetDrag(float value) {
  drag = value;
  BodyId id = Body();
  if (PhysicsWorld* world = id.IsNull() ? nullptr : World()) world->SetDrag(id, value);
}

void RigidBody::SetAngularDrag(float value) {
  angularDrag = value;
  // Takes effect through a rebuild, in which Refresh carries a dynamic body's velocities over.
  if (Collider* c = collider(); c && !Body().IsNull()) c->Refresh();
}

void RigidBody::SetUseGravity(bool value) {
  useGravity = value;
  BodyId id = Body();
  PhysicsWorld* world = id.IsNull() ? nullptr : World();
  // A kinematic body gets only the field changed; CreateBody passes it on when a dynamic body is
  // built.
  if (world && world->GetKind(id) == BodyKind::Dynamic) world->SetUseGravity(id, value);
}

// Rebuilds only colliders whose wanted kind changes, so repeating a value rebuilds nothing.
// Turning kinematic drops the velocity, and turning back does not restore it.
void RigidBody::SetKinematic(bool value) {
  isKinematic = value;
  RebuildCollider();
}

void RigidBody::SetMass(float value) {
  mass = value;
  if (Collider* c = collider(); c && !Body().IsNull()) c->Refresh();
}

}  // namespace engine::physics
