/*
 * Runs coroutines as stepped tasks, each with a record that outlives its suspensions. Start runs
 * the first portion at once; an awaitable then stores in the record what it waits for and which
 * coroutine to resume. ResumeDue checks these waits against the clocks and frame counter and
 * resumes the due ones. Records are walked by index while tasks may start or stop others, so ended
 * records stay in place until Compact may erase them.
 */
#include "engine/core/task.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {
thread_local TaskRecord* g_current = nullptr;
thread_local TaskScheduler* g_scheduler = nullptr;

void Suspend(std::coroutine_handle<> h, WakeKind kind) {
  TaskRecord* r = g_current;
  // The innermost coroutine, which may be a sub-task; resuming it continues the chain where it
  // stopped.
  r->leaf = h;
  r->wake = kind;
  r->suspended_frame = r->scheduler->frame();
}
}  // namespace

void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    // The exception ends here. The coroutine still reaches its final suspend, so a task awaiting
    // this one goes on as if it had returned normally.
    LogError(std::string("A stepped task failed and was ended: ") + e.what());
  } catch (...) {
    LogError("A stepped task failed and was ended.");
  }
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  // A finished sub-task hands control straight to its awaiting coroutine; only a root, which has
  // no continuation, marks the record done.
  if (p.continuation) return p.continuation;
  if (p.record) p.record->done = true;
  return std::noop_coroutine();
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Task::~Task() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<> parent) noexcept {
  h_.promise().continuation = parent;
  h_.promise().record = g_current;
  return h_;
}

bool TaskHandle::await_ready() const noexcept {
  // Outside a running task, or when the target has already ended, the await does not suspend.
  return !g_current || !g_current->scheduler->IsRunning(*this);
}

void TaskHandle::await_suspend(std::coroutine_handle<> h) const noexcept {
  Suspend(h, WakeKind::TaskDone);
  g_current->wake_task = id;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const noexcept { Suspend(h, WakeKind::NextFrame); }

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const noexcept {
  Suspend(h, WakeKind::GameTime);
  g_current->wake_time = g_current->scheduler->game_time() + seconds;
}

void WaitForRealSeconds::await_suspend(std::coroutine_handle<> h) const noexcept {
  Suspend(h, WakeKind::RealTime);
  g_current->wake_time = g_current->scheduler->real_time() + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  Suspend(h, WakeKind::Predicate);
  g_current->predicate = predicate;
}

TaskScheduler::TaskScheduler(const double* game_time, const uint64_t* frame,
                             std::function<double()> real_time)
    : game_time_(game_time), frame_(frame), real_time_(std::move(real_time)) {}

TaskScheduler::~TaskScheduler() { StopEverything(); }

TaskRecord* TaskScheduler::Current() { return g_current; }

TaskHandle TaskScheduler::Start(Behaviour* owner, Task task) {
  if (!task.valid() || task.done()) return {};
  auto rec = std::make_unique<TaskRecord>();
  TaskRecord* r = rec.get();
  r->id = next_id_++;
  r->owner = owner;
  r->scheduler = this;
  r->root = std::move(task);
  r->root.h_.promise().record = r;
  r->leaf = r->root.h_;
  // Copied because Compact may free the record before the return if the task ended in its first
  // portion.
  const uint64_t id = r->id;
  records_.push_back(std::move(rec));
  Resume(r);
  if (depth_ == 0) Compact();
  return {id};
}

void TaskScheduler::Resume(TaskRecord* r) {
  // Saved and restored because a running task can start another, which nests Resume calls.
  TaskRecord* prev = g_current;
  TaskScheduler* prev_s = g_scheduler;
  g_current = r;
  g_scheduler = this;
  r->wake = WakeKind::None;
  ++r->running;
  r->leaf.resume();
  --r->running;
  g_current = prev;
  g_scheduler = prev_s;
  // A task cancelled during its own run is destroyed here, once its code has left the stack.
  if ((r->done || r->cancelled) && r->running == 0) {
    const bool finished = !r->cancelled;
    r->root = Task();
    r->done = true;
    dirty_ = true;
    // Waiters of a cancelled task are not resumed here; ResumeDue finds them through IsRunning.
    if (finished) ResumeWaitersOf(r->id);
  }
}

// A task that waits for another goes on in the frame that one ends, as a sub-task would.
void TaskScheduler::ResumeWaitersOf(uint64_t id) {
  ++depth_;  // no compaction while the records are walked
  const uint64_t frame = *frame_;
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord* w = records_[i].get();
    // A waiter that suspended in this same frame is left for ResumeDue: if it began waiting in
    // frame 10 and the task ends in frame 10, it goes on in frame 11.
    if (w->wake == WakeKind::TaskDone && w->wake_task == id && !w->done && !w->cancelled && w->running == 0 &&
        w->suspended_frame < frame)
      Resume(w);
  }
  --depth_;
}

// Ends a task now, or when its running code next suspends.
void TaskScheduler::Cancel(TaskRecord* r) {
  if (r->done) return;
  r->cancelled = true;
  // Destroying a coroutine that is still executing is undefined behaviour, so a running one is
  // only flagged.
  if (r->running == 0) {
    r->root = Task();
    r->done = true;
  }
  dirty_ = true;
}

void TaskScheduler::Stop(TaskHandle handle) {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->id == handle.id) Cancel(records_[i].get());
  if (depth_ == 0) Compact();
}

void TaskScheduler::StopAll(Behaviour* owner) {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->owner == owner) Cancel(records_[i].get());
  if (depth_ == 0) Compact();
}

void TaskScheduler::StopEverything() {
  for (size_t i = 0; i < records_.size(); ++i) Cancel(records_[i].get());
  if (depth_ == 0) Compact();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  for (auto& r : records_)
    if (r->id == handle.id) return !r->done && !r->cancelled;
  // An erased record means the task has ended.
  return false;
}

int TaskScheduler::RunningCount() const {
  return static_cast<int>(
      std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r->done && !r->cancelled; }));
}

void TaskScheduler::ResumeDue() {
  ++depth_;
  const uint64_t frame = *frame_;
  const double now = *game_time_;
  // Negative means not read yet; the clock is read at most once per pass, so real-time waits share
  // one value.
  double real_now = -1;
  // Absorbs rounding in summed frame steps: a wait until 0.5 is due at 0.4999995.
  constexpr double kEps = 1e-6;
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord* r = records_[i].get();
    // Tasks started during this walk are appended and reached by it, but their suspended_frame
    // equals the current frame, so they wait for a later one.
    if (r->done || r->cancelled || r->running > 0 || r->suspended_frame >= frame) continue;
    bool due = false;
    switch (r->wake) {
      case WakeKind::NextFrame:
        due = true;
        break;
      case WakeKind::GameTime:
        due = now + kEps >= r->wake_time;
        break;
      case WakeKind::RealTime:
        if (real_now < 0) real_now = real_time_();
        due = real_now + kEps >= r->wake_time;
        break;
      case WakeKind::TaskDone:
        due = !IsRunning({r->wake_task});
        break;
      case WakeKind::Predicate:
        due = !r->predicate || r->predicate();
        break;
      case WakeKind::None:
        break;
    }
    if (due) Resume(r);
  }
  --depth_;
  Compact();
}

void TaskScheduler::Compact() {
  // Erasing shifts the indices that an outer walk is using, so it waits until depth_ is back to 0.
  if (!dirty_ || depth_ > 0) return;
  dirty_ = false;
  std::erase_if(records_, [](const std::unique_ptr<TaskRecord>& r) { return r->done && r->running == 0; });
}

}  // namespace engine
