// The car's dashboard and engine note: a speedometer and a gear indicator while driving, the
// engine sound's pitch and level following the revolutions of a simple gearbox (each gear tops
// out at a speed from scene data), and the headlights on their key.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::audio {
class AudioSource;
}
namespace engine::physics {
class VehicleController;
}
namespace engine::ui {
class TextLabel;
}

class CarDashboard : public engine::Behaviour {
  SW_COMPONENT(CarDashboard)

  engine::Ref<engine::physics::VehicleController> car;
  engine::Ref<engine::audio::AudioSource> engineSound;
  engine::Ref<engine::ui::TextLabel> speedText;
  engine::Ref<engine::ui::TextLabel> gearText;
  std::vector<float> gearTopSpeedsKmh{20, 40, 65, 90, 120};
  float idleRpm = 900;
  float redlineRpm = 6500;
  float idlePitch = 0.8f;
  float redlinePitch = 1.9f;
  float idleVolume = 0.22f;
  float fullVolume = 0.5f;
  // Switched together by the headlights key while the car is driven.
  std::vector<engine::Ref<engine::SceneObject>> headlights;

  void Update() override;

  struct Reading {
    int gear = 0;  // 0 neutral, -1 reverse, 1.. forward gears
    float rpm = 0;
  };
  // The gear and revolutions at a signed speed (negative is backwards) with the engine running.
  Reading Read(float signed_kmh) const;
  static std::string GearName(int gear);
  void ToggleHeadlights();

  template <class V>
  void Fields(V& v) {
    v("car", car);
    v("engineSound", engineSound);
    v("speedText", speedText);
    v("gearText", gearText);
    v("gearTopSpeedsKmh", gearTopSpeedsKmh);
    v("idleRpm", idleRpm);
    v("redlineRpm", redlineRpm);
    v("idlePitch", idlePitch);
    v("redlinePitch", redlinePitch);
    v("idleVolume", idleVolume);
    v("fullVolume", fullVolume);
    v("headlights", headlights);
  }
};
