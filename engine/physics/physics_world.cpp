// Physics world: body tables, fixed stepping, trigger bookkeeping and ray casts on top of a
// btDiscreteDynamicsWorld.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/character_impl.h"
#include "engine/physics/internal/vehicle_impl.h"
#include "engine/physics/internal/world_state.h"

namespace engine::physics {
namespace internal {
namespace {

// Keeps game bodies in generational tables and mirrors each one as a Bullet rigid body or, for
// triggers, a ghost object. PhysicsWorld is the outer face: it checks ids and arguments, then
// works on one shared WorldState. Step banks frame time and spends it in fixed substeps, in which
// vehicles and characters prepare, Bullet simulates, and triggers are compared with their last
// state to queue events. Those events wait until DrainTriggerEvents takes them. A change counter
// runs through all of this, so that a repeated ray can be answered from memory while nothing it
// could hit has moved.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Zero, negative, infinite and NaN values all give the fallback with a warning, so a bad size or
// mass never reaches Bullet. `what` only names the value in the log.
float PositiveOr(float value, float fallback, const char* what) {
  if (std::isfinite(value) && value > 0) return value;
  LogWarning(std::string("physics: ") + what + " must be positive; using " + std::to_string(fallback));
  return fallback;
}

// Turns a ShapeDef into the Bullet shape, repairing bad sizes rather than failing, so the result
// is never null. Bullet measures several shapes differently from ShapeDef, hence the conversions
// in the cases.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& s) {
  constexpr float kSmall = 0.05f;
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 h{PositiveOr(s.half_extents.x, kSmall, "box half extent"),
             PositiveOr(s.half_extents.y, kSmall, "box half extent"),
             PositiveOr(s.half_extents.z, kSmall, "box half extent")};
      return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(PositiveOr(s.radius, kSmall, "sphere radius"));
    case ShapeKind::Capsule: {
      float r = PositiveOr(s.radius, kSmall, "capsule radius");
      // The fallback height of 2 * r describes a capsule with no straight part, which is a sphere.
      float h = PositiveOr(s.height, 2 * r, "capsule height");
      // Bullet's capsule height runs between the two cap centres, not tip to tip. Radius 0.35 and
      // height 1.8 give 1.8 - 0.7 = 1.1; a height below 2 * r is held at 0 and gives a sphere.
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
    }
    case ShapeKind::Cylinder: {
      float r = PositiveOr(s.radius, kSmall, "cylinder radius");
      float h = PositiveOr(s.height, kSmall, "cylinder height");
      // Bullet takes half extents here and its plain cylinder stands along Y, so only the height
      // is halved: radius 0.5 and height 2 become (0.5, 1, 0.5).
      return std::make_unique<btCylinderShape>(btVector3(r, h * 0.5f, r));
    }
    case ShapeKind::Plane: {
      Vec3 n = s.normal.Normalized();
      // A normalized vector has length 1, so a length under 0.5 can only mean the input had no
      // usable direction.
      if (!Finite(n) || n.Length() < 0.5f) {
        LogWarning("physics: plane normal must be non-zero; using +y");
        n = {0, 1, 0};
      }
      return std::make_unique<btStaticPlaneShape>(ToBt(n), std::isfinite(s.offset) ? s.offset : 0.0f);
    }
  }
  // Reached only by a kind value outside the enum; a tiny sphere keeps the promise that a shape
  // comes back.
  return std::make_unique<btSphereShape>(kSmall);
}

// Touching means a contact point at or below zero separation; the query also reports points a
// little apart, which would make triggers early.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
  // All bits are set so that this callback's own filter turns no layer down. The broadphase has
  // already settled the layers for any pair that gets this far.
  TouchCallback() {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = -1;
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Only ever set to true, so one touching point is enough whatever order the points arrive in.
    if (point.getDistance() <= 0) touching = true;
    return 0;
  }
  bool touching = false;
};

// Which broadphase pairs are worth keeping: the layer test, and only pairs where something
// can happen. Two bodies that never move by simulation (static or kinematic) make no contacts
// that matter, and a trigger notices only bodies that are not static (see UpdateTriggers), so
// those pairs are never made. A town's static scenery overlaps itself in hundreds of pairs;
// without this every step would walk them all.
struct PairFilter : btOverlapFilterCallback {
  // A body that forces and contacts can move. Ghosts are ruled out by type first, whatever their
  // static or kinematic flags say.
  static bool Simulated(const btCollisionObject* o) {
    return !(o->getInternalType() & btCollisionObject::CO_GHOST_OBJECT) && !o->isStaticOrKinematicObject();
  }
  // Asks about one order only, trigger first; the caller tries both, since a pair can arrive
  // either way round.
  static bool TriggerMeetsKinematic(const btCollisionObject* trigger, const btCollisionObject* other) {
    return (trigger->getInternalType() & btCollisionObject::CO_GHOST_OBJECT) &&
           !(other->getInternalType() & btCollisionObject::CO_GHOST_OBJECT) && other->isKinematicObject();
  }
  // Setting this callback replaces Bullet's own group and mask test, so the layer test must be
  // done here too. After it, a crate against a wall passes because the crate is simulated, and a
  // trigger against a moving platform passes as trigger and kinematic. Wall against platform,
  // trigger against wall and trigger against trigger are all dropped.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must agree. A body on layer 3 has group bit 8, so the other's mask must contain
    // 8, and the reverse must hold as well.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return Simulated(a) || Simulated(b) || TriggerMeetsKinematic(a, b) || TriggerMeetsKinematic(b, a);
  }
};

