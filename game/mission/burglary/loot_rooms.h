// Marks inside each house the rooms where the running level's loot lies: every house (a child
// of this object) names its rooms (empty objects under `rooms`, at floor level) and holds, under
// `marks`, one hidden sign per room with the room's name. At each level start the sign of every
// room that holds one of the level's items is shown; a room whose items are all taken, and
// every room once the level has ended, goes back to unmarked.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class LootRooms : public engine::Behaviour {
  SW_COMPONENT(LootRooms)

  std::string rooms = "Rooms";
  std::string marks = "LootMarks";
  float roomReach = 7.0f;  // an item farther than this from every room is in no house

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;

  // Marks the rooms of level `level`'s items (counted from 1); designer-callable.
  void MarkLevel(int level);
  // The sign of the room nearest to `item` (a room of any house within roomReach), or null.
  engine::SceneObject* MarkFor(const engine::SceneObject& item) const;
  // The signs shown now.
  std::vector<engine::SceneObject*> shown() const;

  template <class V>
  void Fields(V& v) {
    v("rooms", rooms);
    v("marks", marks);
    v("roomReach", roomReach);
  }

 private:
  void HideAll();
  struct Marked {
    engine::Ref<engine::SceneObject> mark;
    std::vector<engine::Ref<engine::SceneObject>> items;
  };
  std::vector<Marked> marked_;
  int level_listener_ = 0;
};
