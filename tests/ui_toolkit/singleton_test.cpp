// The singleton bases and the list shuffle: which object Instance() finds or creates, what
// it is named, whether it survives a scene load, and duplicates of GenericSingletonClass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "ui_toolkit/list_utility.h"
#include "ui_toolkit/mono_singleton.h"
#include "ui_toolkit/shared_random.h"

namespace {

// Checks the two singleton bases and the random helpers next to them. Jukebox and Tracker are
// empty components that exist to instantiate one base each; the tests ask for Instance() with
// nothing placed, with one or two objects placed, or after a destroy, and then look at the
// object's name, its scene and how many objects carry the name. The shuffle and range tests seed
// SharedRandom first, so their results repeat from run to run.
class Jukebox : public MonoSingleton<Jukebox> {
  SW_COMPONENT(Jukebox)
};

class Tracker : public GenericSingletonClass<Tracker> {
  SW_COMPONENT(Tracker)
};

// Counts root objects in the active and the persistent scene; children are not looked at. Objects
// queued for destruction are left out, since they stay among the roots until the engine removes
// them.
int ObjectsNamed(engine::Engine& e, const std::string& name) {
  int n = 0;
  for (engine::Scene* s : {&e.active_scene(), &e.persistent_scene()})
    for (auto& root : s->roots())
      if (root->name == name && !root->destroy_queued()) ++n;
  return n;
}

class SingletonTest : public ::testing::Test {
 protected:
  SingletonTest() { engine::SetLogEcho(false); }
  engine::Engine engine;
};

TEST_F(SingletonTest, MonoSingletonCreatesOnePersistentObjectNamedAfterTheType) {
  Jukebox* first = Jukebox::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scene_object()->name, "[Singleton] Jukebox");
  EXPECT_EQ(first->scene_object()->scene(), &engine.persistent_scene());
  EXPECT_EQ(Jukebox::Instance(), first);
  EXPECT_EQ(ObjectsNamed(engine, "[Singleton] Jukebox"), 1);
  ListUtility* lists = ListUtility::Instance();
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists->scene_object()->name, "[Singleton] ListUtility");
}

TEST_F(SingletonTest, MonoSingletonTakesAPlacedOneWithoutMakingItPersistent) {
  engine::SceneObject* placed = engine.active_scene().CreateRoot("Placed");
  Jukebox* j = placed->AddComponent<Jukebox>();
  EXPECT_EQ(Jukebox::Instance(), j);
  EXPECT_EQ(placed->scene(), &engine.active_scene());
  EXPECT_EQ(ObjectsNamed(engine, "[Singleton] Jukebox"), 0);
}

TEST_F(SingletonTest, MonoSingletonWithTwoPlacedReturnsTheFoundOneAndCreatesNothing) {
  Jukebox* a = engine.active_scene().CreateRoot("A")->AddComponent<Jukebox>();
  engine.active_scene().CreateRoot("B")->AddComponent<Jukebox>();
  // With two candidates the one added first is returned, and asking twice shows that the answer
  // does not change between calls.
  EXPECT_EQ(Jukebox::Instance(), a);
  EXPECT_EQ(Jukebox::Instance(), a);
  EXPECT_EQ(ObjectsNamed(engine, "[Singleton] Jukebox"), 0);
}

TEST_F(SingletonTest, MonoSingletonCreatesAgainAfterItsObjectIsDestroyed) {
  Jukebox* first = Jukebox::Instance();
  engine.Destroy(first->scene_object());
  // Destroy only queues the object, so a frame has to pass before Instance() is asked again.
  engine.Step(1.0f / 60.0f);
  Jukebox* second = Jukebox::Instance();
  ASSERT_NE(second, nullptr);
  // The two pointers are not compared, because a new object may get the old one's address; the
  // count of one shows that a replacement exists and the old object is gone.
  EXPECT_EQ(ObjectsNamed(engine, "[Singleton] Jukebox"), 1);
}

TEST_F(SingletonTest, GenericSingletonUsesThePlainNameAndLaterCopiesDestroyThemselves) {
  Tracker* first = Tracker::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scene_object()->name, "Tracker");
  EXPECT_EQ(first->scene_object()->scene(), &engine.persistent_scene());

  engine::SceneObject* copy = engine.active_scene().CreateRoot("Copy");
  copy->AddComponent<Tracker>();
  // The copy queues its own object while the component is being added, before any frame runs.
  EXPECT_TRUE(copy->destroy_queued());
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Tracker::Instance(), first);
  EXPECT_EQ(ObjectsNamed(engine, "Tracker"), 1);
}

TEST_F(SingletonTest, ANestedLaterCopyGoesWithoutMakingItsRootPersistent) {
  Tracker* first = Tracker::Instance();
  engine::SceneObject* level = engine.active_scene().CreateRoot("Level");
  engine::SceneObject* copy = level->CreateChild("Copy");
  copy->AddComponent<Tracker>();
  EXPECT_TRUE(copy->destroy_queued());
  // Both the scene and the queue state of the parent are checked: a rejected nested copy must
  // neither move nor destroy the root it hangs under.
  EXPECT_EQ(level->scene(), &engine.active_scene());
  EXPECT_FALSE(level->destroy_queued());
  EXPECT_EQ(Tracker::Instance(), first);
}

TEST(ListUtility, ShuffleReturnsTheSameListHoldingAPermutation) {
  SharedRandom::Seed(3);
  ListUtility lists;
  for (std::vector<int> list :
       {std::vector<int>{}, std::vector<int>{7}, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}}) {
    // Each input is in ascending order, so sorting the shuffled result must give it back; a lost
    // or doubled element would show. The empty and one-element lists cover the lengths where there
    // is nothing to swap.
    const std::vector<int> before = list;
    std::vector<int>& out = lists.ShuffleList(list);
    EXPECT_EQ(&out, &list);
    std::vector<int> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, before);
  }
}

TEST(ListUtility, ShuffleIsFixedByTheSeedAndReachesEveryOrder) {
  ListUtility lists;
  // The lambda's return type is deduced as a plain vector, so the local list is copied out and no
  // reference to it escapes.
  auto shuffled = [&](uint32_t seed) {
    SharedRandom::Seed(seed);
    std::vector<int> v{0, 1, 2};
    return lists.ShuffleList(v);
  };
  EXPECT_EQ(shuffled(42), shuffled(42));
  std::vector<std::vector<int>> seen;
  for (uint32_t seed = 0; seed < 200; ++seed) {
    std::vector<int> v = shuffled(seed);
    if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
  }
  EXPECT_EQ(seen.size(), 6u);  // all 3! orders: j runs up to the last index, inclusive of i
}

TEST(SharedRandom, RangesStayInsideTheirBounds) {
  SharedRandom::Seed(9);
  for (int i = 0; i < 2000; ++i) {
    const int n = SharedRandom::Range(-3, 4);
    // The integer range leaves its upper bound out, while the float range may return it, hence
    // ASSERT_LT here and ASSERT_LE below.
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 4);
    const float f = SharedRandom::Range(-2.5f, 7.25f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 7.25f);
  }
  // Empty ranges give back the first bound, and so does the reversed float range from 2 to -1.
  EXPECT_EQ(SharedRandom::Range(5, 5), 5);
  EXPECT_EQ(SharedRandom::Range(1.5f, 1.5f), 1.5f);
  EXPECT_EQ(SharedRandom::Range(2.0f, -1.0f), 2.0f);
  // The width of this range does not fit in an int, so the call covers overflow when the span is
  // computed.
  EXPECT_EQ(SharedRandom::Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

}  // namespace
