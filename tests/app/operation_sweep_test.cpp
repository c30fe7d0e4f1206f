// Every designer-callable operation of every registered component type, called the way a
// script's `call` line calls it, at each moment a designer, button or trigger could reach it
// (before any start step, once started, on an inactive object, on a destroyed one) and with
// boundary arguments. The operations are read from the registry, so new ones are swept too.
// Each call must return, trip no sanitizer, and either do its job or log at most one clear line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/frontend.h"
#include "app/script.h"
#include "engine/core/registry.h"
#include "game/state/progress.h"
#include "tests/support/game_fixture.h"

namespace {

enum class Moment { BeforeStart, Started, Inactive, Destroyed };

const char* MomentName(Moment m) {
  switch (m) {
    case Moment::BeforeStart:
      return "BeforeStart";
    case Moment::Started:
      return "Started";
    case Moment::Inactive:
      return "Inactive";
    case Moment::Destroyed:
      return "Destroyed";
  }
  return "?";
}

// Aborts the test program, naming the call, when one call (and the frames after it) runs for
// longer than any operation may: a hang shows as a clear failure rather than a CI timeout.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void Now(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
    since_ = std::chrono::steady_clock::now();
  }

 private:
  void Watch() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::lock_guard<std::mutex> lock(mutex_);
      if (std::chrono::steady_clock::now() - since_ > std::chrono::seconds(60)) {
        std::fprintf(stderr, "operation sweep: %s did not return within 60 s\n", what_.c_str());
        std::abort();
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string what_ = "set-up";
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
  std::thread thread_;
};

struct Arg {
  std::string label;
  engine::OpArg value;
};