// Removes every copy of the value and keeps the rest in order; a value that is not there changes
// nothing.
template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

WorldState::WorldState(const PhysicsSettings& s) : settings(s) {
  // Written as a negated test so that NaN, which fails every comparison, is caught along with zero
  // and negative steps.
  if (!(std::isfinite(settings.fixed_dt) && settings.fixed_dt > 0)) {
    LogWarning("physics: fixed step must be positive; using 1/60 s");
    settings.fixed_dt = 1.0f / 60.0f;
  }
  // With a limit of 0, Step would throw its banked time away before running any substep, and the
  // world would stand still.
  settings.max_substeps = std::max(1, settings.max_substeps);
  // Bullet's pools start at 4,096 contact manifolds and pair algorithms, megabytes written at
  // creation; a town's scene has a few dozen touching pairs, and past the pools Bullet takes
  // memory from the heap as it needs it.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  ghost_pairs = std::make_unique<btGhostPairCallback>();
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Bullet fills a ghost object's overlap list only through this callback. Without it
  // UpdateTriggers would find every list empty.
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_pairs.get());
  pair_filter = std::make_unique<PairFilter>();
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pair_filter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world keeps plain pointers to these parts and owns none of them, so they are made first
  // and have to outlive it.
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
  world->setGravity(ToBt(settings.gravity));
  // Bodies at rest keep their boxes; a body moved by code gets its box updated in SetTransform.
  world->setForceUpdateAllAabbs(false);
}

// Vehicles and characters are destroyed before the bodies they drive. Their body ids are collected
// first, because once the tables are cleared nothing else links them to their owners. Plain bodies
// are added from the body table, so each body is removed once.
WorldState::~WorldState() {
  std::vector<BodyId> ids;
  vehicles.ForEach([&](VehicleId, std::unique_ptr<VehicleImpl>& v) { ids.push_back(v->chassis()); });
  characters.ForEach([&](CharacterId, std::unique_ptr<CharacterImpl>& c) { ids.push_back(c->body()); });
  vehicles = {};
  characters = {};
  bodies.ForEach([&](BodyId id, BodyRecord& r) {
    if (r.role == BodyRole::Plain) ids.push_back(id);
  });
  for (BodyId id : ids) RemoveBody(id);
}

// The common gate for calls that take a body id: a null or outdated handle gives null and a
// warning naming the operation. Code that expects a body may be gone asks bodies.Get instead,
// which logs nothing here.
BodyRecord* WorldState::Find(BodyId id, const char* operation) {
  BodyRecord* r = bodies.Get(id);
  if (!r) LogWarning(std::string("physics: ") + operation + " refused a stale or null body id");
  return r;
}

const BodyRecord* WorldState::Find(BodyId id, const char* operation) const {
  return const_cast<WorldState*>(this)->Find(id, operation);
}

// Reads back the slot index and generation that AddBody stamped on the object. Bullet's default
// user index is -1, so an object that was never stamped gives a null id.
BodyId WorldState::IdOf(const btCollisionObject* object) {
  if (!object || object->getUserIndex() < 0) return {};
  return {static_cast<uint32_t>(object->getUserIndex()), static_cast<uint32_t>(object->getUserIndex2())};
}

