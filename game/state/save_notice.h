// A one-line notice for the player when this run cannot save: the save file exists but could
// not be read, so it is left untouched and progress lives in memory only. Sits on a HUD panel
// (a template placed in each scene that shows the game); the text is designer data.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}

class SaveNotice : public engine::Behaviour {
  SW_COMPONENT(SaveNotice)

  engine::Ref<engine::ui::TextLabel> messageUi;  // the label that shows `message`
  std::string message;
  engine::Color textClr{1, 1, 1, 1};
  float stayDuration = 8.0f;  // seconds the notice stays before it fades

  // Watches for the blocked save (the load may happen after this scene's first frame) and
  // shows the notice once per scene.
  void Update() override;

  template <class V>
  void Fields(V& v) {
    v("messageUi", messageUi);
    v("message", message);
    v("textClr", textClr);
    v("stayDuration", stayDuration);
  }

 private:
  bool shown_ = false;
};
