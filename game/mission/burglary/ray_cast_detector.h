// The aim: once per frame a ray from the centre of the screen, 2.5 units long, against the
// aim layers. What it hits decides which action buttons of the mission controller appear
// (door, crowbar, lock pick, gas, pick item); a hit never hides a button, only a frame that
// hits nothing does. The crosshair turns green on a hit. The use key answers one button at a
// time: the one for what is aimed at, else the first shown of the buttons a place offers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui
namespace engine::render {
class Camera;
}

class GasRange;

class RayCastDetector : public engine::Behaviour {
  SW_COMPONENT(RayCastDetector)

  static constexpr float kReach = 2.5f;

  // The first detector created.
  static engine::Ref<RayCastDetector> Instance;

  std::string TagToDetect;  // only written to the log
  engine::Ref<engine::ui::Image> Aim;
  engine::Ref<engine::render::Camera> cam;
  uint32_t CollidingLayer = 0;
  // The HUD button shown while a light switch is aimed at (it calls UseSwitch).
  engine::Ref<engine::SceneObject> SwitchBtn;
  // HUD buttons a place shows while the player stands in it (the plate kiosk, the computer)
  // that answer the use key too. While a button for what is aimed at is live they are dimmed;
  // otherwise the first one shown is live and the rest dimmed.
  std::vector<engine::Ref<engine::SceneObject>> PlaceButtons;

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;

  // The object the last frame's ray hit, or null.
  engine::SceneObject* aimed() const { return aimed_.get(); }
  // The awake resident the last frame's aim had within gas range, or null: the gas reaches
  // farther than the aim's 2.5 units (GasRange), so its button shows for it too.
  GasRange* gas_target() const { return gas_target_.get(); }

  // ---- operations
  // Works the light switch the last frame's ray hit; logs a line when none is aimed at.
  void UseSwitch();

  template <class V>
  void Fields(V& v) {
    v("TagToDetect", TagToDetect);
    v("Aim", Aim);
    v("cam", cam);
    v("CollidingLayer", CollidingLayer);
    v("SwitchBtn", SwitchBtn);
    v("PlaceButtons", PlaceButtons);
  }

 private:
  // Returns whether a button for what is aimed at takes the use key now.
  bool OnHit(engine::SceneObject& hit, bool changed);
  void SetPlaceButtonsLive(bool aimed_live);
  void SetLive(const engine::Ref<engine::SceneObject>& o, bool live);
  // The Button on `object`, looked up once and kept while it lives (the buttons are set every
  // frame); null when it has none.
  engine::ui::Button* ButtonOf(engine::SceneObject* object);
  engine::Ref<engine::SceneObject> aimed_;
  std::vector<std::pair<engine::SceneObject*, engine::Ref<engine::ui::Button>>> buttons_;
  engine::Ref<GasRange> gas_target_;
};
