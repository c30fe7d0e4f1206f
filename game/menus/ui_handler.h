// The gameplay scene's menu: the pause panel (resume, restart, home; Escape opens and closes
// it), the loading panel shown while a scene change waits 6 real seconds, and the
// instruction box.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}

class UIHandler : public engine::Behaviour {
  SW_COMPONENT(UIHandler)

  static constexpr float kSceneChangeSeconds = 6.0f;  // real seconds, also while paused
  // The first handler of the scene; taken on creation when empty.
  static engine::Ref<UIHandler> Instance;

  engine::Ref<engine::SceneObject> PausePanel;
  engine::Ref<engine::SceneObject> LoadingPanel;
  engine::Ref<engine::ui::TextLabel> InstructionTxt;  // its parent is the instruction box

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;

  void ChangeInstructionTxt(std::string InstructionString);
  void Pause();
  void Resume();
  void Restart();
  void Home();

  bool paused() const;

  template <class V>
  void Fields(V& v) {
    v("PausePanel", PausePanel);
    v("LoadingPanel", LoadingPanel);
    v("InstructionTxt", InstructionTxt);
  }

 private:
  void ChangeScene(const char* scene);
  bool leaving_ = false;
};
