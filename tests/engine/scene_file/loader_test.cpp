// Scene and template files: fields, references, event slots, templates, and errors that
// name the file, the object path and the field.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene_file/loader.h"

namespace engine {
namespace {

struct ProbeRecord {
  float speed = 0;
  std::vector<int> items;
  template <class V>
  void Fields(V& v) {
    v("speed", speed);
    v("items", items);
  }
};

class Probe : public Behaviour {
  SW_COMPONENT(Probe)
  int count = 0;
  std::string label;
  Color tint;
  Ref<Probe> buddy;
  ProbeRecord record;
  EventSlot onUse;
  void Add(int n) { count += n; }
  template <class V>
  void Fields(V& v) {
    v("count", count);
    v("label", label);
    v("tint", tint);
    v("buddy", buddy);
    v("record", record);
    v("onUse", onUse);
  }
};

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() {
    SetLogEcho(false);
    scene_file::RegisterComponent<Probe>().Op("Add", &Probe::Add);
    scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  std::string Fails(const std::string& text) {
    Scene scene("T");
    std::string err;
    EXPECT_FALSE(scene_file::BuildScene(text, "t.json", scene, &err));
    EXPECT_TRUE(scene.roots().empty()) << "nothing half-built";
    return err;
  }
  Engine engine;
};

TEST_F(LoaderTest, LoadsObjectsFieldsReferencesAndTemplates) {
  ASSERT_TRUE(engine.LoadSceneNow("Tiny"));
  SceneObject* pc = engine.Find("/Hideout/Computer");
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->tag, "Computer");
  EXPECT_EQ(pc->layer, 5);
  EXPECT_NEAR(pc->transform.position().x, 1, 1e-5);
  Probe* p = pc->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->tint, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(p->record.speed, 2.5f);
  EXPECT_EQ(p->record.items, (std::vector<int>{1, 2, 3}));
  SceneObject* car = engine.Find("/Street/Car");
  ASSERT_TRUE(p->buddy);
  EXPECT_EQ(p->buddy->scene_object(), car);
  EXPECT_FALSE(car->active_self());
  p->onUse.Invoke();
  EXPECT_EQ(car->GetComponent<Probe>()->count, 5);

  SceneObject* crate = engine.Find("/Street/Crate2");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->tag, "CanSteal");
  EXPECT_NEAR(crate->transform.local_position.z, 4, 1e-6);
  SceneObject* lid = crate->FindChild("Lid");
  EXPECT_FALSE(lid->active_self());
  EXPECT_EQ(lid->GetComponent<Probe>()->count, 9);
  EXPECT_EQ(lid->GetComponent<Probe>()->label, "lid");
  // The template's relative reference points into its own instance.
  EXPECT_EQ(crate->GetComponent<Probe>()->buddy->scene_object(), lid);
}

TEST_F(LoaderTest, InstantiatesTemplatesAtRunTime) {
  SceneObject* a = engine.Instantiate("Crate");
  SceneObject* b = engine.Instantiate("Crate");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->GetComponent<Probe>()->buddy->scene_object(), b->FindChild("Lid"));
  EXPECT_TRUE(a->GetComponent<Probe>()->created());
}

struct ErrorCase {
  const char* text;
  const char* expected;  // fragment of the message
};

TEST_F(LoaderTest, MalformedFilesNameFileObjectAndField) {
  const ErrorCase cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "seven"}]}]})",
       "t.json: /A: Probe.count: expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "t.json: /A: Probe.cuont: unknown field"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       "t.json: /A/B: Nope: unknown component type"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "/Missing"}]}]})",
       "t.json: /A: Probe.buddy: no object at \"/Missing\""},
      {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "buddy": "/A"}]}]})",
       "/B: Probe.buddy: /A has no Probe"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": {"items": [1, "x"]}}]}]})",
       "t.json: /A: Probe.record.items[1]: expected a whole number"},
      {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
       "t.json: /A: transform.position: expected [x, y, z]"},
      {R"({"objects": [{"name": "A", "layer": 40}]})", "t.json: /A: layer: a layer is 0 to 31"},
      {R"({"objects": [{"template": "Missing"}]})", "template \"Missing\" not found"},
      {R"({"objects": [{"template": "../x"}]})", "bad template name"},
      {R"({"objects": [{"template": "Loop"}]})", "templates nest too deep"},
      {R"({"objects": [{"template": "Crate", "overrides": {"Nope": {}}}]})", "overrides.Nope: no such child"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onUse": [{"target": "/A"}]}]}]})",
       "Probe.onUse[0]: needs a \"call\""},
      {R"({"objects": [ {"name": )", "t.json: not valid JSON"},
      {R"([1, 2])", "a scene file is {\"objects\": [...]}"},
  };
  for (const ErrorCase& c : cases) {
    std::string err = Fails(c.text);
    EXPECT_NE(err.find(c.expected), std::string::npos) << "for " << c.text << "\n got: " << err;
  }
}

TEST_F(LoaderTest, MissingSceneFileFailsAndKeepsTheCurrentScene) {
  ASSERT_TRUE(engine.LoadSceneNow("Tiny"));
  std::string err;
  EXPECT_FALSE(engine.LoadSceneNow("NoSuchScene", &err));
  EXPECT_NE(err.find("NoSuchScene.json: scene file not found"), std::string::npos) << err;
  EXPECT_NE(engine.Find("/Hideout"), nullptr);
  EXPECT_FALSE(engine.LoadSceneNow("../etc", &err));
}

}  // namespace
}  // namespace engine