// Builds the record and its Bullet object, files the record, and joins the world last. shapes[0]
// is the collision shape and must exist; further entries are only kept alive with the body, as a
// compound's children need. Bad settings are corrected with a warning, not refused.
BodyId WorldState::AddBody(const BodyDef& def, std::vector<std::unique_ptr<btCollisionShape>> shapes,
                           BodyRole role) {
  ++change_count;
  BodyRecord rec;
  rec.kind = def.kind;
  rec.role = role;
  rec.trigger = def.is_trigger;
  rec.user = def.user;
  rec.layer = def.layer;
  if (def.layer < 0 || def.layer > 31) {
    LogWarning("physics: layer " + std::to_string(def.layer) + " is outside 0..31; using 0");
    rec.layer = 0;
  }
  // Taken before the list is moved into the record. The pointer stays good afterwards because
  // moving a unique_ptr does not move the shape it owns.
  btCollisionShape* shape = shapes[0].get();
  if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE && rec.kind != BodyKind::Static) {
    LogWarning("physics: a plane is always static");
    rec.kind = BodyKind::Static;
  }
  if (rec.trigger && rec.kind == BodyKind::Dynamic) rec.kind = BodyKind::Kinematic;

  Vec3 position = Finite(def.position) ? def.position : Vec3{};
  btTransform start = ToBt(position, def.rotation);
  rec.shapes = std::move(shapes);
  if (rec.trigger) {
    rec.ghost = std::make_unique<btPairCachingGhostObject>();
    rec.ghost->setCollisionShape(shape);
    rec.ghost->setWorldTransform(start);
    rec.ghost->setCollisionFlags(rec.ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    float mass = 0;
    btVector3 inertia(0, 0, 0);
    if (rec.kind == BodyKind::Dynamic) {
      mass = PositiveOr(def.mass, 1.0f, "mass");
      shape->calculateLocalInertia(mass, inertia);
    }
    // Bullet reads a kinematic body's next placement from its motion state at each step, so only
    // this kind needs one.
    if (rec.kind == BodyKind::Kinematic) rec.motion = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, rec.motion.get(), shape, inertia);
    info.m_startWorldTransform = start;
    info.m_friction = std::isfinite(def.friction) ? std::max(0.0f, def.friction) : 0.5f;
    info.m_restitution = std::isfinite(def.restitution) ? std::clamp(def.restitution, 0.0f, 1.0f) : 0.0f;
    rec.rigid = std::make_unique<btRigidBody>(info);
    if (rec.kind == BodyKind::Kinematic) {
      // A massless body is flagged static by Bullet, which would stop it reporting its motion.
      int flags = rec.rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
      rec.rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet skips sleeping bodies when it reads kinematic placements, so this body must never
      // fall asleep.
      rec.rigid->setActivationState(DISABLE_DEACTIVATION);
    }
    // Set before SetDrag, which hands Bullet the linear and angular damping together and reads
    // this field for the second.
    rec.angular_drag = std::isfinite(def.angular_drag) ? std::max(0.0f, def.angular_drag) : 0.0f;
    SetDrag(rec, def.drag);
    // Flagged before joining the world, which otherwise hands every dynamic body its gravity.
    if (rec.kind == BodyKind::Dynamic && !def.use_gravity) SetUseGravity(rec, false);
  }

  // The id exists only once the record is in its table, so the record is fetched again to stamp
  // its object. Moving the record leaves the Bullet objects where they are, since it holds them by
  // pointer.
  BodyId id = bodies.Insert(std::move(rec));
  BodyRecord& r = *bodies.Get(id);
  btCollisionObject* object = r.object();
  object->setUserIndex(static_cast<int>(id.index));
  object->setUserIndex2(static_cast<int>(id.generation));
  // Layer 31 becomes the sign bit and a negative int. The filter therefore tests for nonzero bits,
  // never for a positive value.
  int group = static_cast<int>(LayerBit(r.layer));
  int mask = static_cast<int>(def.mask);
  if (r.rigid) {
    world->addRigidBody(r.rigid.get(), group, mask);
  } else {
    world->addCollisionObject(r.ghost.get(), group, mask);
  }
  if (r.trigger) triggers.push_back(id);
  // Kinematic triggers have no rigid body and stay out of this list. SubStep uses its entries
  // unchecked, so RemoveBody must take an id out before the record goes.
  if (r.rigid && r.kind == BodyKind::Kinematic) kinematics.push_back(id);
  return id;
}

// Silently ignores an unknown id. The body first leaves every trigger that held it, then the
// lists, then Bullet's world, and only then is the record freed, because Bullet still points at
// the record's objects until they are removed.
void WorldState::RemoveBody(BodyId id) {
  BodyRecord* rec = bodies.Get(id);
  if (!rec) return;
  ++change_count;
  for (BodyId t : triggers) {
    BodyRecord* trig = bodies.Get(t);
    if (!trig) continue;
    auto it = std::find(trig->inside.begin(), trig->inside.end(), id);
    if (it == trig->inside.end()) continue;
    trig->inside.erase(it);
    // The body's user value is copied while its record still exists; by the time the event is
    // read, the id no longer finds anything.
    events.push_back({t, id, TriggerEventKind::Left, trig->user, rec->user});
  }
  if (rec->trigger) EraseValue(triggers, id);
  if (rec->kind == BodyKind::Kinematic) EraseValue(kinematics, id);
  if (rec->rigid) {
    world->removeRigidBody(rec->rigid.get());
  } else {
    world->removeCollisionObject(rec->ghost.get());
  }
  bodies.Take(id);
}

// Places a body at once, without simulated motion in between. Returns false and changes nothing
// when a number is not finite.
bool WorldState::SetTransform(BodyRecord& rec, Vec3 position, Quat rotation) {
  // One infinite or NaN component makes the whole sum infinite or NaN, so a single test covers all
  // four.
  if (!Finite(position) || !std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) {
    LogWarning("physics: SetTransform refused a non-finite placement");
    return false;
  }
  ++change_count;
  btTransform t = ToBt(position, rotation);
  btCollisionObject* object = rec.object();
  object->setWorldTransform(t);
  if (rec.rigid) {
    // All of Bullet's copies of the placement get the same value. A kinematic body's velocity is
    // derived from the difference between them, so the jump itself pushes nothing; and with an old
    // motion state the next step would put the body back.
    rec.rigid->setInterpolationWorldTransform(t);
    if (rec.motion) rec.motion->setWorldTransform(t);
    // A sleeping body is not simulated, so one lifted into the air would hang there until
    // something touched it.
    if (rec.kind == BodyKind::Dynamic) rec.rigid->activate(true);
  }
  // Rays and overlaps go by the bounding box, and a body at rest gets no refresh from the step
  // itself.
  world->updateSingleAabb(object);
  return true;
}

