/*
 * Runs label effects that outlive the call that starts them: a message is a chain of two alpha
 * tweens, and a countdown is a task that wakes once a second. Because labels and objects may be
 * gone by a later step, both keep them as Ref and test for null each time before touching them.
 * The public methods only prepare the arguments and start the chain or the task.
 */
#include "game/state/helper.h"

#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"

namespace {

constexpr float kFade = 0.3f;

void Fade(engine::ui::TextLabel* label, const std::string& msg, engine::Color colour, float stay,
          bool with_parent) {
  if (!label) return;
  engine::SceneObject* object = label->scene_object();
  // The parent is taken once, up front, so the object hidden at the end is the one shown here even
  // if the label moves in the meantime. It stays null for a plain message or a label without a
  // parent.
  engine::Ref<engine::SceneObject> parent(with_parent ? object->parent() : nullptr);
  engine::Ref<engine::SceneObject> self(object);
  label->SetText(msg);
  object->SetActive(true);
  if (engine::SceneObject* p = parent.get()) p->SetActive(true);
  // Alpha starts at 0 whatever the caller's colour says, so the first tween has the full way to 1
  // to go.
  label->SetColor({colour.r, colour.g, colour.b, 0});
  engine::tween::TweenEngine* tweens = engine::tween::TweenEngine::Current();
  if (!tweens) return;
  engine::Ref<engine::ui::TextLabel> target(label);
  // The fade-out starts from the completion of the fade-in, so the stay counts from full opacity:
  // with stay 2 the object is hidden after about 0.3 + 2 + 0.3 = 2.6 seconds.
  tweens->Alpha(label, 1, kFade).OnComplete([target, self, parent, stay] {
    engine::tween::TweenEngine* t = engine::tween::TweenEngine::Current();
    if (!target || !t) return;
    t->Alpha(target.get(), 0, kFade).SetDelay(stay).OnComplete([self, parent] {
      if (engine::SceneObject* o = self.get()) o->SetActive(false);
      if (engine::SceneObject* p = parent.get()) p->SetActive(false);
    });
  });
}

// Whole seconds of a duration, truncated toward zero.
long long WholeSeconds(std::chrono::duration<double> d) { return static_cast<long long>(d.count()); }

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// references to the caller's arguments would dangle.
engine::Task Countdown(std::chrono::duration<double> remaining, std::string format,
                       engine::Ref<engine::ui::TextLabel> label, std::function<void()> on_end) {
  for (;;) {
    // Less than one whole second counts as over, so 0.9 or a negative remainder (a start time long
    // past) ends at once without writing to the label.
    if (WholeSeconds(remaining) < 1) {
      if (on_end) on_end();
      co_return;
    }
    // The second is taken off before the text is written: 90.5 seconds left first shows 0:1:29,
    // without zero padding. The last text is 0:0:0, and on_end runs one wait later.
    remaining -= std::chrono::seconds(1);
    const long long total = WholeSeconds(remaining);
    const long long hours = (total / 3600) % 24;  // the hour component only; days are not shown
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    // A missing label only skips the text; the count goes on and on_end still runs.
    if (auto* l = label.get())
      l->SetText(Helper::Format(
          format, std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds)));
    co_await engine::WaitForRealSeconds{1.0f};
  }
}

}  // namespace

void Helper::ShowMessage(engine::ui::TextLabel* messageUi, const std::string& msg, engine::Color textClr,
                         float stayDuration) {
  Fade(messageUi, msg, textClr, stayDuration, false);
}

void Helper::ShowMessageWithParent(engine::ui::TextLabel* messageUi, const std::string& msg,
                                   engine::Color textClr, float stayDuration) {
  Fade(messageUi, msg, textClr, stayDuration, true);
}

void Helper::StartRealtimeCountdown(engine::Behaviour* instance, engine::LocalTime countdownStartTime,
                                    float totalCountdownDurationInMinutes, const std::string& stringToConcat,
                                    engine::ui::TextLabel* countdownUi,
                                    std::function<void()> onCountdownEnd) {
  if (!instance) return;
  engine::Engine* e = engine::Engine::Current();
  // The engine's clock is preferred, so countdownStartTime should come from the same clock; the
  // system clock only serves when no engine is running.
  const engine::LocalTime now = e ? e->clock().Now() : std::chrono::system_clock::now();
  // The fraction of a minute is dropped: 1.9 minutes counts as 60 seconds, and with a start 20
  // seconds ago 40 remain.
  const double whole_minutes = std::trunc(totalCountdownDurationInMinutes);
  std::chrono::duration<double> remaining =
      std::chrono::duration<double>(whole_minutes * 60.0) - (now - countdownStartTime);
  engine::Log(std::to_string(WholeSeconds(remaining)) + " total seconds...");
  instance->StartTask(Countdown(remaining, stringToConcat, engine::Ref<engine::ui::TextLabel>(countdownUi),
                                std::move(onCountdownEnd)));
}

engine::SceneObject* Helper::FindChild(engine::SceneObject* parent, const std::string& name) {
  return parent ? parent->FindInSubtree(name) : nullptr;
}

std::string Helper::Format(const std::string& format, const std::string& value) {
  std::string out;
  // Only the format is scanned, never the inserted value, so a value that itself contains {0} is
  // left as it is and cannot cause a loop. Near the end compare looks at the shorter rest, which
  // simply does not match.
  for (size_t i = 0; i < format.size();) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += value;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}
