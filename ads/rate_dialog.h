// The rating dialog and its helpers. The dialog freezes the game while it is up, asks for one to
// five stars, and for four or five starts the in-app review and stops offering itself (the
// rate key); three or fewer just close it. The iOS variant only shows a loading text, then an
// OK. The controller raises its review event (PromptRateMenu) and the dialog template
// "RateDialog" comes up under the controller.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
class Image;
class Button;
}  // namespace engine::ui

class NativeAndroidRateDialogListener : public engine::Behaviour {
  SW_COMPONENT(NativeAndroidRateDialogListener)

  std::string passiveStar, activeStar;  // picture names
  engine::Ref<engine::ui::TextLabel> title;
  std::vector<engine::Ref<engine::ui::Image>> stars;
  engine::Ref<engine::SceneObject> finalPanel;
  engine::Ref<engine::ui::Button> rateButton, exitButton;
  int index = -1;  // the chosen star, from 0; none yet

  // Brings the dialog template up (the controller's review event); one at a time: while one is
  // up, another Open changes nothing.
  static void Open();
  // A dialog brought up by Open is on screen.
  static bool IsOpen();

  void Start() override;
  void starsClicked(engine::Ref<engine::SceneObject> starIndex);
  void rateInStoreClicked();
  void laterBtnClicked();

  template <class V>
  void Fields(V& v) {
    v("passiveStar", passiveStar);
    v("activeStar", activeStar);
    v("title", title);
    v("stars", stars);
    v("finalPanel", finalPanel);
    v("rateButton", rateButton);
    v("exitButton", exitButton);
  }

 private:
  void Close();
};

// A star's button: hands its own object to the dialog above it (scene bindings pass no object).
class RateStar : public engine::Behaviour {
  SW_COMPONENT(RateStar)
  void Clicked();
  template <class V>
  void Fields(V&) {}
};

class IOSRateMenuSupportManager : public engine::Behaviour {
  SW_COMPONENT(IOSRateMenuSupportManager)

  engine::Ref<engine::ui::TextLabel> txt_Loading, txt_Ok;
  float timer = 1;

  void Start() override;
  void Update() override;
  void okButtonCLicked();

  template <class V>
  void Fields(V& v) {
    v("txt_Loading", txt_Loading);
    v("txt_Ok", txt_Ok);
    v("timer", timer);
  }
};

// The in-app review: the platform's review request belongs after a short real-time wait; this
// desktop build has none, so the wait ends the request (and says so in the log).
class InappReviewManager : public engine::Behaviour {
  SW_COMPONENT(InappReviewManager)

  void showRateMenu();
  engine::Task requireRate();
  int requests() const { return requests_; }  // review waits completed

  template <class V>
  void Fields(V&) {}

 private:
  int requests_ = 0;
};

class InAppLoadingMenu : public engine::Behaviour {
  SW_COMPONENT(InAppLoadingMenu)

  void destroyMe();

  template <class V>
  void Fields(V&) {}
};