// Keeps the drag as the caller gave it, for GetDrag, and gives Bullet the converted damping. A bad
// value becomes 0 with a warning.
void WorldState::SetDrag(BodyRecord& rec, float drag) {
  if (!(std::isfinite(drag) && drag >= 0)) {
    LogWarning("physics: drag must be zero or positive; using 0");
    drag = 0;
  }
  rec.drag = drag;
  if (rec.rigid) rec.rigid->setDamping(DragToDamping(rec.drag), DragToDamping(rec.angular_drag));
}

void WorldState::SetUseGravity(BodyRecord& rec, bool use_gravity) {
  if (!rec.rigid || rec.kind != BodyKind::Dynamic) return;
  int flags = rec.rigid->getFlags();
  rec.rigid->setFlags(use_gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
  // Each Bullet body holds its own gravity, so the flag alone would not change the pull already
  // set on it. The flag is what later makes SetGravity pass this body by.
  rec.rigid->setGravity(use_gravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
  // A body resting asleep would otherwise not start to fall, or to float, until something woke it.
  rec.rigid->activate(true);
}

// One fixed step, and the order matters: vehicles and characters act before Bullet moves anything
// and catch up afterwards, and triggers come last so that they see the final placements of this
// step.
void WorldState::SubStep() {
  const float dt = settings.fixed_dt;
  vehicles.ForEach([&](VehicleId, std::unique_ptr<VehicleImpl>& v) { v->PreStep(dt); });
  characters.ForEach([&](CharacterId, std::unique_ptr<CharacterImpl>& c) { c->PreStep(); });
  for (BodyId id : kinematics) {
    BodyRecord& r = *bodies.Get(id);
    // A body at rest is skipped so that it does not raise change_count and spoil the remembered
    // ray.
    if (r.kinematic_velocity == Vec3{} && r.kinematic_spin == Vec3{}) continue;
    btTransform next;
    // A velocity of (3, 0, 0) with a step of 1/60 s puts the target 0.05 further along x.
    btTransformUtil::integrateTransform(r.rigid->getWorldTransform(), ToBt(r.kinematic_velocity),
                                        ToBt(r.kinematic_spin), dt, next);
    // Only the target moves: Bullet derives the push velocity from the previous placement.
    r.motion->setWorldTransform(next);
    ++change_count;
  }
  // Zero as the substep limit turns off Bullet's own time keeping and advances exactly dt; Step
  // does the dividing into fixed steps.
  world->stepSimulation(dt, 0, dt);
  NoteOtherMotion();
  vehicles.ForEach([&](VehicleId, std::unique_ptr<VehicleImpl>& v) { v->PostStep(); });
  characters.ForEach([&](CharacterId, std::unique_ptr<CharacterImpl>& c) { c->PostStep(); });
  UpdateTriggers();
}

// Raises change_count when anything a ray could hit may have moved in this step. A lone walker is
// left out because RayMemoAnswers compares its transform directly, so walking about does not count
// as a change by itself.
void WorldState::NoteOtherMotion() {
  // With two walkers each is the other's moving ground.
  if (characters.size() > 1) {
    ++change_count;
    return;
  }
  const btRigidBody* walker = nullptr;
  characters.ForEach([&](CharacterId, std::unique_ptr<CharacterImpl>& c) { walker = c->rigid(); });
  // Kinematic bodies move only by the loop above or by code, which count themselves.
  // A body that fell asleep in this step still moved in it: it counts once more.
  const bool were_awake = others_awake;
  others_awake = false;
  const btAlignedObjectArray<btRigidBody*>& moving = world->getNonStaticRigidBodies();
  for (int i = 0; i < moving.size(); ++i) {
    const btRigidBody* b = moving[i];
    if (b != walker && !b->isKinematicObject() && b->isActive()) {
      others_awake = true;
      break;
    }
  }
  if (others_awake || were_awake) ++change_count;
}

namespace {

// Compares raw bytes, so 0 and -0 count as different. Such a mismatch costs only a new ray cast,
// never a wrong answer.
bool SameBits(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// True when the last ray can answer this one: same arguments bit for bit, same change_count, and
// each character exactly where it stood then. Only one ray is remembered, so two rays asked in
// turn keep replacing each other.
bool WorldState::RayMemoAnswers(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                bool hit_triggers) const {
  const RayMemo& m = ray_memo;
  if (!m.valid || m.change_count != change_count || m.layer_mask != layer_mask ||
      m.hit_triggers != hit_triggers || std::memcmp(&m.origin, &origin, sizeof origin) != 0 ||
      std::memcmp(&m.direction, &direction, sizeof direction) != 0 ||
      std::memcmp(&m.max_distance, &max_distance, sizeof max_distance) != 0 ||
      m.walkers.size() != static_cast<size_t>(characters.size()))
    return false;
  bool same = true;
  size_t i = 0;
  characters.ForEach([&](CharacterId, const std::unique_ptr<CharacterImpl>& c) {
    // The equal counts checked above keep the index in range. ForEach cannot be left early, so
    // after the first difference the remaining characters are only counted.
    if (same) same = SameBits(c->rigid()->getWorldTransform(), m.walkers[i]);
    ++i;
  });
  return same;
}

// Stores the question, the state of the world it was asked in and the answer. A null `ray` records
// a miss, which is remembered like a hit.
void WorldState::NoteRay(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                         bool hit_triggers, const btCollisionWorld::ClosestRayResultCallback* ray) {
  RayMemo& m = ray_memo;
  m.valid = true;
  m.origin = origin;
  m.direction = direction;
  m.max_distance = max_distance;
  m.layer_mask = layer_mask;
  m.hit_triggers = hit_triggers;
  m.change_count = change_count;
  m.walkers.clear();
  characters.ForEach([&](CharacterId, const std::unique_ptr<CharacterImpl>& c) {
    m.walkers.push_back(c->rigid()->getWorldTransform());
  });
  m.hit = ray != nullptr;
  // After a miss the fields below keep values from an older ray, so `hit` has to be read before
  // them.
  if (!ray) return;
  m.body = IdOf(ray->m_collisionObject);
  m.point = FromBt(ray->m_hitPointWorld);
  m.normal = FromBt(ray->m_hitNormalWorld).Normalized();
  // Bullet reports the hit as a fraction of the ray: 0.25 on a 20 unit ray is a distance of 5.
  m.distance = ray->m_closestHitFraction * max_distance;
}

// Finds what each trigger touches now and queues the difference from its `inside` list. If
// `inside` was {3, 7} and 7 and 9 touch now, 9 is reported as Entered, 3 as Left, and `inside`
// becomes {7, 9}.
void WorldState::UpdateTriggers() {
  for (BodyId t : triggers) {
    BodyRecord& trig = *bodies.Get(t);
    btPairCachingGhostObject* ghost = trig.ghost.get();
    scratch.clear();
    // The ghost's list is bounding-box overlap; the pair test decides actual touching.
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      btCollisionObject* other = ghost->getOverlappingObject(i);
      BodyId other_id = IdOf(other);
      const BodyRecord* o = bodies.Get(other_id);
      // Other triggers and static bodies are never reported, nor is an object that has no record
      // in the table.
      if (!o || o->trigger || o->kind == BodyKind::Static) continue;
      TouchCallback touch;
      world->contactPairTest(ghost, other, touch);
      if (touch.touching) scratch.push_back(other_id);
    }
    // Sorting makes the event order independent of the order in which Bullet lists overlaps. The
    // index alone is enough, since two living bodies cannot share a slot.
    std::sort(scratch.begin(), scratch.end(), [](BodyId a, BodyId b) { return a.index < b.index; });
    for (BodyId id : scratch)
      if (std::find(trig.inside.begin(), trig.inside.end(), id) == trig.inside.end())
        events.push_back({t, id, TriggerEventKind::Entered, trig.user, bodies.Get(id)->user});
    // The lookup needs no null test because RemoveBody has already taken destroyed bodies out of
    // `inside` and queued their Left events.
    for (BodyId id : trig.inside)
      if (std::find(scratch.begin(), scratch.end(), id) == scratch.end())
        events.push_back({t, id, TriggerEventKind::Left, trig.user, bodies.Get(id)->user});
    // Swapping keeps both buffers' memory in use; the old list now in `scratch` is cleared for the
    // next trigger.
    trig.inside.swap(scratch);
  }
}

}  // namespace internal

using internal::BodyRecord;
using internal::BodyRole;
using internal::FromBt;
using internal::ToBt;

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : state_(std::make_unique<internal::WorldState>(settings)) {}

// Defined here because destroying state_ needs the full WorldState type.
PhysicsWorld::~PhysicsWorld() = default;

// Adds the frame to the banked time and runs as many fixed steps as fit, returning their number.
// With a step of 1/60 s, a frame of 0.04 s runs two and banks about 0.0067 s for the next. A frame
// time of 0 is accepted and runs none.
int PhysicsWorld::Step(float frame_dt) {
  if (!(std::isfinite(frame_dt) && frame_dt >= 0)) {
    LogWarning("physics: Step ignored a negative or non-finite frame time");
    return 0;
  }
  const float fixed = state_->settings.fixed_dt;
  // A frame of exactly one fixed step must not miss it through rounding.
  const float tolerance = fixed * 1e-3f;
  state_->accumulator += frame_dt;
  int steps = 0;
  while (state_->accumulator >= fixed - tolerance) {
    if (steps == state_->settings.max_substeps) {
      // At the limit the remaining time is dropped. Kept, it would make the following frames run
      // extra steps too, and a slow game would fall further and further behind.
      state_->accumulator = 0;
      break;
    }
    state_->SubStep();
    // The tolerance lets a step start with slightly less than a full step banked, so the rest
    // could fall just below zero.
    state_->accumulator = std::max(0.0f, state_->accumulator - fixed);
    ++steps;
  }
  return steps;
}

// Runs one whole substep at once and leaves the time banked by Step untouched.
void PhysicsWorld::StepFixed() { state_->SubStep(); }

// Advances only Bullet's simulation: no vehicle or character work, no kinematic velocities applied
// and no trigger events queued.
void PhysicsWorld::StepBulletOnly() {
  const float dt = state_->settings.fixed_dt;
  state_->world->stepSimulation(dt, 0, dt);
}

float PhysicsWorld::fixed_dt() const { return state_->settings.fixed_dt; }

// The value is also kept in the settings, where SetUseGravity finds it when a body's gravity is
// switched back on. Bodies that opted out keep their zero gravity, and the others are woken so
// that resting ones feel the change.
void PhysicsWorld::SetGravity(Vec3 gravity) {
  state_->settings.gravity = gravity;
  state_->world->setGravity(ToBt(gravity));
  // Bodies take the world's gravity when added; the ones already there need it too.
  state_->bodies.ForEach([&](BodyId, BodyRecord& r) {
    if (r.rigid && r.kind == BodyKind::Dynamic && !(r.rigid->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      r.rigid->setGravity(ToBt(gravity));
      r.rigid->activate(true);
    }
  });
}

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  shapes.push_back(internal::MakeShape(def.shape));
  return state_->AddBody(def, std::move(shapes), BodyRole::Plain);
}

bool PhysicsWorld::DestroyBody(BodyId id) {
  BodyRecord* r = state_->Find(id, "DestroyBody");
  if (!r) return false;
  // The vehicle or character object still works with this body, so it may go only through
  // DestroyVehicle or DestroyCharacter, which end that object first.
  if (r->role != BodyRole::Plain) {
    LogWarning("physics: DestroyBody refused a vehicle's or character's body; destroy its owner instead");
    return false;
  }
  state_->RemoveBody(id);
  return true;
}

// Asks the table directly, so testing an old id logs no warning, unlike the getters below.
bool PhysicsWorld::IsValid(BodyId id) const { return state_->bodies.Get(id) != nullptr; }

BodyKind PhysicsWorld::GetKind(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetKind");
  return r ? r->kind : BodyKind::Static;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "IsTrigger");
  return r && r->trigger;
}

// Returns 0 for an unknown id, which a caller cannot tell from a stored 0.
uint64_t PhysicsWorld::GetUserValue(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetUserValue");
  return r ? r->user : 0;
}

bool PhysicsWorld::SetUserValue(BodyId id, uint64_t user) {
  BodyRecord* r = state_->Find(id, "SetUserValue");
  if (!r) return false;
  r->user = user;
  return true;
}

int PhysicsWorld::GetLayer(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetLayer");
  return r ? r->layer : 0;
}

Vec3 PhysicsWorld::GetPosition(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetPosition");
  return r ? FromBt(r->object()->getWorldTransform().getOrigin()) : Vec3{};
}

Quat PhysicsWorld::GetRotation(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetRotation");
  return r ? FromBt(r->object()->getWorldTransform().getRotation()) : Quat{};
}

Pose PhysicsWorld::GetPose(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetPose");
  if (!r) return {};
  const btTransform& t = r->object()->getWorldTransform();
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

bool PhysicsWorld::SetPosition(BodyId id, Vec3 position) {
  BodyRecord* r = state_->Find(id, "SetPosition");
  // The current rotation goes through SetTransform again unchanged, so finite checks, waking and
  // box updates work the same for all three setters.
  return r && state_->SetTransform(*r, position, FromBt(r->object()->getWorldTransform().getRotation()));
}

bool PhysicsWorld::SetRotation(BodyId id, Quat rotation) {
  BodyRecord* r = state_->Find(id, "SetRotation");
  return r && state_->SetTransform(*r, FromBt(r->object()->getWorldTransform().getOrigin()), rotation);
}

bool PhysicsWorld::SetTransform(BodyId id, Vec3 position, Quat rotation) {
  BodyRecord* r = state_->Find(id, "SetTransform");
  return r && state_->SetTransform(*r, position, rotation);
}

Vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetLinearVelocity");
  if (!r || !r->rigid) return {};
  // Gives back the velocity the game set, not one derived from movement, so a kinematic body moved
  // only by SetTransform reports zero here.
  if (r->kind == BodyKind::Kinematic) return r->kinematic_velocity;
  return FromBt(r->rigid->getLinearVelocity());
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetAngularVelocity");
  if (!r || !r->rigid) return {};
  if (r->kind == BodyKind::Kinematic) return r->kinematic_spin;
  return FromBt(r->rigid->getAngularVelocity());
}

namespace {

// Dynamic bodies take a velocity directly; kinematic ones keep it and move by it each step.
BodyRecord* MovableBody(internal::WorldState& state, BodyId id, Vec3 v, const char* operation) {
  BodyRecord* r = state.Find(id, operation);
  if (!r) return nullptr;
  if (!r->rigid || r->kind == BodyKind::Static) {
    LogWarning(std::string("physics: ") + operation + " ignored on a static body or trigger");
    return nullptr;
  }
  if (!internal::Finite(v)) {
    LogWarning(std::string("physics: ") + operation + " refused a non-finite velocity");
    return nullptr;
  }
  return r;
}

}  // namespace

bool PhysicsWorld::SetLinearVelocity(BodyId id, Vec3 velocity) {
  BodyRecord* r = MovableBody(*state_, id, velocity, "SetLinearVelocity");
  if (!r) return false;
  if (r->kind == BodyKind::Kinematic) {
    // Only stored here; the next SubStep turns it into a new target placement. It stays in force
    // until it is set again, and zero stops the body.
    r->kinematic_velocity = velocity;
  } else {
    r->rigid->setLinearVelocity(ToBt(velocity));
    // Bullet does not move a sleeping body even when it has a velocity, so it has to be woken.
    r->rigid->activate(true);
  }
  return true;
}

bool PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 radians_per_second) {
  BodyRecord* r = MovableBody(*state_, id, radians_per_second, "SetAngularVelocity");
  if (!r) return false;
  if (r->kind == BodyKind::Kinematic) {
    r->kinematic_spin = radians_per_second;
  } else {
    r->rigid->setAngularVelocity(ToBt(radians_per_second));
    r->rigid->activate(true);
  }
  return true;
}

