/*
 * Finds the room in which each of a level's items lies and shows that room's mark while any of
 * them is left. The level-start signal leads to MarkLevel, which groups the items by mark in
 * marked_. Update then hides each mark whose items are gone, and all of them once no level is
 * running. marked_ is the only record of what was shown, so HideAll runs before a new level is
 * marked.
 */
#include "game/mission/burglary/loot_rooms.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/mission/burglary/item_id.h"
#include "game/mission/game_controller.h"
#include "game/state/room_links.h"

using engine::SceneObject;

void LootRooms::OnCreate() {
  engine::Ref<LootRooms> self(this);
  level_listener_ = MissionFeed::LevelStarted().Listen([self](int level) {
    if (LootRooms* me = self.get(); me && me->IsActiveAndEnabled()) me->MarkLevel(level);
  });
}

void LootRooms::OnDestroy() {
  MissionFeed::LevelStarted().Leave(level_listener_);
  level_listener_ = 0;
}

SceneObject* LootRooms::MarkFor(const SceneObject& item) const {
  const engine::Vec3 at = item.transform.position();
  SceneObject* best = nullptr;
  // Starting at roomReach makes it the limit: an item exactly that far away gets no mark.
  float best_d = roomReach;
  for (const auto& house : scene_object()->children()) {
    SceneObject* room_group = house->FindChild(rooms);
    SceneObject* mark_group = house->FindChild(marks);
    if (!room_group || !mark_group) continue;
    for (const auto& room : room_group->children()) {
      const engine::Vec3 r = room->transform.position();
      // Height is ignored, so of two rooms one above the other the first found wins.
      const float d = std::hypot(at.x - r.x, at.z - r.z);
      if (!(d < best_d)) continue;
      // A room without a mark does not count as nearest: with one at 2 m lacking a mark and one at
      // 5 m having it, the second is chosen.
      if (SceneObject* mark = mark_group->FindChild(room->name)) {
        best = mark;
        best_d = d;
      }
    }
  }
  return best;
}

void LootRooms::HideAll() {
  for (auto& m : marked_)
    if (SceneObject* o = m.mark.get()) o->SetActive(false);
  marked_.clear();
}

void LootRooms::MarkLevel(int level) {
  HideAll();
  GameController* gc = GameController::Instance.get();
  if (!gc || level < 1 || level > static_cast<int>(gc->Levels.size())) {
    engine::LogWarning("LootRooms: no level " + std::to_string(level) + " to mark");
    return;
  }
  const Level_Data& R = gc->Levels[level - 1];
  auto add = [this](SceneObject* group) {
    if (!group) return;
    for (const auto& child : group->children()) {
      if (!child->GetComponent<ItemID>()) continue;
      SceneObject* mark = MarkFor(*child);
      if (!mark) continue;
      // Looked up afresh for each item, since emplace_back may move the entries and leave an older
      // pointer dangling.
      Marked* entry = nullptr;
      for (auto& m : marked_)
        if (m.mark.get() == mark) entry = &m;
      if (!entry) entry = &marked_.emplace_back(Marked{engine::Ref<SceneObject>(mark), {}});
      entry->items.emplace_back(child.get());
      mark->SetActive(true);
    }
  };
  add(R.StealObject.get());
  // When both references name one group, a second pass would list every item twice.
  if (R.usingMultisteal && R.StealObjectOther.get() != R.StealObject.get()) add(R.StealObjectOther.get());
}

void LootRooms::Update() {
  if (marked_.empty()) return;
  GameController* gc = GameController::Instance.get();
  if (!gc || !gc->level_running()) {
    HideAll();
    return;
  }
  // A room whose items are all taken is no longer where the loot is.
  for (auto& m : marked_) {
    SceneObject* mark = m.mark.get();
    // A mark hidden here stays hidden until the next MarkLevel, even if an item becomes active
    // again.
    if (!mark || !mark->active_self()) continue;
    bool left = false;
    for (const auto& item : m.items)
      if (SceneObject* o = item.get(); o && o->active_self()) left = true;
    if (!left) mark->SetActive(false);
  }
}

std::vector<SceneObject*> LootRooms::shown() const {
  std::vector<SceneObject*> out;
  for (const auto& m : marked_)
    if (SceneObject* o = m.mark.get(); o && o->active_self()) out.push_back(o);
  return out;
}