class OperationSweep : public GameFixture, public ::testing::WithParamInterface<Moment> {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_SOURCE_DIR "/content");
    engine.SetBuildScenes({"Splash", "Home", "Sablewick"});
    engine.AddSceneLoadedListener([this](engine::Scene&) { ++scene_loads_; });
    Load("Sablewick");
    for (const std::string& type : engine::Registry::Get().TypeNames()) {
      const engine::TypeInfo* info = engine::Registry::Get().Find(type);
      if (info && !AllOperations(*info).empty()) types_.push_back(info);
    }
    ASSERT_FALSE(types_.empty());
    MakeObjectArguments();
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  // The operations a script can call on a component of this type: its own and its bases'.
  static std::vector<const engine::Operation*> AllOperations(const engine::TypeInfo& info) {
    std::vector<const engine::Operation*> ops;
    std::set<std::string> seen;
    for (const engine::TypeInfo* t = &info; t; t = t->base)
      for (const engine::Operation& op : t->operations)
        if (seen.insert(op.name).second) ops.push_back(&op);
    return ops;
  }

  void MakeObjectArguments() {
    auto gone = std::make_unique<engine::SceneObject>("SweepDestroyed");
    destroyed_arg_ = engine::Ref<engine::SceneObject>(engine.active_scene().AddRoot(std::move(gone)));
    engine.DestroyImmediate(destroyed_arg_.raw());
    foreign_ = std::make_unique<engine::SceneObject>("SweepForeign");  // in no scene
  }

  std::vector<Arg> ArgsFor(engine::ArgKind kind) {
    using engine::ArgKind;
    std::vector<Arg> args;
    switch (kind) {
      case ArgKind::None:
        args.push_back({"", engine::OpArg{}});
        break;
      case ArgKind::Int:
        for (int v : {INT_MIN, -1, 0, 1, 2, 5, 11, 21, 22, INT_MAX}) args.push_back({std::to_string(v), v});
        break;
      case ArgKind::Float:
        // 1e308 is beyond float: the script path turns it down, FLT_MAX stands in for it.
        for (float v : {-1.0f, 0.0f, NAN, INFINITY, -INFINITY, FLT_MAX})
          args.push_back({std::to_string(v), v});
        break;
      case ArgKind::Bool:
        args.push_back({"true", true});
        args.push_back({"false", false});
        break;
      case ArgKind::String:
        for (std::string v : {std::string(), std::string(10000, 'x'), std::string("\xff\xfe\xc3(\x80"),
                              std::string("../x"), std::string("%s%n")})
          args.push_back({v.size() > 12 ? v.substr(0, 12) + "..." : v, v});
        break;
      case ArgKind::Object:
        args.push_back({"null", engine::Ref<engine::SceneObject>()});
        args.push_back({"destroyed", destroyed_arg_});
        args.push_back({"foreign", engine::Ref<engine::SceneObject>(foreign_.get())});
        if (!engine.active_scene().roots().empty())
          args.push_back(
              {"a scene root", engine::Ref<engine::SceneObject>(engine.active_scene().roots()[0].get())});
        break;
    }
    return args;
  }

  // The first component of `type` in the loaded scene (inactive ones included), or null.
  engine::Component* SceneHost(const engine::TypeInfo& type) {
    engine::Component* found = nullptr;
    auto visit = [&](auto& self, engine::SceneObject& o) -> void {
      for (auto& c : o.components())
        if (!found && c->TypeName() == type.name) found = c.get();
      for (auto& child : o.children())
        if (!found) self(self, *child);
    };
    for (auto& root : engine.active_scene().roots())
      if (!found) visit(visit, *root);
    return found;
  }

  // A new object holding one component of `type`, as the only thing on it.
  engine::Component* BareHost(const engine::TypeInfo& type, bool active) {
    if (!type.create) return nullptr;
    auto o = std::make_unique<engine::SceneObject>("Bare" + type.name);
    if (!active) o->SetActive(false);
    engine::Component* c = o->AddComponent(type.create());
    engine.active_scene().AddRoot(std::move(o));
    return c;
  }

  // Calls every operation of `type` with every argument on `host`, as a script line would.
  void CallAll(const engine::TypeInfo& type, engine::Component* host, const std::string& where) {
    const engine::Ref<engine::Component> alive(host);
    for (const engine::Operation* op : AllOperations(type)) {
      for (const Arg& arg : ArgsFor(op->arg)) {
        engine::Component* c = alive.get();  // a call may have destroyed its own object
        if (!c) return;
        const std::string what = std::string(MomentName(moment_)) + " " + where + " " + type.name + "." +
                                 op->name + "(" + arg.label + ")";
        watchdog_.Now(what);
        // Before any start step each call is the first thing of its run: no call before it
        // has loaded the save for it.
        if (moment_ == Moment::BeforeStart) Progress::ForgetRun();
        log.Clear();
        engine::CallOperation(*c, op->name, arg.value);
        const std::vector<engine::LogLine> lines = log.Lines();
        int problems = 0;
        std::string shown;
        for (size_t i = 0; i < lines.size(); ++i) {
          if (lines[i].level == engine::LogLevel::Log) continue;
          ++problems;
          shown += "\n  " + lines[i].text.substr(0, 200);
          // One clear line: not a wall of echoed argument text.
          EXPECT_LE(lines[i].text.size(), 400u)
              << what << " logged a line of " << lines[i].text.size() << " characters";
        }
        ++calls_;
        EXPECT_LE(problems, 1) << what << " logged" << shown;
        if (problems > 0 && std::getenv("SW_SWEEP_VERBOSE"))
          std::printf("%s:%s\n", what.c_str(), shown.c_str());
        if (frame_per_call_) Frames(1);           // every value drawn, not only each operation's last
        if (scene_loads_ != loads_seen_) return;  // the call replaced the scene: its host is gone
      }
    }
  }

  // Before any start step nothing may step a frame, so every call of every host comes first.
  // At the other moments each host gets frames after its calls, so what the calls started
  // (delayed calls, tasks, scene loads) runs too; a scene a call replaced is loaded afresh.
  void Sweep(Moment m) {
    moment_ = m;
    const bool stepping = m != Moment::BeforeStart;
    std::vector<std::pair<const engine::TypeInfo*, engine::Ref<engine::Component>>> bare;
    for (const engine::TypeInfo* type : types_)
      bare.emplace_back(type, engine::Ref<engine::Component>(BareHost(*type, m != Moment::Inactive)));
    if (stepping) Frames(2);
    for (const engine::TypeInfo* type : types_) {
      if (stepping && (scene_loads_ != loads_seen_ || (!SceneHost(*type) && pristine_.count(type->name)))) {
        Load("Sablewick");
        Frames(2);
      }
      loads_seen_ = scene_loads_;
      engine::Component* c = SceneHost(*type);
      if (!c) continue;
      ++hosted_;
      if (m == Moment::Inactive) c->scene_object()->SetActive(false);
      if (m == Moment::Destroyed) engine.Destroy(c->scene_object());
      CallAll(*type, c, "in scene");
      if (stepping) Frames(2);
    }
    for (auto& [type, host] : bare) {
      loads_seen_ = scene_loads_;
      engine::Component* c = host.get();
      if (!c && type->create) {  // a call before replaced the scene and its bare objects
        host = engine::Ref<engine::Component>(BareHost(*type, m != Moment::Inactive));
        if (stepping) Frames(1);
        c = host.get();
      }
      if (!c) continue;
      if (m == Moment::Destroyed) engine.Destroy(c->scene_object());
      CallAll(*type, c, "bare");
      if (stepping) Frames(1);
    }
    // Long enough for every delayed call and waiting task the calls started to come due.
    watchdog_.Now(std::string(MomentName(m)) + " frames after the sweep");
    Seconds(5);
  }

  // Every component in the loaded scene whose type has operations, in scene order.
  std::vector<engine::Ref<engine::Component>> SceneInstances() {
    std::vector<engine::Ref<engine::Component>> found;
    auto visit = [&](auto& self, engine::SceneObject& o) -> void {
      for (auto& c : o.components()) {
        const engine::TypeInfo* t = engine::Registry::Get().Find(c->TypeName());
        if (t && !AllOperations(*t).empty()) found.emplace_back(c.get());
      }
      for (auto& child : o.children()) self(self, *child);
    };
    for (auto& root : engine.active_scene().roots()) visit(visit, *root);
    return found;
  }

  // Every instance, so each button's and trigger's real wiring runs with every argument.
  void SweepInstances(Moment m, const std::string& scene) {
    moment_ = m;
    const bool stepping = m != Moment::BeforeStart;
    Load(scene);
    if (stepping) Frames(2);
    std::vector<engine::Ref<engine::Component>> list = SceneInstances();
    for (size_t i = 0; i < list.size(); ++i) {
      loads_seen_ = scene_loads_;
      engine::Component* c = list[i].get();
      if (!c) continue;
      ++hosted_;
      CallAll(*engine::Registry::Get().Find(c->TypeName()), c, scene + " instance " + std::to_string(i));
      if (!stepping) continue;
      Frames(1);
      if (scene_loads_ != loads_seen_) {  // the same file again, so the same instance order
        Load(scene);
        Frames(2);
        list = SceneInstances();
      }
    }
    watchdog_.Now(std::string(MomentName(m)) + " frames after the sweep of " + scene);
    Seconds(5);
  }

  // Every scene the game ships (a new scene is swept without being listed here).
  static std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SW_SOURCE_DIR "/content/scenes"))
      if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Watchdog watchdog_;
  Moment moment_ = Moment::BeforeStart;
  std::vector<const engine::TypeInfo*> types_;
  std::set<std::string> pristine_;
  engine::Ref<engine::SceneObject> destroyed_arg_;
  std::unique_ptr<engine::SceneObject> foreign_;
  int scene_loads_ = 0;
  int loads_seen_ = 0;
  int calls_ = 0;
  int hosted_ = 0;
  bool frame_per_call_ = false;
};