float PhysicsWorld::GetDrag(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetDrag");
  return r ? r->drag : 0.0f;
}

// False means only that the id was refused. A negative or non-finite drag is replaced by 0 and
// still returns true.
bool PhysicsWorld::SetDrag(BodyId id, float drag) {
  BodyRecord* r = state_->Find(id, "SetDrag");
  if (!r) return false;
  state_->SetDrag(*r, drag);
  return true;
}

bool PhysicsWorld::GetUseGravity(BodyId id) const {
  const BodyRecord* r = state_->Find(id, "GetUseGravity");
  // The Bullet flag is the only record of this setting. Static and kinematic bodies and triggers
  // give false.
  return r && r->rigid && r->kind == BodyKind::Dynamic && !(r->rigid->getFlags() & BT_DISABLE_WORLD_GRAVITY);
}

bool PhysicsWorld::SetUseGravity(BodyId id, bool use_gravity) {
  BodyRecord* r = state_->Find(id, "SetUseGravity");
  if (!r) return false;
  if (!r->rigid || r->kind != BodyKind::Dynamic) {
    LogWarning("physics: SetUseGravity ignored on a body that is not dynamic");
    return false;
  }
  state_->SetUseGravity(*r, use_gravity);
  return true;
}

// Counts every record, including triggers and the bodies that belong to vehicles and characters.
int PhysicsWorld::body_count() const { return state_->bodies.size(); }

