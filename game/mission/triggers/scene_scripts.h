// Scene scripts: an overhead camera moved with W/A/S/D and zoomed with the scroll wheel, a
// step-by-step tutorial panel sequence that counts one objective when it ends, and a
// spinning object.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/scene_file/reflect.h"

namespace engine::render {
class Camera;
}

class CameraControls : public engine::Behaviour {
  SW_COMPONENT(CameraControls)

  engine::Ref<engine::render::Camera> cam;
  float minSize = 0, maxSize = 0, zoomStep = 0;
  float minPosX = 0, maxPosX = 0, minPosY = 0, maxPosY = 0;
  float moveStep = 0;
  float posX = 0, posY = 0, posZ = 0;

  float MinPosX() const { return minPosX; }
  void SetMinPosX(float v) { minPosX = v; }
  float MaxPosX() const { return maxPosX; }
  void SetMaxPosX(float v) { maxPosX = v; }
  float MinPosY() const { return minPosY; }
  void SetMinPosY(float v) { minPosY = v; }
  float MaxPosY() const { return maxPosY; }
  void SetMaxPosY(float v) { maxPosY = v; }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  template <class V>
  void Fields(V& v) {
    v("cam", cam);
    v("minSize", minSize);
    v("maxSize", maxSize);
    v("zoomStep", zoomStep);
    v("minPosX", minPosX);
    v("maxPosX", maxPosX);
    v("minPosY", minPosY);
    v("maxPosY", maxPosY);
    v("moveStep", moveStep);
    v("posX", posX);
    v("posY", posY);
    v("posZ", posZ);
  }
};

class GameTutorial : public engine::Behaviour {
  SW_COMPONENT(GameTutorial)

  std::vector<engine::Ref<engine::SceneObject>> Instruction;
  engine::Ref<engine::SceneObject> MsgPanel;
  bool nextMsg = false;
  int x = 0;  // the step number the next ShowInstruction call must carry

  void Start() override;
  // Bound to the event that completes tutorial step `count` (from 1).
  void ShowInstruction(int count);

  template <class V>
  void Fields(V& v) {
    v("Instruction", Instruction);
    v("MsgPanel", MsgPanel);
    v("nextMsg", nextMsg);
    v("x", x);
  }

 private:
  engine::Task NextAfterPause(int count);
};

enum class Axis { X = 0, Y = 1, Z = 2 };

class ObjectRotator : public engine::Behaviour {
  SW_COMPONENT(ObjectRotator)

  Axis RotateAxis = Axis::X;
  float RotarSpeed = 0;  // degrees per second
  float rotateDegree = 0;
  engine::Vec3 OriginalRotate;

  void Start() override;
  void Update() override;

  template <class V>
  void Fields(V& v) {
    v("RotateAxis", RotateAxis);
    v("RotarSpeed", RotarSpeed);
    v("rotateDegree", rotateDegree);
    v("OriginalRotate", OriginalRotate);
  }
};

namespace engine::scene_file {
template <>
struct EnumNames<Axis> {
  static constexpr std::pair<Axis, const char*> kNames[] = {{Axis::X, "X"}, {Axis::Y, "Y"}, {Axis::Z, "Z"}};
};
}  // namespace engine::scene_file
