/*
 * Runs the rating prompt from its opening to its end. Open instantiates the template and keeps it
 * in one file-wide reference, Start freezes game time, and a star's click travels from RateStar up
 * the parent chain to starsClicked, which stores the choice that rateInStoreClicked later acts on.
 * Both buttons finish in Close, which sets the time scale back to 1 and destroys the dialog. The
 * iOS variant freezes time in the same way but counts down by itself before it offers OK.
 */
#include "ads/rate_dialog.h"

#include <charconv>

#include "ads/ad_constants.h"
#include "ads/ad_host.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/scene_file/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace {

// The star's own index from its object name: decimal digits only, fitting an int.
bool StarIndex(const std::string& name, int* out) {
  // Ten characters is the length of 2147483647, the largest int; a ten-digit number above that
  // still fails through ec. "3" gives 3, while "3a" stops before the end, "-1" parses but is
  // negative, and "+3" is refused because from_chars takes no plus sign.
  if (name.empty() || name.size() > 10) return false;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, *out);
  return ec == std::errc() && ptr == end && *out >= 0;
}

// The queued check lets two clicks in the same frame ask for the destruction without queueing it
// twice.
void DestroyObject(engine::Component& c) {
  if (engine::SceneObject* o = c.scene_object(); o && !o->destroy_queued()) engine::Destroy(o);
}

}  // namespace

// ---- the Android dialog

namespace {
engine::Ref<engine::SceneObject> g_open_dialog;  // main thread
}  // namespace

void NativeAndroidRateDialogListener::Open() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine || IsOpen()) return;
  AdHost* c = AdHost::Get();
  std::string error;
  // Without a controller the dialog is created with no parent. On failure the reference stays
  // empty, so IsOpen is false and a later Open tries again.
  g_open_dialog = engine->Instantiate("RateDialog", c ? c->Controller().scene_object() : nullptr, &error);
  if (!g_open_dialog) engine::LogError("The rate dialog cannot be shown: " + error);
}

bool NativeAndroidRateDialogListener::IsOpen() {
  engine::SceneObject* o = g_open_dialog.get();
  // A dialog already queued for destruction counts as closed, so a new one can be opened before
  // the old one is really gone.
  return o && !o->destroy_queued();
}

void NativeAndroidRateDialogListener::Start() {
  engine::SetTimeScale(0);
  // No star is chosen yet (index is -1), so rating is locked until starsClicked accepts one.
  if (engine::ui::Button* b = rateButton.get()) b->SetInteractable(false);
  if (engine::ui::TextLabel* t = title.get())
    t->SetText("Enjoying " + engine::platform::Application().product_name);
}

void NativeAndroidRateDialogListener::starsClicked(engine::Ref<engine::SceneObject> starIndex) {
  engine::SceneObject* star = starIndex.get();
  int chosen = 0;
  if (!star || !StarIndex(star->name, &chosen)) {
    engine::LogWarning("NativeAndroidRateDialogListener.starsClicked: the star's object name \"" +
                       (star ? star->name.substr(0, 40) : std::string("(none)")) +
                       "\" is not its index as a decimal number; the click is ignored");
    return;
  }
  // Written only after the name has passed the check, so an ignored click leaves an earlier choice
  // in place.
  index = chosen;
  // Indices count from 0: a click on star "2" lights stars 0, 1 and 2, three in all. Empty
  // references in the list are skipped but keep their position.
  for (size_t i = 0; i < stars.size(); ++i)
    if (engine::ui::Image* img = stars[i].get())
      img->SetPicture(static_cast<int>(i) <= index ? activeStar : passiveStar);
  if (engine::ui::Button* b = rateButton.get()) b->SetInteractable(true);
  // Index 3 is the fourth star, so four or five stars bring up the final panel.
  if (index > 2)
    if (engine::SceneObject* p = finalPanel.get()) p->SetActive(true);
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
  if (index > 2) {
    AdHost* c = AdHost::Get();
    // The task is started on the review manager and not on this dialog, because Close destroys the
    // dialog straight afterwards.
    if (InappReviewManager* review = c ? c->InAppReview() : nullptr) review->StartTask(review->requireRate());
    AdConstants::userHasRatedApp();
  }
  Close();
}

void NativeAndroidRateDialogListener::laterBtnClicked() { Close(); }

void NativeAndroidRateDialogListener::Close() {
  engine::SetTimeScale(1);
  DestroyObject(*this);
}

void RateStar::Clicked() {
  // The search begins at the star's own object and stops at the nearest dialog above it.
  for (engine::SceneObject* o = scene_object(); o; o = o->parent())
    if (auto* d = o->GetComponent<NativeAndroidRateDialogListener>()) {
      d->starsClicked(engine::Ref<engine::SceneObject>(scene_object()));
      return;
    }
  engine::LogWarning("RateStar.Clicked: no rate dialog above this star");
}

// ---- the iOS variant

void IOSRateMenuSupportManager::Start() {
  engine::SetTimeScale(0);
  if (engine::SceneObject* o = txt_Loading ? txt_Loading->scene_object() : nullptr) o->SetActive(true);
}

void IOSRateMenuSupportManager::Update() {
  // Repeated every frame, so a time scale set elsewhere meanwhile does not set the game going
  // behind the menu.
  engine::SetTimeScale(0);
  // Unscaled time is needed because game time stands still here. At 1.2 per second the default
  // timer of 1 runs out after about 0.83 s; once it is negative it is no longer reduced.
  if (timer >= 0) timer -= 1.2f * engine::GetTime().unscaled_delta_time;
  if (timer < 0) {
    if (engine::SceneObject* o = txt_Loading ? txt_Loading->scene_object() : nullptr) o->SetActive(false);
    if (engine::SceneObject* o = txt_Ok ? txt_Ok->scene_object() : nullptr) o->SetActive(true);
  }
}

void IOSRateMenuSupportManager::okButtonCLicked() {
  engine::SetTimeScale(1);
  DestroyObject(*this);
}

// ---- review and loading overlay

void InappReviewManager::showRateMenu() { StartTask(requireRate()); }

engine::Task InappReviewManager::requireRate() {
  co_await engine::WaitForRealSeconds{0.1f};
  // Counted after the wait, so a request that is cut short does not count.
  ++requests_;
  engine::Log("In-app review: this platform has no review dialog; the request ends here");
}

// Climbs to the topmost parent and destroys that, so the whole overlay goes, whichever of its
// objects carries this component.
void InAppLoadingMenu::destroyMe() {
  engine::SceneObject* root = scene_object();
  if (!root) return;
  while (root->parent()) root = root->parent();
  if (!root->destroy_queued()) engine::Destroy(root);
}
