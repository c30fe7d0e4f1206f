// The gameplay scene's menu: the pause panel (resume, restart, home; Escape opens and closes
// it), the loading panel shown while a scene change waits 6 real seconds, and the
// instruction box.
#pragma once

#include <string>
#include <vector>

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
  // Panels that Escape closes by itself (the number-plate panel): while one is up, Escape
  // closes that panel only and does not pause.
  std::vector<engine::Ref<engine::SceneObject>> escapeClosesFirst;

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
    v("escapeClosesFirst", escapeClosesFirst);
  }

 private:
  void ChangeScene(const char* scene);
  bool leaving_ = false;
  bool panel_took_escape_ = false;  // one of escapeClosesFirst was up at the last Update
};
