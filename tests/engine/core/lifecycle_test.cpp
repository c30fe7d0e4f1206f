// Lifecycle order of components and behaviours, activation changes, destruction and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Drives an engine by hand, one Step at a time, and compares the exact sequence of lifecycle
// callbacks with an expected list. Recorder behaviours write "id:what" strings through this
// pointer into the fixture's vector, and Take empties that vector, so an expectation covers only
// what happened since the previous Take. Callbacks caused by calls such as AddComponent or
// SetActive show up before the next Step, while start, update and late come from Step itself.
// Small helper behaviours create, keep or switch objects from inside callbacks to test changes
// made in the middle of a frame or a scene load.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Behaviour {
  SW_COMPONENT(Recorder)
  explicit Recorder(std::string id = "r") : id(std::move(id)) {}
  std::string id;
  void Note(const char* what) {
    // Null outside a running test, so callbacks that arrive then are dropped instead of written to
    // a vector that may be gone.
    if (g_events) g_events->push_back(id + ":" + what);
  }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    g_events = &events;
  }
  // Runs before the fixture's members are destroyed, so callbacks made while the engine is torn
  // down find a null pointer and record nothing.
  void TearDown() override { g_events = nullptr; }
  // The exchange empties the vector's contents but keeps the vector object, so g_events stays
  // valid after it.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  // Declared before the engine and therefore destroyed after it.
  std::vector<std::string> events;
  Engine engine;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, CreateEnableAtOnceStartOnFirstFrameThenUpdate) {
  SceneObject* o = engine.active_scene().CreateRoot("A");
  o->AddComponent<Recorder>("a");
  EXPECT_EQ(Take(), (Events{"a:create", "a:enable"}));
  engine.Step(1 / 60.f);
  EXPECT_EQ(Take(), (Events{"a:start", "a:update", "a:late"}));
  engine.Step(1 / 60.f);
  EXPECT_EQ(Take(), (Events{"a:update", "a:late"}));
}

TEST_F(LifecycleTest, ActivationChangesReachChildrenAndStartRunsOnce) {
  SceneObject* parent = engine.active_scene().CreateRoot("P");
  SceneObject* child = parent->CreateChild("C");
  parent->AddComponent<Recorder>("p");
  child->AddComponent<Recorder>("c");
  engine.Step(0.01f);
  Take();
  parent->SetActive(false);
  EXPECT_EQ(Take(), (Events{"p:disable", "c:disable"}));
  engine.Step(0.01f);
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Events{"p:enable", "c:enable"}));
  // Both were started in the first step, so no second start appears. The whole update pass
  // finishes before the first late call.
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"p:update", "c:update", "p:late", "c:late"}));
  // A child inactive by itself stays off when its parent comes back.
  child->SetActive(false);
  // The child is already off, so switching the parent off gives it no second disable, and
  // switching the parent on gives it no enable.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Events{"c:disable", "p:disable", "p:enable"}));
}

TEST_F(LifecycleTest, BehaviourOnInactiveObjectIsCreatedWhenFirstActive) {
  // Built outside any scene and switched off before the component is added; joining the scene and
  // stepping it must then record nothing.
  auto tree = std::make_unique<SceneObject>("Hidden");
  tree->SetActive(false);
  tree->AddComponent<Recorder>("h");
  SceneObject* o = engine.active_scene().AddRoot(std::move(tree));
  engine.Step(0.01f);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (Events{"h:create", "h:enable"}));
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"h:start", "h:update", "h:late"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
  SceneObject* o = engine.active_scene().CreateRoot("A");
  auto r = std::make_unique<Recorder>("d");
  // Switched off before it is attached, so the active object triggers create but not enable.
  r->SetEnabled(false);
  Recorder* rec = static_cast<Recorder*>(o->AddComponent(std::move(r)));
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"d:create"}));
  rec->SetEnabled(true);
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"d:enable", "d:start", "d:update", "d:late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesReadEmptyAfterwards) {
  SceneObject* parent = engine.active_scene().CreateRoot("P");
  SceneObject* child = parent->CreateChild("C");
  child->AddComponent<Recorder>("c");
  Ref<SceneObject> parent_ref(parent), child_ref(child);
  Ref<Recorder> rec_ref(child->GetComponent<Recorder>());
  engine.Step(0.01f);
  Take();
  // Called between frames, so the next step still gives the child its update and late calls, and
  // only then disable and destroy.
  engine.Destroy(parent);
  EXPECT_TRUE(parent_ref);  // still there until the end of the frame
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"c:update", "c:late", "c:disable", "c:destroy"}));
  EXPECT_FALSE(parent_ref);
  // Destroying the parent takes the whole subtree with it, so handles to the child and to its
  // component read empty too.
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(rec_ref);
  EXPECT_TRUE(rec_ref.destroyed());
  EXPECT_EQ(engine.active_scene().Find("/P"), nullptr);
}

