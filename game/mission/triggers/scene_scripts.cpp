/*
 * Three independent scene components: a map camera panned and zoomed by the player, a tutorial
 * that walks through instruction panels one at a time, and a constant spinner. The camera gathers
 * key movement in FixedUpdate and applies it in Update; the tutorial alternates between
 * ShowInstruction and a timed task.
 */
#include "game/mission/triggers/scene_scripts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_module.h"
#include "engine/render/camera.h"
#include "game/state/game_manager_utility.h"

namespace {
constexpr float kTutorialPause = 3.0f;

void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  // Slots left empty in the scene are passed over.
  if (engine::SceneObject* p = o.get()) p->SetActive(active);
}
}  // namespace

// ---- CameraControls

void CameraControls::Start() {
  const engine::Vec3 p = transform().position();
  posX = p.x;
  posY = p.y;
  posZ = p.z;
}

void CameraControls::Update() {
  engine::input::Input& input = engine::input::GetInput();
  engine::render::Camera* camera = cam.get();
  if (camera) {
    const float wheel = input.MouseWheel().y;
    // Wheel up shrinks the orthographic size, which zooms in.
    if (wheel > 0) camera->orthographicSize -= zoomStep;
    if (wheel < 0) camera->orthographicSize += zoomStep;
    // A reversed range (scene data) clamps to its lower end instead of failing.
    camera->orthographicSize = std::max(minSize, std::min(camera->orthographicSize, maxSize));
  }
  if (camera && camera->scene_object()) camera->scene_object()->transform.SetPosition({posX, posY, posZ});
}

// The keys pan by moveStep a fixed step (60 a second), so the map pans alike at any frame rate.
void CameraControls::FixedUpdate() {
  const engine::input::Input& input = engine::input::GetInput();
  if (input.Held("W")) posY += moveStep;
  if (input.Held("S")) posY -= moveStep;
  if (input.Held("A")) posX -= moveStep;
  if (input.Held("D")) posX += moveStep;
  // The limits apply to the stored position, so holding a key at the edge builds up no distance to
  // undo later.
  posY = std::max(minPosY, std::min(posY, maxPosY));
  posX = std::max(minPosX, std::min(posX, maxPosX));
}

// ---- GameTutorial

void GameTutorial::Start() {
  SetActive(MsgPanel, true);
  if (!Instruction.empty()) SetActive(Instruction.front(), true);
  nextMsg = true;
  x += 1;
}

void GameTutorial::ShowInstruction(int count) {
  // Steps must be finished in order, and nextMsg is false during the pause, so a repeated press
  // cannot start a second task.
  if (!nextMsg || x != count) return;
  const int n = static_cast<int>(Instruction.size());
  if (count < 1 || count > n) {
    engine::LogWarning("GameTutorial: step " + std::to_string(count) + " has no instruction panel");
    return;
  }
  x = count + 1;
  engine::SetTimeScale(1);
  SetActive(MsgPanel, false);
  SetActive(Instruction[count - 1], false);
  nextMsg = false;
  // The panels are hidden at once; the task brings up the next one after the pause.
  StartTask(NextAfterPause(count));
}

engine::Task GameTutorial::NextAfterPause(int count) {
  co_await engine::WaitForSeconds{kTutorialPause};
  // Steps count from 1 and the list from 0. With three panels, step 1 goes on to Instruction[1],
  // the second panel, while step 3 completes the task.
  if (count == static_cast<int>(Instruction.size())) {
    GameManager_Utility::Instance().TaskComplete();
    co_return;
  }
  SetActive(MsgPanel, true);
  SetActive(Instruction[count], true);
  nextMsg = true;
}

// ---- ObjectRotator

void ObjectRotator::Start() { OriginalRotate = transform().local_rotation.ToEuler(); }

void ObjectRotator::Update() {
  // Wrapping at 360 keeps the angle small, so float precision does not fade over a long run: 350
  // plus 20 becomes 10.
  rotateDegree = std::fmod(rotateDegree + RotarSpeed * engine::GetTime().delta_time, 360.0f);
  if (!std::isfinite(rotateDegree)) rotateDegree = 0;
  // The other two axes keep their starting angles.
  engine::Vec3 e = OriginalRotate;
  switch (RotateAxis) {
    case Axis::X:
      e.x = rotateDegree;
      break;
    case Axis::Y:
      e.y = rotateDegree;
      break;
    case Axis::Z:
      e.z = rotateDegree;
      break;
  }
  transform().SetLocalRotation(engine::Quat::Euler(e));
}
