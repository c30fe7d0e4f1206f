/*
 * Turns the player's position in a running level into stealth feedback: a warning bar, side
 * arrows, voices with captions, fading patches and a footstep ring. Update measures the distance
 * to the triggers of residents and alarms and remembers the nearest of each. When the loss signal
 * arrives, Record uses those remembered objects to turn the camera to the cause. Signals reach the
 * watch through Instance, so only the watch that holds it reacts. The functions in the stealth
 * namespace keep no state and work on plain numbers.
 */
#include "game/mission/hud/stealth_watch.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/first_person_controller.h"
#include "engine/render/shape.h"
#include "engine/ui/graphic.h"
#include "game/mission/burglary/gas_range.h"
#include "game/mission/game_controller.h"
#include "game/state/game_manager_utility.h"
#include "game/state/progress.h"
#include "game/state/settings_link.h"

using engine::SceneObject;
using engine::Vec3;

engine::Ref<StealthWatch> StealthWatch::Instance;

namespace stealth {

// Moves the point into the box's own frame and measures how far it lies past each face, so a point
// inside gives 0. With half sizes of 1 and a local point (4, 0, 5) the excesses are 3, 0 and 4,
// and the distance is 5. A result that is not finite counts as very far.
float DistanceToBox(Vec3 p, Vec3 centre, engine::Quat rotation, Vec3 half) {
  const Vec3 local = rotation.Inverse().Rotate(p - centre);
  const float dx = std::max(std::fabs(local.x) - std::fabs(half.x), 0.0f);
  const float dy = std::max(std::fabs(local.y) - std::fabs(half.y), 0.0f);
  const float dz = std::max(std::fabs(local.z) - std::fabs(half.z), 0.0f);
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  return std::isfinite(d) ? d : 1e9f;
}

// Rises linearly from 0 at the range to 1 at contact: distance 1 with range 4 gives 0.75.
float WarningLevel(float distance, float range) {
  // The negated test also catches NaN, which must give no warning rather than a full one.
  if (!(distance > 0)) return std::isnan(distance) ? 0.0f : 1.0f;
  if (!(range > 0) || distance >= range) return 0.0f;
  return 1.0f - distance / range;
}

// Full strength up to near_m, then linear down to the floor at far_m. With near 2, far 6, floor
// 0.2 and distance 4, t is 0.5 and the result 0.6. If far_m is not beyond near_m, the fade becomes
// a step at near_m.
float PatchFade(float distance, float near_m, float far_m, float floor) {
  floor = std::clamp(std::isfinite(floor) ? floor : 0.0f, 0.0f, 1.0f);
  if (!(distance > near_m)) return 1.0f;
  if (!(far_m > near_m) || distance >= far_m) return floor;
  const float t = (distance - near_m) / (far_m - near_m);
  return 1.0f + (floor - 1.0f) * t;
}

// Gives -1 for left, 1 for right and 0 while in view; an angle exactly on the edge counts as in
// view.
int OffScreenSide(float angle_deg, float half_view_deg) {
  if (!std::isfinite(angle_deg) || std::fabs(angle_deg) <= half_view_deg) return 0;
  return angle_deg < 0 ? -1 : 1;
}

}  // namespace stealth

namespace {

void SetActive(const engine::Ref<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get(); p && p->active_self() != on) p->SetActive(on);
}

// Distance from `p` to the bounds of every live trigger collider under `root`.
float DistanceToTriggers(SceneObject* root, Vec3 p) {
  // This value means nothing is near: it is also the answer for a null or inactive root and for
  // one without live triggers.
  float best = 1e9f;
  if (!root || !root->active_in_hierarchy()) return best;
  std::vector<engine::physics::Collider*> colliders;
  root->GetComponentsInChildren(colliders);
  for (auto* c : colliders) {
    if (!c->isTrigger || !c->IsActiveAndEnabled()) continue;
    const engine::Transform& t = c->scene_object()->transform;
    const Vec3 scale = t.lossy_scale();
    Vec3 half;
    // A shape other than a box is measured as a box too, made from its radius and half its height.
    if (c->shape == engine::physics::ColliderShape::Box)
      half = {c->size.x * scale.x / 2, c->size.y * scale.y / 2, c->size.z * scale.z / 2};
    else
      half = {c->radius * scale.x, c->height * scale.y / 2, c->radius * scale.z};
    // The collider's offset is local, so it is scaled and turned with the object before being
    // added to its position.
    const Vec3 centre = t.position() + t.rotation().Rotate({c->center.x * scale.x, c->center.y * scale.y,
                                                            c->center.z * scale.z});
    best = std::min(best, stealth::DistanceToBox(p, centre, t.rotation(), half));
  }
  return best;
}

}  // namespace