class Spawner : public Behaviour {
  SW_COMPONENT(Spawner)
  bool done = false;
  void Update() override {
    // Without this guard each later frame would add another child and its events would mix with
    // those expected.
    if (done) return;
    done = true;
    scene_object()->CreateChild("New")->AddComponent<Recorder>("n");
  }
};

// Create and enable run inside Spawner's Update, but start waits for the next step, and the new
// object gets no update or late call before it.
TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  engine.active_scene().CreateRoot("S")->AddComponent<Spawner>();
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"n:create", "n:enable"}));
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"n:start", "n:update", "n:late"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjects) {
  // Names the root and its recorder after the scene, so "One:destroy" and "Two:create" tell the
  // old content from the new.
  engine.SetSceneLoader([](const std::string& name, Scene& scene, std::string*) {
    scene.CreateRoot(name + "Root")->AddComponent<Recorder>(name);
    return true;
  });
  ASSERT_TRUE(engine.LoadSceneNow("One"));
  SceneObject* keeper = engine.active_scene().CreateRoot("Keeper");
  keeper->AddComponent<Recorder>("k");
  keeper->DontDestroyOnLoad();
  Ref<SceneObject> keeper_ref(keeper);
  engine.Step(0.01f);
  Take();
  engine.LoadScene("Two");
  engine.Step(0.01f);
  Events e = Take();
  // Checks only that these events are present, not how unloading and loading are ordered against
  // each other.
  EXPECT_NE(std::find(e.begin(), e.end(), "One:destroy"), e.end());
  EXPECT_EQ(std::find(e.begin(), e.end(), "k:destroy"), e.end());
  EXPECT_NE(std::find(e.begin(), e.end(), "Two:create"), e.end());
  EXPECT_TRUE(keeper_ref);
  EXPECT_EQ(engine.active_scene().name(), "Two");
  // Searched through the engine, not the active scene, because a kept root lives in the persistent
  // scene.
  EXPECT_EQ(engine.Find("/Keeper"), keeper);
}

class SelfKeeper : public Behaviour {
  SW_COMPONENT(SelfKeeper)
  void OnCreate() override { scene_object()->DontDestroyOnLoad(); }
};

// Kept moves itself out of the scene's roots from its own OnCreate, while the roots are being
// activated. Taking an entry out of a list during a walk shifts the following ones forward, so
// Next, created right after it, is the root that would be missed.
TEST_F(LifecycleTest, ARootThatKeepsItselfWhileTheSceneLoadsSkipsNoOtherRoot) {
  engine.SetSceneLoader([](const std::string&, Scene& scene, std::string*) {
    scene.CreateRoot("Kept")->AddComponent<SelfKeeper>();
    scene.CreateRoot("Next")->AddComponent<Recorder>("next");
    return true;
  });
  ASSERT_TRUE(engine.LoadSceneNow("One"));
  EXPECT_EQ(Take(), (Events{"next:create", "next:enable"}));
  EXPECT_EQ(engine.Find("/Kept")->scene(), &engine.persistent_scene());
}

TEST_F(LifecycleTest, FailedSceneLoadKeepsTheOldScene) {
  engine.SetSceneLoader([](const std::string& name, Scene& scene, std::string* err) {
    // Fails only after adding a root, so the test can tell whether a half-built scene is dropped
    // or leaks into the running one.
    if (name == "Bad") {
      scene.CreateRoot("HalfBuilt");
      *err = "broken";
      return false;
    }
    scene.CreateRoot("Good");
    return true;
  });
  ASSERT_TRUE(engine.LoadSceneNow("Fine"));
  LogCapture log;
  std::string err;
  EXPECT_FALSE(engine.LoadSceneNow("Bad", &err));
  EXPECT_EQ(err, "broken");
  // The root from the earlier successful load must still be found, since a failed load leaves the
  // active scene in place.
  EXPECT_NE(engine.Find("/Good"), nullptr);
  EXPECT_EQ(engine.Find("/HalfBuilt"), nullptr);
  EXPECT_TRUE(log.Contains("Could not load scene Bad", LogLevel::Error));
}