TEST_P(OperationSweep, EveryOperationIsSafeWithEveryArgument) {
  for (const engine::TypeInfo* type : types_)
    if (SceneHost(*type)) pristine_.insert(type->name);
  Sweep(GetParam());
  RecordProperty("calls", calls_);
  // The sweep reached the real wiring of the scene, not only bare objects.
  EXPECT_GT(hosted_, 10);
  EXPECT_GT(calls_, 500);
}

using EveryInstanceSweep = OperationSweep;

TEST_P(EveryInstanceSweep, EveryWiredInstanceIsSafeWithEveryArgument) {
  const std::vector<std::string> scenes = ShippedScenes();
  ASSERT_NE(std::find(scenes.begin(), scenes.end(), "Sablewick"), scenes.end());
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    SweepInstances(GetParam(), scene);
  }
  RecordProperty("calls", calls_);
  EXPECT_GT(hosted_, 200);
}

INSTANTIATE_TEST_SUITE_P(Moments, EveryInstanceSweep, ::testing::Values(Moment::BeforeStart, Moment::Started),
                         [](const ::testing::TestParamInfo<Moment>& i) { return MomentName(i.param); });

// The same operations through real script lines, so the texts a script passes are read by the
// runner's own argument parsing: each line either calls or stops the script with one error.
TEST_F(EveryInstanceSweep, ScriptLinesWithBoundaryTextsCallOrStopWithAnError) {
  using engine::ArgKind;
  const std::map<ArgKind, std::vector<std::string>> texts = {
      {ArgKind::None, {"", "7"}},
      {ArgKind::Int, {"-2147483648", "2147483647", "2147483648", "-2147483649", "1e30", "0x10", "abc", ""}},
      {ArgKind::Float, {"-1", "0", "nan", "inf", "-inf", "1e308", "1e-320", "abc", ""}},
      {ArgKind::Bool, {"true", "false", "2", ""}},
      {ArgKind::String, {"", "../x", "%s%n", "\xff\xfe", std::string(10000, 'y')}},
      {ArgKind::Object, {"", "/Nowhere", "#NoSuchTag", "/GameController"}},
  };
  Frames(2);
  int lines = 0;
  for (const engine::TypeInfo* type : types_) {
    if (!BareHost(*type, true)) continue;
    Frames(1);
    for (const engine::Operation* op : AllOperations(*type)) {
      for (const std::string& text : texts.at(op->arg)) {
        loads_seen_ = scene_loads_;
        const std::string line = "call /Bare" + type->name + " " + type->name + "." + op->name + " " + text;
        watchdog_.Now(line.substr(0, 120));
        app::ScriptRunner runner(engine);
        std::string error;
        ASSERT_TRUE(runner.LoadText(line + "\n", "sweep", &error)) << error;
        runner.Tick();
        ++lines;
        if (runner.failed()) {
          EXPECT_EQ(runner.error().find('\n'), std::string::npos) << runner.error();
        }
        if (scene_loads_ != loads_seen_) break;
        if (!engine.Find("/Bare" + type->name)) break;
      }
      if (scene_loads_ != loads_seen_ || !engine.Find("/Bare" + type->name)) {
        Load("Sablewick");
        Frames(2);
        if (!BareHost(*type, true)) break;
        Frames(1);
      }
    }
    Frames(1);
  }
  Seconds(5);
  RecordProperty("lines", lines);
  EXPECT_GT(lines, 300);
}

