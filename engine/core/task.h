// Stepped tasks: C++20 coroutines run by the engine, started on a behaviour.
//
//   Task Blink(Ref<SceneObject> target) {          // take arguments by value
//     while (true) { target->SetActive(!target->active_self()); co_await WaitForSeconds(0.5f); }
//   }
//   StartTask(Blink(obj));
//
// The first portion (up to the first co_await) runs inside StartTask. Awaitables:
// NextFrame, WaitForSeconds (game time: stands still at time scale 0), WaitForRealSeconds,
// WaitUntil(predicate), another Task (runs as a sub-task, at once) or a TaskHandle
// (waits until that started task has finished, and goes on in the frame it finishes).
// A resumed wait never resumes in the frame it was entered.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class TaskScheduler;
struct TaskRecord;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    TaskRecord* record = nullptr;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  // co_await on a Task runs it as a sub-task of the awaiting one.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class TaskScheduler;
  Handle h_;
};

// Refers to a started task; stays valid (reading as finished) after the task ends.
struct TaskHandle {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

enum class WakeKind { None, NextFrame, GameTime, RealTime, TaskDone, Predicate };

struct TaskRecord {
  uint64_t id = 0;
  Behaviour* owner = nullptr;
  TaskScheduler* scheduler = nullptr;
  Task root;
  std::coroutine_handle<> leaf;
  WakeKind wake = WakeKind::None;
  double wake_time = 0;
  uint64_t wake_task = 0;
  std::function<bool()> predicate;
  uint64_t suspended_frame = 0;
  bool done = false;
  bool cancelled = false;
  int running = 0;
};

// Runs every started task of an engine. Owned by the engine; behaviours start and stop
// their tasks through it.
class TaskScheduler {
 public:
  TaskScheduler(const double* game_time, const uint64_t* frame, std::function<double()> real_time);
  ~TaskScheduler();

  TaskHandle Start(Behaviour* owner, Task task);
  void Stop(TaskHandle handle);
  void StopAll(Behaviour* owner);
  void StopEverything();
  bool IsRunning(TaskHandle handle) const;
  int RunningCount() const;
  // Resumes every task whose wait is over. Called once per frame.
  void ResumeDue();

  // For awaitables: the task whose code is running now.
  static TaskRecord* Current();
  double game_time() const { return *game_time_; }
  double real_time() const { return real_time_(); }
  uint64_t frame() const { return *frame_; }

 private:
  void Resume(TaskRecord* r);
  void ResumeWaitersOf(uint64_t id);
  void Cancel(TaskRecord* r);
  void Compact();

  const double* game_time_;
  const uint64_t* frame_;
  std::function<double()> real_time_;
  std::vector<std::unique_ptr<TaskRecord>> records_;
  uint64_t next_id_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
