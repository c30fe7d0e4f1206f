// FirstPersonController: walking, looking and footsteps over the physics layer's Character.
#include "engine/physics/first_person_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/physics/character.h"

namespace engine::physics {
namespace {

// Limits pitch to the range -80 to 80, so 95 becomes 80. A NaN would pass through std::clamp
// unchanged, so non-finite input becomes level instead.
float ClampPitch(float degrees) {
  return std::isfinite(degrees)
             ? std::clamp(degrees, -FirstPersonController::kMaxPitch, FirstPersonController::kMaxPitch)
             : 0.0f;
}

}  // namespace

Character* FirstPersonController::character() const {
  if (id_.IsNull()) return nullptr;
  PhysicsModule* physics = CurrentPhysics();
  return physics ? physics->world().GetCharacter(id_) : nullptr;
}

void FirstPersonController::OnEnable() {
  PhysicsModule* physics = CurrentPhysics();
  // A non-null id means a character already exists; creating another would overwrite the only
  // handle to it.
  if (!physics || !id_.IsNull()) return;
  yaw_ = transform().rotation().ToEuler().y;
  if (SceneObject* pivot = cameraPivot.get())
    pitch_ = ClampPitch(pivot->transform.local_rotation.ToEuler().x);
  ApplyLook();
  CharacterDef def;
  def.position = transform().position();
  def.yaw_degrees = yaw_;
  def.radius = radius;
  def.height = height;
  def.walk_speed = walkSpeed;
  def.layer = scene_object()->layer;
  // The same instance id keys the module's entry for this component, which lets trigger events and
  // ray hits find their way back to it.
  def.user = instance_id();
  id_ = physics->world().CreateCharacter(def);
  // Recording the starting position keeps the first PushTransform from seeing a move and
  // teleporting.
  synced_position_ = transform().position();
  physics->Track(*this, *this);
}

void FirstPersonController::OnDisable() {
  if (!id_.IsNull()) {
    if (PhysicsModule* physics = CurrentPhysics()) {
      physics->world().DestroyCharacter(id_);
      physics->Untrack(*this);
    }
    // Cleared even when the module is gone, since OnEnable creates a character only while the id
    // is null.
    id_ = {};
  }
  if (audio::AudioSource* steps = footsteps.get(); steps && steps->isPlaying()) steps->Stop();
}

void FirstPersonController::ReadControls() {
  const Time& time = GetTime();
  if (controls_frame_ == time.frame_count) return;  // once a frame
  controls_frame_ = time.frame_count;
  if (beforeControls) beforeControls();
  // Code that turned the root since the last frame sets the heading.
  if (transform().rotation() != synced_rotation_) yaw_ = transform().rotation().ToEuler().y;
  const input::Input& in = input::GetInput();
  // Mouse motion turns by the distance moved; a held value (a stick) by the game time held.
  const float held_scale = time.delta_time * 60.0f;
  const auto turn = [&](std::string_view axis) {
    float motion = 0;
    const float value = in.GetAxis(axis, &motion);
    return (motion + (value - motion) * held_scale) * lookSensitivity;
  };
  yaw_ = std::remainder(yaw_ + turn("LookX"), 360.0f);
  pitch_ = ClampPitch(pitch_ - turn("LookY"));
  ApplyLook();
  // Scenes are drawn with +x to the right of a camera facing +z; the Character takes right
  // as -x there, so the sideways input is mirrored into its terms.
  if (Character* c = character()) c->SetMoveInput(in.GetAxis("MoveForward"), -in.GetAxis("MoveRight"), yaw_);
}

void FirstPersonController::Update() {
  // Read before the physics steps while in the world; without a body, here.
  ReadControls();
  UpdateFootsteps(input::GetInput().GetAxis("MoveForward"));
}

void FirstPersonController::UpdateFootsteps(float forward_input) {
  if (FootSoundMute) return;
  audio::AudioSource* steps = footsteps.get();
  if (!steps) return;
  const bool playing = steps->isPlaying();
  // Starts the source only when it is silent, so holding the key does not restart the sound every
  // frame.
  if (forward_input != 0 && !playing) {
    steps->Play();
  } else if (forward_input == 0 && playing) {
    steps->Stop();
  }
}

void FirstPersonController::ApplyLook() {
  // Compared bit for bit, so a turn is reused only for the very angle it was made from.
  const auto turn = [](LookTurn& t, float degrees, Vec3 euler) -> const Quat& {
    if (!t.made || std::memcmp(&t.degrees, &degrees, sizeof degrees) != 0) {
      t.turn = Quat::Euler(euler);
      t.degrees = degrees;
      t.made = true;
    }
    return t.turn;
  };
  // A still look writes nothing: its transforms are then not listed as moved, and nothing that
  // follows them works anything out again.
  const Quat& heading = turn(yaw_turn_, yaw_, {0, yaw_, 0});
  if (transform().parent() || transform().local_rotation != heading) transform().SetRotation(heading);
  synced_rotation_ = transform().rotation();
  if (SceneObject* pivot = cameraPivot.get()) {
    const Quat& tilt = turn(pitch_turn_, pitch_, {pitch_, 0, 0});
    if (pivot->transform.local_rotation != tilt) pivot->transform.SetLocalRotation(tilt);
  }
}

Vec3 FirstPersonController::EyePosition() const {
  if (SceneObject* pivot = cameraPivot.get()) return pivot->transform.position();
  // Without a pivot the eye sits at nine tenths of the height: 1.62 above the feet for the default
  // 1.8.
  return transform().position() + Vec3{0, height * 0.9f, 0};
}

void FirstPersonController::LookAt(Vec3 point) {
  // Twice: turning moves a pivot that sits off the turning axis.
  for (int pass = 0; pass < 2; ++pass) {
    const Vec3 d = point - EyePosition();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // The negated test also rejects a NaN distance, leaving the current look untouched.
    if (!(d.Length() > 1e-4f) || !std::isfinite(flat)) return;
    // A point straight above or below has no heading, so yaw is kept. Otherwise +z gives 0 and +x
    // gives 90.
    if (flat > 1e-6f) yaw_ = std::atan2(d.x, d.z) * kRadToDeg;
    pitch_ = ClampPitch(std::atan2(-d.y, flat) * kRadToDeg);
    ApplyLook();
  }
}

void FirstPersonController::LookAtObject(SceneObject* target) {
  if (target) LookAt(target->transform.position());
}

void FirstPersonController::Teleport(Vec3 feet_position, Quat rotation) {
  const Vec3 e = rotation.ToEuler();
  yaw_ = e.y;
  pitch_ = ClampPitch(e.x);
  transform().SetPosition(feet_position);
  ApplyLook();
  // Marks the move as already handled; otherwise the next PushTransform would teleport the
  // character again.
  synced_position_ = transform().position();
  if (Character* c = character()) c->Teleport(feet_position, yaw_);
}

void FirstPersonController::SetWalkSpeed(float metres_per_second) {
  // Stored even without a character, because OnEnable passes it to the next one created.
  walkSpeed = metres_per_second;
  if (Character* c = character()) c->SetWalkSpeed(metres_per_second);
}

void FirstPersonController::PushTransform(PhysicsWorld& world) {
  Character* c = world.GetCharacter(id_);
  if (!c) return;
  ReadControls();  // before every frame's steps (the walker watches no transform)
  const Quat rotation = transform().rotation();
  if (rotation != synced_rotation_) {
    yaw_ = rotation.ToEuler().y;
    ApplyLook();
  }
  const Vec3 position = transform().position();
  if (position == synced_position_) return;
  synced_position_ = position;
  c->Teleport(position, yaw_);
}

void FirstPersonController::PullTransform(PhysicsWorld& world) {
  Character* c = world.GetCharacter(id_);
  if (!c) return;
  // A walker at rest is where its object already stands (see Character): nothing to write.
  const Vec3 feet = c->position();
  if (transform().parent() || transform().local_position != feet) transform().SetPosition(feet);
  synced_position_ = transform().position();
}

}  // namespace engine::physics
