// The moved list: every write of a transform's locals, a move in world terms and a change of
// parent list the transform once; a destroyed object leaves the list; taking it empties it
// and counts up the generation the physics sync compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

bool Listed(const Transform& t) {
  const auto& moved = Transform::MovedTransforms();
  return std::count(moved.begin(), moved.end(), &t) == 1;
}

TEST(TransformMoved, EveryKindOfMoveListsTheTransformOnce) {
  struct Case {
    const char* name;
    void (*move)(SceneObject& object, SceneObject& other);
  };
  const Case cases[] = {
      {"local position",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetLocalPosition({1, 2, 3});
       }},
      {"local rotation",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetLocalRotation(Quat::Euler({0, 90, 0}));
       }},
      {"local scale",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetLocalScale({2, 2, 2});
       }},
      {"world position",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetPosition({4, 0, 0});
       }},
      {"world rotation",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetRotation(Quat::Euler({0, 0, 30}));
       }},
      {"new parent", [](SceneObject& o, SceneObject& other) { o.SetParent(&other, false); }},
      {"written twice",
       [](SceneObject& o, SceneObject&) {
         o.transform.SetLocalPosition({1, 0, 0});
         o.transform.SetLocalPosition({2, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_unique<SceneObject>("Root");
    SceneObject* object = root->CreateChild("Object");
    SceneObject* other = root->CreateChild("Other");
    Transform::TakeMovedTransforms();
    const uint64_t generation = Transform::MovedGeneration();
    c.move(*object, *other);
    EXPECT_TRUE(Listed(object->transform));
    EXPECT_FALSE(Listed(other->transform));
    EXPECT_FALSE(Listed(root->transform));
    Transform::TakeMovedTransforms();
    EXPECT_TRUE(Transform::MovedTransforms().empty());
    EXPECT_GT(Transform::MovedGeneration(), generation);
  }
}

TEST(TransformMoved, ADestroyedObjectLeavesTheList) {
  Transform::TakeMovedTransforms();
  auto a = std::make_unique<SceneObject>("A");
  auto b = std::make_unique<SceneObject>("B");
  auto c = std::make_unique<SceneObject>("C");
  a->transform.SetLocalPosition({1, 0, 0});
  b->transform.SetLocalPosition({2, 0, 0});
  c->transform.SetLocalPosition({3, 0, 0});
  const Transform* kept_a = &a->transform;
  const Transform* kept_c = &c->transform;
  b.reset();  // from the middle of the list
  ASSERT_EQ(Transform::MovedTransforms().size(), 3u - 1u);
  EXPECT_TRUE(Listed(*kept_a));
  EXPECT_TRUE(Listed(*kept_c));
  a.reset();
  EXPECT_EQ(Transform::MovedTransforms().size(), 1u);
  EXPECT_EQ(Transform::MovedTransforms().front(), kept_c);
  // Still listed only once after the shuffle, and written again it stays once.
  c->transform.SetLocalPosition({4, 0, 0});
  EXPECT_EQ(Transform::MovedTransforms().size(), 1u);
  c.reset();
  EXPECT_TRUE(Transform::MovedTransforms().empty());
}

}  // namespace
}  // namespace engine