// Answers from the remembered ray when it still holds, otherwise casts and remembers the result;
// both ways then read the hit from the memo. `direction` may have any length other than zero,
// since it is normalized, and distances are in world units.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                uint32_t layer_mask, bool hit_triggers) const {
  if (!internal::Finite(origin) || !internal::Finite(direction) || !std::isfinite(max_distance)) {
    LogWarning("physics: Raycast refused a non-finite ray");
    return std::nullopt;
  }
  Vec3 dir = direction.Normalized();
  if (max_distance <= 0 || dir.Length() < 0.5f || layer_mask == 0) return std::nullopt;
  // A reference, not a copy: NoteRay rewrites the same object, so the reads below see the fresh
  // answer.
  const internal::WorldState::RayMemo& memo = state_->ray_memo;
  if (!state_->RayMemoAnswers(origin, direction, max_distance, layer_mask, hit_triggers)) {
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * max_distance);
    internal::LayerRayCallback ray(from, to, layer_mask, hit_triggers, nullptr);
    state_->world->rayTest(from, to, ray);
    state_->NoteRay(origin, direction, max_distance, layer_mask, hit_triggers, ray.hasHit() ? &ray : nullptr);
  }
  if (!memo.hit) return std::nullopt;
  RaycastHit hit;
  hit.body = memo.body;
  hit.point = memo.point;
  hit.normal = memo.normal;
  hit.distance = memo.distance;
  // Read from the body now rather than from the memo, because SetUserValue does not raise
  // change_count and a remembered value could be out of date.
  if (const BodyRecord* r = state_->bodies.Get(hit.body)) hit.user = r->user;
  return hit;
}

