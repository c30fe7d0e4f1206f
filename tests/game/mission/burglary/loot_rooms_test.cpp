// Inside every house the rooms that hold the running level's loot are marked: for every level of
// the shipped scene, the signs shown are exactly those of the rooms its items lie in (found
// from the house's walls), each glows, hangs above every door and window, and faces open room
// with nothing in front of it; a room whose items are all taken goes unmarked, and so does every
// room once the level has ended.
#include "game/mission/burglary/loot_rooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/physics/physics_module.h"
#include "engine/render/block_text.h"
#include "game/mission/burglary/item_id.h"
#include "game/state/game_manager_utility.h"
#include "tests/game/mission/shipped_scene_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

Vec3 Local(const SceneObject& object, Vec3 p) {
  return object.transform.rotation().Inverse().Rotate(p - object.transform.position());
}

class LootRoomsScene : public ShippedScene {
 protected:
  LootRooms* rooms() { return Obj("/World/Houses")->GetComponent<LootRooms>(); }
  // "House4/Bedroom": the room that holds `item`, from the house template's walls: the front
  // rooms (living room, hall) before the wall 5 m in, the study and the bedroom behind it on
  // either side of the inner wall 1 m right of the middle.
  std::string RoomOf(const SceneObject& item) {
    for (auto& h : Obj("/World/Houses")->children()) {
      const Vec3 l = Local(*h, item.transform.position());
      if (std::fabs(l.x) > 6 || l.z < 0 || l.z > 10) continue;
      const char* room = l.z < 5 ? (l.x < 0.25f ? "Living" : "Hall") : (l.x < 1 ? "Study" : "Bedroom");
      return h->name + "/" + room;
    }
    return "outside";
  }
  std::set<std::string> Shown() {
    std::set<std::string> out;
    for (SceneObject* m : rooms()->shown()) out.insert(m->parent()->parent()->name + "/" + m->name);
    return out;
  }
};

TEST_F(LootRoomsScene, EveryLevelMarksExactlyTheRoomsOfItsLoot) {
  ASSERT_NE(rooms(), nullptr);
  for (int n = 1; n <= static_cast<int>(gc->Levels.size()); ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    GameManager_Utility::Instance().Reset();
    Load("Sablewick");
    ShippedScene::SetUp();
    const Level_Data& R = Arrive(n);
    std::set<std::string> want;
    for (SceneObject* group : {R.StealObject.get(), R.usingMultisteal ? R.StealObjectOther.get() : nullptr})
      if (group)
        for (auto& item : group->children())
          if (item->GetComponent<ItemID>()) want.insert(RoomOf(*item));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(want.count("outside"), 0u);
    EXPECT_EQ(Shown(), want);

    auto* physics = engine::physics::CurrentPhysics();
    for (SceneObject* sign : rooms()->shown()) {
      SCOPED_TRACE(sign->Path());
      auto* text = sign->FindChild("Letters")->GetComponent<engine::render::BlockText>();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, "LOOT ROOM");
      EXPECT_TRUE(text->emissive);  // legible at night
      // Above the doors (2.6 m) and windows (2.45 m) of the house: it covers none of them.
      EXPECT_GT(sign->transform.position().y - 0.18f, 2.6f);
      // Faces open room: from 2.5 m in front of it at eye height nothing stands in the way.
      const Vec3 at = sign->transform.position();
      const Vec3 facing = sign->transform.forward();
      const Vec3 eye{at.x + facing.x * 2.5f, 1.6f, at.z + facing.z * 2.5f};
      const Vec3 to = at - eye;
      const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
      const auto hit = physics->Raycast(eye, to * (1.0f / len), len - 0.05f);
      EXPECT_FALSE(hit.has_value()) << "blocked by "
                                    << (hit && hit->scene_object ? hit->scene_object->name : "?");
    }
  }
}

TEST_F(LootRoomsScene, ARoomEmptiedOfLootAndAnEndedLevelAreUnmarked) {
  const Level_Data& R = Arrive(4);
  ASSERT_EQ(Shown(), (std::set<std::string>{"House4/Bedroom", "House4/Study"}));
  gc->ActivateStealObjects();
  GameManager_Utility::Instance().CanSteal = true;
  for (auto& item : R.StealObject->children())
    if (RoomOf(*item) == "House4/Bedroom") {
      gc->StealObject = engine::Ref<SceneObject>(item.get());
      gc->PickStealObject();
    }
  Frames(1);
  EXPECT_EQ(Shown(), (std::set<std::string>{"House4/Study"}));
  gc->GetCaughtByPerson();
  Frames(1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(Obj("/World/Houses/House4/LootMarks/Study")->active_self());
}

}  // namespace