void StealthWatch::OnCreate() {
  // Taken at creation: a loss can come while the walking HUD is hidden (the clock while driving).
  if (Instance) return;
  Instance = this;
  loss_listener_ = MissionSignals::Lost().Listen([](LossCause cause) { NoteLoss(cause); });
  gas_listener_ = MissionSignals::Gassed().Listen([] { NoteGassed(); });
}

StealthWatch::~StealthWatch() {
  MissionSignals::Lost().Leave(loss_listener_);
  MissionSignals::Gassed().Leave(gas_listener_);
}

void StealthWatch::Start() {
  SetActive(WarningPanel, false);
  SetActive(ArrowLeft, false);
  SetActive(ArrowRight, false);
  SetActive(CaptionPanel, false);
  if (auto* ring = FootstepRing.get()) ring->scene_object()->SetActive(false);
}

void StealthWatch::OnDestroy() {
  // A watch that did not take Instance must not clear it for the one that did.
  if (Instance.get() == this) Instance.reset();
  MissionSignals::Lost().Leave(loss_listener_);
  MissionSignals::Gassed().Leave(gas_listener_);
  // Zeroed so that the destructor does not hand back the same tokens a second time.
  loss_listener_ = gas_listener_ = 0;
}

SceneObject* StealthWatch::Player() const {
  GameController* gc = GameController::Instance.get();
  SceneObject* p = gc ? gc->FPS_Player.get() : nullptr;
  return p && p->active_in_hierarchy() ? p : nullptr;
}

const std::string& StealthWatch::CauseTextFor(LossCause cause) const {
  // A reference is returned, so the empty text has to outlive the call.
  static const std::string kNone;
  switch (cause) {
    case LossCause::AlarmMat:
      return AlarmCause;
    case LossCause::Resident:
      return ResidentCause;
    case LossCause::Clock:
      return ClockCause;
    case LossCause::None:
      break;
  }
  return kNone;
}

void StealthWatch::NoteLoss(LossCause cause) {
  if (StealthWatch* w = Instance.get()) w->Record(cause);
}

void StealthWatch::Record(LossCause cause) {
  // The first cause of a loss is the one that fired; later contacts change nothing.
  if (cause_ != LossCause::None || cause == LossCause::None) return;
  cause_ = cause;
  engine::Log("Caught: " + CauseTextFor(cause));
  if (auto* label = CauseText.get()) label->SetText(CauseTextFor(cause));
  // The camera turns to what fired and holds there until the failure panel.
  SceneObject* target = cause == LossCause::Resident   ? nearest_resident_.get()
                        : cause == LossCause::AlarmMat ? nearest_alarm_.get()
                                                       : nullptr;
  // The clock has no target, so a loss on time leaves the camera alone.
  if (SceneObject* player = Player(); player && target)
    if (auto* fps = player->GetComponent<engine::physics::FirstPersonController>()) fps->LookAtObject(target);
}

void StealthWatch::ResetWatch() {
  cause_ = LossCause::None;
  if (auto* label = CauseText.get()) label->SetText("");
}

// One signal marks the whole level as gassed: each resident in the list is laid down and its zone
// recoloured.
void StealthWatch::NoteGassed() {
  StealthWatch* w = Instance.get();
  GameController* gc = GameController::Instance.get();
  const Level_Data* R = gc ? gc->CurrentLevelData() : nullptr;
  if (!w || !R) return;
  w->gassed_ = true;
  for (const auto& person : R->PersonObject) {
    SceneObject* p = person.get();
    if (!p) continue;
    // Lying down: the body and head turn onto the floor beside the patch's centre.
    const Vec3 at = p->transform.position();
    const engine::Quat turn = p->transform.rotation();
    if (SceneObject* body = p->FindChild("Body"))
      body->transform.SetPositionAndRotation(at + Vec3{0, 0.45f, 0}, turn * engine::Quat::Euler({0, 0, 90}));
    // The offset turns with the resident, so the head lands on the same side whichever way they
    // face.
    if (SceneObject* head = p->FindChild("Head"))
      head->transform.SetPosition(at + turn.Rotate({1.3f, 0.3f, 0}));
    if (SceneObject* zone = p->FindChild("CatchZone")) {
      std::vector<engine::render::Shape*> shapes;
      zone->GetComponentsInChildren(shapes, true);
      for (auto* s : shapes) {
        // Alpha is kept because FadePatches controls it, and a patch not yet collected still needs
        // its designed value.
        const float a = s->color.a;
        s->color = w->SleeperColour;
        s->color.a = a;
      }
    }
  }
}