TEST_F(LifecycleTest, FindWithTagSkipsInactiveObjects) {
  SceneObject* a = engine.active_scene().CreateRoot("A");
  a->tag = "GameController";
  a->SetActive(false);
  // The tag goes on a nested child, so the search has to look below the roots.
  SceneObject* b = engine.active_scene().CreateRoot("B")->CreateChild("Inner");
  b->tag = "GameController";
  EXPECT_EQ(engine.FindWithTag("GameController"), b);
  // With true, inactive objects count as well, and A is returned ahead of Inner.
  EXPECT_EQ(engine.FindWithTag("GameController", true), a);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Per-frame calls reach only the types that override them, private overrides included,
// in creation order however often a behaviour is switched off and on.
class PrivateUpdater : public Behaviour {
  SW_COMPONENT(PrivateUpdater)
  std::string id;

 private:
  void Update() override {
    if (g_events) g_events->push_back(id + ":update");
  }
};

class NoFrameCalls : public Behaviour {
  SW_COMPONENT(NoFrameCalls)
};

// Switching a and c off and on must not move them to the end of the call order: the last step
// still runs a, b, c, and then the late calls of a and c.
TEST_F(LifecycleTest, PerFrameCallsKeepCreationOrderAcrossDisableAndEnable) {
  Scene& scene = engine.active_scene();
  auto* a = scene.CreateRoot("A")->AddComponent<Recorder>("a");
  auto* b = scene.CreateRoot("B")->AddComponent<PrivateUpdater>();
  b->id = "b";
  scene.CreateRoot("Idle")->AddComponent<NoFrameCalls>();
  auto* c = scene.CreateRoot("C")->AddComponent<Recorder>("c");
  engine.Step(0.01f);
  Take();
  // The hooks form a bit mask of overridden per-frame calls: none gives 0, and a lone Update gives
  // exactly kHookUpdate.
  EXPECT_EQ(NoFrameCalls().FrameHooks(), 0u);
  EXPECT_EQ(b->FrameHooks(), unsigned{kHookUpdate});

  a->SetEnabled(false);
  engine.Step(0.01f);
  // The disable was recorded by SetEnabled before the step. PrivateUpdater has no LateUpdate, so b
  // appears once.
  EXPECT_EQ(Take(), (Events{"a:disable", "b:update", "c:update", "c:late"}));
  a->SetEnabled(true);
  c->scene_object()->SetActive(false);
  c->scene_object()->SetActive(true);
  // Discards the enable and disable events, leaving only the frame's own calls to compare.
  Take();
  engine.Step(0.01f);
  EXPECT_EQ(Take(), (Events{"a:update", "b:update", "c:update", "a:late", "c:late"}));
}

// A behaviour switched on by another's Update in the same frame gets its call this frame;
// one switched off before its turn does not.
class Switcher : public Behaviour {
  SW_COMPONENT(Switcher)
  Behaviour* on = nullptr;
  // Both pointers are null during the first step, so Switcher does nothing until the test sets
  // them.
  Behaviour* off = nullptr;
  void Update() override {
    if (on) on->SetEnabled(true);
    if (off) off->SetEnabled(false);
  }
};

TEST_F(LifecycleTest, SwitchingDuringUpdateTakesEffectInTheSameFrame) {
  Scene& scene = engine.active_scene();
  auto* s = scene.CreateRoot("S")->AddComponent<Switcher>();
  auto* later = scene.CreateRoot("L")->AddComponent<Recorder>("later");
  auto* woken = scene.CreateRoot("W")->AddComponent<Recorder>("woken");
  // Uses up the start calls of both recorders, so woken gets no start when it is switched on
  // again.
  engine.Step(0.01f);
  woken->SetEnabled(false);
  Take();
  s->on = woken;
  s->off = later;
  engine.Step(0.01f);
  // Switcher was created first and so updates first. Woken is enabled in time for its update and
  // late calls, while later is disabled before its turn and gets neither.
  EXPECT_EQ(Take(), (Events{"woken:enable", "later:disable", "woken:update", "woken:late"}));
}

}  // namespace
}  // namespace engine
