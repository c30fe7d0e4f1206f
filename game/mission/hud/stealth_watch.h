// Makes the rules of being caught readable: each frame it measures how near the walking
// player is to the running level's catch volumes (the residents' trigger zones) and alarm
// triggers, fills a HUD warning bar, points arrows at residents just out of view, pulses a
// footstep ring while the player walks without quiet shoes, fades the residents' floor
// patches with distance, and names what fired when the mission is lost. It changes no
// rule: the triggers themselves still decide.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "game/mission/mission_signals.h"

namespace engine::ui {
class Image;
class TextLabel;
}  // namespace engine::ui
namespace engine::render {
class Shape;
}
namespace engine::physics {
class Collider;
}
namespace engine::audio {
class AudioSource;
}

namespace stealth {
// Distance from `p` to an oriented box (centre, rotation, half sizes); 0 on or inside it.
float DistanceToBox(engine::Vec3 p, engine::Vec3 centre, engine::Quat rotation, engine::Vec3 half);
// The warning bar's fill for a distance to a volume's bounds: 1 at the bounds or inside,
// falling linearly to 0 at `range` metres and beyond. A range of 0 or less warns only inside.
float WarningLevel(float distance, float range);
// The alpha multiplier of a floor patch seen from `distance` metres: 1 up to `near`,
// down to `floor` at `far` and beyond.
float PatchFade(float distance, float near_m, float far_m, float floor);
// Which screen edge a resident lies beyond, from the angle between the view direction and
// the direction to it (degrees, positive to the right): -1 left, +1 right, 0 in view.
int OffScreenSide(float angle_deg, float half_view_deg);
}  // namespace stealth

class StealthWatch : public engine::Behaviour {
  SW_COMPONENT(StealthWatch)

  // The running watch; taken on creation.
  static engine::Ref<StealthWatch> Instance;

  // ---- designer slots
  engine::Ref<engine::SceneObject> WarningPanel;   // shown while any volume is near
  engine::Ref<engine::ui::Image> WarningFill;      // horizontal fill 0..1
  engine::Ref<engine::ui::TextLabel> WarningText;  // names the nearest volume
  engine::Ref<engine::SceneObject> ArrowLeft;      // residents beyond the left edge
  engine::Ref<engine::SceneObject> ArrowRight;
  engine::Ref<engine::ui::Image> FootstepRing;   // pulses while footsteps can be heard
  engine::Ref<engine::ui::TextLabel> CauseText;  // on the failure panel
  // Residents' voices: each resident's "Voice" child plays one of VoiceClips (by its place in
  // the level's list), or SnoreClip once gassed, louder as the player nears; the caption of
  // the nearest one shows while captions are on.
  engine::Ref<engine::SceneObject> CaptionPanel;
  engine::Ref<engine::ui::TextLabel> CaptionText;
  std::vector<std::string> VoiceClips;
  std::vector<std::string> VoiceCaptions;
  std::string SnoreClip;
  std::string SnoreCaption;
  float VoiceRange = 10.0f;
  float WarnRange = 3.0f;   // metres from a volume's bounds
  float ArrowRange = 6.0f;  // residents nearer than this get arrows
  float HalfViewDegrees = 35.0f;
  float FadeNear = 3.0f;
  float FadeFar = 16.0f;
  float FadeFloor = 0.25f;
  engine::Color SleeperColour{0.35f, 0.55f, 1.0f, 0.3f};
  std::string ResidentWarning = "Resident near";
  std::string AlarmWarning = "Alarm sensor near";
  std::string AlarmCause = "Heard your footsteps on the alarm mat";
  std::string ResidentCause = "Seen by a resident";
  std::string ClockCause = "Out of time";

  ~StealthWatch() override;
  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // The mission controller reports a loss the moment it happens (the first one counts);
  // the camera turns to what fired and the failure panel's cause line names it.
  static void NoteLoss(LossCause cause);
  // Sleeping gas took effect: the residents lie down and their patches turn to the
  // sleeper's colour. Their volumes stay but no longer catch (GasRange), so they warn no more.
  static void NoteGassed();
  bool gassed() const { return gassed_; }
  LossCause cause() const { return cause_; }
  const std::string& CauseTextFor(LossCause cause) const;
  // Nearest distance to an active volume's bounds, of residents and alarms, this frame.
  float resident_distance() const { return resident_distance_; }
  float alarm_distance() const { return alarm_distance_; }
  float warning() const { return warning_; }

  // Designer-callable: starts a new watch (clears the recorded cause), as a level start does.
  void ResetWatch();

  template <class V>
  void Fields(V& v) {
    v("WarningPanel", WarningPanel);
    v("WarningFill", WarningFill);
    v("WarningText", WarningText);
    v("ArrowLeft", ArrowLeft);
    v("ArrowRight", ArrowRight);
    v("FootstepRing", FootstepRing);
    v("CauseText", CauseText);
    v("CaptionPanel", CaptionPanel);
    v("CaptionText", CaptionText);
    v("VoiceClips", VoiceClips);
    v("VoiceCaptions", VoiceCaptions);
    v("SnoreClip", SnoreClip);
    v("SnoreCaption", SnoreCaption);
    v("VoiceRange", VoiceRange);
    v("WarnRange", WarnRange);
    v("ArrowRange", ArrowRange);
    v("HalfViewDegrees", HalfViewDegrees);
    v("FadeNear", FadeNear);
    v("FadeFar", FadeFar);
    v("FadeFloor", FadeFloor);
    v("SleeperColour", SleeperColour);
    v("ResidentWarning", ResidentWarning);
    v("AlarmWarning", AlarmWarning);
    v("AlarmCause", AlarmCause);
    v("ResidentCause", ResidentCause);
    v("ClockCause", ClockCause);
  }

 private:
  void Record(LossCause cause);
  void FadePatches(engine::Vec3 player);
  // Sets each resident's voice for the player at `player`; returns the nearest one's caption.
  std::string Voices(const std::vector<engine::Ref<engine::SceneObject>>& residents, engine::Vec3 player);
  void SilenceVoices();
  engine::SceneObject* Player() const;

  LossCause cause_ = LossCause::None;
  float resident_distance_ = 1e9f;
  float alarm_distance_ = 1e9f;
  float warning_ = 0;
  float ring_phase_ = 0;
  engine::Vec3 last_player_{};
  bool has_last_ = false;
  bool gassed_ = false;
  int loss_listener_ = 0;
  int gas_listener_ = 0;
  engine::Ref<engine::SceneObject> nearest_resident_;
  engine::Ref<engine::SceneObject> nearest_alarm_;
  // Floor patch shapes of the residents' zones with their designed alpha.
  std::vector<std::pair<engine::Ref<engine::render::Shape>, float>> patches_;
  std::vector<engine::Ref<engine::audio::AudioSource>> voices_;
  std::string caption_;
};