void StealthWatch::FadePatches(Vec3 player) {
  for (auto& [shape, base] : patches_) {
    engine::render::Shape* s = shape.get();
    if (!s) continue;
    const Vec3 d = s->scene_object()->transform.position() - player;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Computed from the stored base, not the current alpha, or the fade would compound each frame.
    s->color.a = base * stealth::PatchFade(flat, FadeNear, FadeFar, FadeFloor);
  }
}

// Sets clip and volume for each resident's voice and returns the caption of the nearest one in
// earshot, or an empty string.
std::string StealthWatch::Voices(const std::vector<engine::Ref<SceneObject>>& residents, Vec3 player) {
  std::string caption;
  float nearest = VoiceRange;
  for (size_t i = 0; i < residents.size(); ++i) {
    SceneObject* o = residents[i].get();
    SceneObject* voice = o && o->active_in_hierarchy() ? o->FindChild("Voice") : nullptr;
    auto* source = voice ? voice->GetComponent<engine::audio::AudioSource>() : nullptr;
    if (!source) continue;
    // Without a snore clip, gassed residents keep their ordinary clip and caption.
    const bool asleep = gassed_ && !SnoreClip.empty();
    // The index wraps, so with two clips the third resident gets the first one again.
    const std::string* clip = asleep               ? &SnoreClip
                              : VoiceClips.empty() ? nullptr
                                                   : &VoiceClips[i % VoiceClips.size()];
    if (!clip) continue;
    const Vec3 d = o->transform.position() - player;
    const float dist = std::sqrt(d.x * d.x + d.z * d.z);
    // At distance 2 with a range of 8 the level is 0.75, which makes the volume 0.6.
    const float level = VoiceRange > 0 ? std::clamp(1.0f - dist / VoiceRange, 0.0f, 1.0f) : 0.0f;
    if (source->clip != *clip) {
      source->SetClip(*clip);
      source->SetLoop(true);
      if (level > 0) source->Play();
    } else if (level > 0 && !source->isPlaying()) {
      source->Play();
    }
    source->SetVolume(0.8f * level);
    // Remembered once each, so SilenceVoices can reach them after the level's list is gone.
    if (std::none_of(voices_.begin(), voices_.end(), [source](const auto& v) { return v.get() == source; }))
      voices_.emplace_back(source);
    if (level > 0 && dist < nearest) {
      nearest = dist;
      if (asleep)
        caption = SnoreCaption;
      else if (!VoiceCaptions.empty())
        caption = VoiceCaptions[i % VoiceCaptions.size()];
    }
  }
  return caption;
}

void StealthWatch::SilenceVoices() {
  // Only the volume drops; the source is not stopped, and the next Voices call sets its volume
  // again.
  for (auto& v : voices_)
    if (auto* s = v.get(); s && s->volume > 0) s->SetVolume(0);
}