// Hands over the events of all substeps since the last call, oldest first, and leaves the queue
// empty, so each event is delivered once.
std::vector<TriggerEvent> PhysicsWorld::DrainTriggerEvents() {
  std::vector<TriggerEvent> out;
  out.swap(state_->events);
  return out;
}

// Creates the chassis body first and then the vehicle that drives it, which needs the finished
// body's id.
VehicleId PhysicsWorld::CreateVehicle(const VehicleDef& def) {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  auto compound = std::make_unique<btCompoundShape>();
  Vec3 h = def.chassis_half_extents;
  h = {internal::PositiveOr(h.x, 0.9f, "chassis half extent"),
       internal::PositiveOr(h.y, 0.45f, "chassis half extent"),
       internal::PositiveOr(h.z, 2.1f, "chassis half extent")};
  auto box = std::make_unique<btBoxShape>(ToBt(h));
  Vec3 offset = internal::Finite(def.chassis_offset) ? def.chassis_offset : Vec3{};
  // A Bullet body turns about its shape's origin. Wrapping the box in a compound lets it sit off
  // that origin, for example higher, so that the centre of mass lies low in the car.
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(offset)), box.get());
  // The compound goes first because AddBody uses shapes[0]. It only points to the box and does not
  // own it, so the box follows in the list and lives as long as the body.
  shapes.push_back(std::move(compound));
  shapes.push_back(std::move(box));

  BodyDef body;
  body.kind = BodyKind::Dynamic;
  body.position = def.position;
  body.rotation = def.rotation;
  body.mass = def.mass;
  body.friction = def.friction;
  body.drag = def.drag;
  body.layer = def.layer;
  body.mask = def.mask;
  body.user = def.user;
  BodyId chassis = state_->AddBody(body, std::move(shapes), BodyRole::VehicleChassis);
  return state_->vehicles.Insert(std::make_unique<internal::VehicleImpl>(*state_, chassis, def));
}