// The same sweep with the real window drawing every frame, so what the calls leave behind
// (sizes, places, fonts, colours at any value) is also drawn. Skipped without a display.
class WindowedSweep : public OperationSweep {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (the CI runs this under xvfb-run)";
    frontend_ = app::MakeWindowFrontend();
    ASSERT_NE(frontend_, nullptr);
    app::Options options;
    // A small window: every call is still followed by a drawn frame, with far fewer pixels for
    // the software rasteriser (the furnished night town is slow to fill at full size).
    options.width = 480;
    options.height = 270;
    std::string error;
    ASSERT_TRUE(frontend_->Open(engine, options, &error)) << error;
    OperationSweep::SetUp();
  }
  std::unique_ptr<app::Frontend> frontend_;  // goes before the engine it hooks into
};

TEST_F(WindowedSweep, EveryOperationIsSafeWhileTheSceneIsDrawn) {
  for (const engine::TypeInfo* type : types_)
    if (SceneHost(*type)) pristine_.insert(type->name);
  frame_per_call_ = true;
  Sweep(Moment::Started);
  frame_per_call_ = false;
  SweepInstances(Moment::Started, "Sablewick");
  RecordProperty("calls", calls_);
  EXPECT_GT(hosted_, 200);
}

INSTANTIATE_TEST_SUITE_P(Moments, OperationSweep,
                         ::testing::Values(Moment::BeforeStart, Moment::Started, Moment::Inactive,
                                           Moment::Destroyed),
                         [](const ::testing::TestParamInfo<Moment>& i) { return MomentName(i.param); });

}  // namespace