void StealthWatch::Update() {
  GameManager_Utility& session = GameManager_Utility::Instance();
  // The session must already count as lost when this runs after a loss, or the recorded cause is
  // wiped.
  if (cause_ != LossCause::None && !session.IsLost()) ResetWatch();
  // The gassed state outlasts a loss and ends once the phase leaves OnMission.
  if (!session.IsLost() && gassed_ && session.GameState != GamePhase::OnMission) gassed_ = false;

  GameController* gc = GameController::Instance.get();
  const Level_Data* R = gc ? gc->CurrentLevelData() : nullptr;
  SceneObject* player = Player();
  // Reset each frame so that old distances cannot keep a warning up.
  resident_distance_ = alarm_distance_ = 1e9f;
  warning_ = 0;
  bool left = false, right = false;
  if (R && player && session.GameState == GamePhase::OnMission) {
    const Vec3 p = player->transform.position() + Vec3{0, 0.9f, 0};
    const Vec3 fwd = player->transform.rotation().Rotate({0, 0, 1});
    // Cleared only while measuring, so outside a mission the last nearest objects stay available
    // to Record.
    nearest_resident_.reset();
    nearest_alarm_.reset();
    for (const auto& person : R->PersonObject) {
      SceneObject* o = person.get();
      // A gassed resident catches no one: no warning, no arrow.
      const GasRange* gas = o ? o->GetComponent<GasRange>() : nullptr;
      const bool asleep = gas && gas->asleep();
      const float d = asleep ? 1e9f : DistanceToTriggers(o, p);
      // The strict test keeps gassed, inactive and missing residents, all at 1e9, from becoming
      // the nearest.
      if (d < resident_distance_) {
        resident_distance_ = d;
        nearest_resident_ = o;
      }
      if (!o || !o->active_in_hierarchy()) continue;
      // Patches are collected once per resident zone, with their designed alpha.
      if (SceneObject* zone = o->FindChild("CatchZone")) {
        std::vector<engine::render::Shape*> shapes;
        zone->GetComponentsInChildren(shapes, true);
        for (auto* s : shapes) {
          const bool known = std::any_of(patches_.begin(), patches_.end(),
                                         [s](const auto& e) { return e.first.get() == s; });
          if (!known) patches_.emplace_back(s, s->color.a);
        }
      }
      const Vec3 to = o->transform.position() - player->transform.position();
      const float flat = std::sqrt(to.x * to.x + to.z * to.z);
      // Almost on top of the player a resident has no useful direction, so no arrow is raised.
      if (!asleep && flat < ArrowRange && flat > 0.01f) {
        // Angle from the view direction to the resident, positive to the right.
        const float cross = fwd.z * to.x - fwd.x * to.z;
        const float dot = fwd.x * to.x + fwd.z * to.z;
        // Facing +z, a resident at offset (1, 0, 1) gives cross 1 and dot 1, so 45 degrees; one at
        // (-1, 0, 0) gives -90, to the left.
        const float angle = std::atan2(cross, dot) * 57.29578f;
        const int side = stealth::OffScreenSide(angle, HalfViewDegrees);
        left = left || side < 0;
        right = right || side > 0;
      }
    }
    for (const auto& alarm : R->alarmTrigers) {
      const float d = DistanceToTriggers(alarm.get(), p);
      if (d < alarm_distance_) {
        alarm_distance_ = d;
        nearest_alarm_ = alarm.get();
      }
    }
    // Runs after the loop has collected new patches, so their designed alpha is read before the
    // first fade.
    FadePatches(player->transform.position());
    caption_ = session.IsLost() ? std::string() : Voices(R->PersonObject, player->transform.position());
    warning_ = std::max(stealth::WarningLevel(resident_distance_, WarnRange),
                        stealth::WarningLevel(alarm_distance_, WarnRange));
  }

  const bool lost = session.IsLost();
  if (!R || !player || session.GameState != GamePhase::OnMission || lost) {
    caption_.clear();
    SilenceVoices();
  }
  const bool show_caption = !caption_.empty() && SettingsLink::Captions();
  SetActive(CaptionPanel, show_caption);
  if (auto* text = CaptionText.get(); text && show_caption) text->SetText(caption_);
  SetActive(WarningPanel, warning_ > 0 && !lost);
  if (auto* fill = WarningFill.get()) fill->SetFillAmount(warning_);
  // On equal distances the resident's text wins.
  if (auto* text = WarningText.get(); text && warning_ > 0)
    text->SetText(resident_distance_ <= alarm_distance_ ? ResidentWarning : AlarmWarning);
  SetActive(ArrowLeft, left && !lost);
  SetActive(ArrowRight, right && !lost);

  // The footstep ring: while the walking player moves and has no quiet shoes.
  bool walking = false;
  if (player) {
    const Vec3 now = player->transform.position();
    // The first frame with a player has nothing to compare with, so appearing somewhere does not
    // count as a step.
    if (has_last_) {
      const Vec3 d = now - last_player_;
      // Both sides are squared: the limit is a horizontal move of 0.001 in one frame.
      walking = d.x * d.x + d.z * d.z > 1e-6f;
    }
    last_player_ = now;
    has_last_ = true;
  } else {
    has_last_ = false;
  }
  const bool audible = walking && !lost && session.GameState == GamePhase::OnMission &&
                       !Progress::EnsureLoaded().FootSoundMute;
  if (auto* ring = FootstepRing.get()) {
    SceneObject* o = ring->scene_object();
    if (o->active_self() != audible) o->SetActive(audible);
    if (audible) {
      // The phase wraps twice a second, and each time the alpha falls from 0.8 towards 0.35.
      ring_phase_ = std::fmod(ring_phase_ + engine::GetTime().delta_time * 2.0f, 1.0f);
      ring->color.a = 0.35f + 0.45f * (1.0f - ring_phase_);
    }
  }
}
