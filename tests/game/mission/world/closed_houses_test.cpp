// Every house of the town is closed but for its ways in. Rays cast outwards from each room, from
// the garden and from every level's loot meet the house before they leave it: with the doors and
// gates shut no ray gets out at all, and with them out of the way a ray gets out only through one
// of the openings the house marks as meant (its `Openings` children, boxes given by position and
// scale). A house is its template's objects; its inside is the box around all of its colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_module.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::Mat4;
using engine::SceneObject;
using engine::Vec3;

constexpr uint32_t kPlayerLayer = 1u << 8;
constexpr uint32_t kCarLayer = 1u << 9;

struct Bounds {
  Vec3 min{1e9f, 1e9f, 1e9f};
  Vec3 max{-1e9f, -1e9f, -1e9f};
  void Add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  bool Contains(Vec3 p) const {
    return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z && p.z < max.z;
  }
};

// Where the segment a..b (in the box's own space) enters and leaves the box, as fractions of it;
// false when it misses. Slabs of an axis-aligned box.
bool ClipSegment(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi, float& t_in, float& t_out) {
  t_in = 0;
  t_out = 1;
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    if (std::fabs(d) < 1e-9f) {
      if (from[i] < low[i] || from[i] > high[i]) return false;
      continue;
    }
    float t0 = (low[i] - from[i]) / d, t1 = (high[i] - from[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    t_in = std::max(t_in, t0);
    t_out = std::min(t_out, t1);
    if (t_in > t_out) return false;
  }
  return true;
}

bool Under(const SceneObject* object, const SceneObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

std::string Text(Vec3 v) {
  std::ostringstream s;
  s.precision(3);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

// Directions around the up axis every `step` degrees, at the given elevations (degrees up).
std::vector<Vec3> Fan(const std::vector<float>& elevations, float step = 3.0f) {
  std::vector<Vec3> out;
  for (float elevation : elevations) {
    const float e = elevation * engine::kDegToRad;
    if (elevation >= 89.9f) {
      out.push_back({0, 1, 0});
      continue;
    }
    for (float a = 0; a < 360.0f; a += step) {
      const float r = a * engine::kDegToRad;
      out.push_back({std::cos(e) * std::sin(r), std::sin(e), std::cos(e) * std::cos(r)});
    }
  }
  return out;
}

class ClosedHouses : public GameFixture {
 protected:
  struct House {
    SceneObject* root = nullptr;
    Mat4 to_local;               // world -> house space
    Bounds inside;               // house space
    std::vector<Mat4> openings;  // world -> each opening's unit box
  };
  struct Origin {
    std::string name;
    Vec3 at;
    std::vector<Vec3> directions;
  };

  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    physics = engine::physics::CurrentPhysics();
    ASSERT_NE(physics, nullptr);
    SceneObject* houses = Obj("/World/Houses");
    ASSERT_NE(houses, nullptr);
    for (const auto& child : houses->children()) {
      House h;
      h.root = child.get();
      h.to_local = h.root->transform.WorldMatrix().Inverse();
      std::vector<engine::physics::Collider*> colliders;
      h.root->GetComponentsInChildren(colliders);
      for (auto* c : colliders) {
        if (c->isTrigger || c->shape != engine::physics::ColliderShape::Box) continue;
        const Mat4 world = c->scene_object()->transform.WorldMatrix();
        for (int corner = 0; corner < 8; ++corner) {
          const Vec3 half = c->size * 0.5f;
          const Vec3 p{c->center.x + (corner & 1 ? half.x : -half.x),
                       c->center.y + (corner & 2 ? half.y : -half.y),
                       c->center.z + (corner & 4 ? half.z : -half.z)};
          h.inside.Add(h.to_local.TransformPoint(world.TransformPoint(p)));
        }
      }
      if (SceneObject* openings = h.root->FindChild("Openings"))
        for (const auto& o : openings->children()) h.openings.push_back(o->transform.WorldMatrix().Inverse());
      EXPECT_FALSE(h.openings.empty()) << h.root->name << " marks no way in";
      list.push_back(h);
    }
    ASSERT_EQ(list.size(), 6u);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  // The rooms (rays at a walker's knee, waist and eye height, and up into the roof), the
  // garden (rays below its fence, which no walker climbs) and every level's loot inside it.
  std::vector<Origin> OriginsOf(const House& h) {
    std::vector<Origin> out;
    if (SceneObject* rooms = h.root->FindChild("Rooms"))
      for (const auto& room : rooms->children()) {
        const Vec3 floor = room->transform.position();
        for (float height : {0.3f, 1.0f, 1.7f})
          out.push_back({room->name, floor + Vec3{0, height, 0}, Fan({0})});
        out.push_back({room->name + " (up)", floor + Vec3{0, 1.0f, 0}, Fan({35, 70, 90}, 6)});
      }
    if (SceneObject* yards = h.root->FindChild("Yards"))
      for (const auto& yard : yards->children())
        for (float height : {0.3f, 0.6f})
          out.push_back({yard->name, yard->transform.position() + Vec3{0, height, 0}, Fan({0}, 2)});
    for (const auto& level : Obj("/Levels")->children())
      for (const auto& group : level->children()) {
        if (group->name.rfind("Loot", 0) != 0) continue;
        for (const auto& item : group->children()) {
          const Vec3 at = item->transform.position();
          if (h.inside.Contains(h.to_local.TransformPoint(at)))
            out.push_back({level->name + "/" + group->name + "/" + item->name, at, Fan({-40, 0, 35, 70})});
        }
      }
    return out;
  }

  // Casts from `at` along `dir` to where it leaves the house's inside. Other objects inside
  // (furniture) are passed through. True when the house stops it, or it gets out through one of
  // the marked openings; `out` is where it left otherwise.
  bool Stopped(const House& h, Vec3 at, Vec3 dir, bool openings_count, Vec3& out) {
    const Vec3 a = h.to_local.TransformPoint(at), b = h.to_local.TransformPoint(at + dir * 100.0f);
    float t_in = 0, t_out = 0;
    if (!ClipSegment(a, b, h.inside.min, h.inside.max, t_in, t_out)) return false;
    const float reach = t_out * 100.0f;
    out = at + dir * reach;
    float travelled = 0;
    for (int i = 0; i < 64 && travelled < reach; ++i) {
      auto hit = physics->Raycast(at + dir * travelled, dir, reach - travelled, ~(kPlayerLayer | kCarLayer));
      if (!hit) break;
      SceneObject* object = hit->collider ? hit->collider->scene_object() : nullptr;
      if (object && Under(object, h.root)) return true;
      travelled += hit->distance + 0.02f;
    }
    if (!openings_count) return false;
    for (const Mat4& opening : h.openings) {
      float i0 = 0, i1 = 0;
      if (ClipSegment(opening.TransformPoint(at), opening.TransformPoint(out), {-0.5f, -0.5f, -0.5f},
                      {0.5f, 0.5f, 0.5f}, i0, i1))
        return true;
    }
    return false;
  }

  // Every ray of every origin of every house; returns the number that got out.
  int CountLeaks(bool openings_count) {
    int leaks = 0;
    for (const House& h : list) {
      const auto origins = OriginsOf(h);
      EXPECT_GE(origins.size(), 10u) << h.root->name << ": rooms and garden marked";
      for (const Origin& o : origins) {
        int out_count = 0;
        Vec3 first_dir, first_out;
        for (const Vec3& dir : o.directions) {
          Vec3 out;
          if (Stopped(h, o.at, dir, openings_count, out)) continue;
          if (out_count++ == 0) {
            first_dir = dir;
            first_out = out;
          }
        }
        leaks += out_count;
        EXPECT_EQ(out_count, 0) << h.root->name << " " << o.name << " at " << Text(o.at) << ": " << out_count
                                << " of " << o.directions.size()
                                << " rays leave the house, the first towards " << Text(first_dir)
                                << " out at " << Text(first_out);
      }
    }
    return leaks;
  }

  engine::physics::PhysicsModule* physics = nullptr;
  std::vector<House> list;
};

TEST_F(ClosedHouses, EveryLootItemLiesInsideAHouse) {
  for (const auto& level : Obj("/Levels")->children())
    for (const auto& group : level->children()) {
      if (group->name.rfind("Loot", 0) != 0) continue;
      for (const auto& item : group->children()) {
        const Vec3 at = item->transform.position();
        const bool inside = std::any_of(list.begin(), list.end(), [&](const House& h) {
          return h.inside.Contains(h.to_local.TransformPoint(at));
        });
        EXPECT_TRUE(inside) << level->name << "/" << group->name << "/" << item->name << " at " << Text(at);
      }
    }
}

TEST_F(ClosedHouses, WithDoorsAndGatesShutNoRayGetsOut) { EXPECT_EQ(CountLeaks(false), 0); }

TEST_F(ClosedHouses, WithDoorsAndGatesOpenRaysGetOutOnlyThroughTheMarkedOpenings) {
  for (const House& h : list)
    for (const char* way : {"DoorHinge/Door", "Gate/GateBody"}) {
      SceneObject* o = h.root->FindChild(way);
      ASSERT_NE(o, nullptr) << h.root->name << "/" << way;
      o->SetActive(false);
    }
  Frames(1);
  EXPECT_EQ(CountLeaks(true), 0);
  // Open, the ways in do let rays out: the test sees through them.
  int through_front_door = 0;
  const House& blue = list.front();
  Vec3 out;
  const Vec3 living = blue.root->FindChild("Rooms/Living")->transform.position() + Vec3{0, 1.0f, 0};
  const Vec3 door = blue.root->FindChild("Openings/FrontDoor")->transform.position();
  const Vec3 towards = (Vec3{door.x, living.y, door.z} - living).Normalized();
  if (!Stopped(blue, living, towards, false, out)) ++through_front_door;
  EXPECT_EQ(through_front_door, 1) << "a ray from the living room through the open front door gets out";
}

}  // namespace