bool PhysicsWorld::DestroyVehicle(VehicleId id) {
  auto vehicle = state_->vehicles.Take(id);
  if (!vehicle) {
    LogWarning("physics: DestroyVehicle refused a stale or null vehicle id");
    return false;
  }
  BodyId chassis = (*vehicle)->chassis();
  // The vehicle goes before its chassis, because it was built on that body and must not outlive
  // it.
  vehicle->reset();
  state_->RemoveBody(chassis);
  return true;
}

// Returns null without a warning for a stale id. The pointer belongs to the table and is good only
// until the vehicle is destroyed.
Vehicle* PhysicsWorld::GetVehicle(VehicleId id) {
  auto* v = state_->vehicles.Get(id);
  return v ? v->get() : nullptr;
}

const Vehicle* PhysicsWorld::GetVehicle(VehicleId id) const {
  auto* v = state_->vehicles.Get(id);
  return v ? v->get() : nullptr;
}

CharacterId PhysicsWorld::CreateCharacter(const CharacterDef& def) {
  float radius = internal::PositiveOr(def.radius, 0.35f, "character radius");
  // Keeps the capsule slightly taller than its two caps: radius 0.5 with height 0.8 is raised to
  // 1.01.
  float height = std::max(internal::PositiveOr(def.height, 1.8f, "character height"), 2 * radius + 0.01f);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  shapes.push_back(std::make_unique<btCapsuleShape>(radius, height - 2 * radius));
  BodyDef body;
  body.kind = BodyKind::Dynamic;
  // The definition gives the point under the character, while Bullet places a capsule by its
  // centre: a height of 1.8 lifts the body by 0.9.
  body.position = def.position + Vec3{0, height * 0.5f, 0};
  body.mass = def.mass;
  body.friction = 0;  // walking sets the velocity; friction would only make it stick to walls
  body.angular_drag = 0;
  body.layer = def.layer;
  body.mask = def.mask;
  body.user = def.user;
  BodyId id = state_->AddBody(body, std::move(shapes), BodyRole::Character);
  // The controller gets the corrected sizes, so that it works with the same capsule the body
  // really has.
  CharacterDef fixed = def;
  fixed.radius = radius;
  fixed.height = height;
  return state_->characters.Insert(std::make_unique<internal::CharacterImpl>(*state_, id, fixed));
}

bool PhysicsWorld::DestroyCharacter(CharacterId id) {
  auto character = state_->characters.Take(id);
  if (!character) {
    LogWarning("physics: DestroyCharacter refused a stale or null character id");
    return false;
  }
  BodyId body = (*character)->body();
  // As with vehicles, the controller is destroyed while its body still exists, and the body is
  // removed afterwards.
  character->reset();
  state_->RemoveBody(body);
  return true;
}

// Null for a stale id, with no warning; the table keeps ownership, so the pointer must not be held
// past DestroyCharacter.
Character* PhysicsWorld::GetCharacter(CharacterId id) {
  auto* c = state_->characters.Get(id);
  return c ? c->get() : nullptr;
}

const Character* PhysicsWorld::GetCharacter(CharacterId id) const {
  auto* c = state_->characters.Get(id);
  return c ? c->get() : nullptr;
}

}  // namespace engine::physics
