// The sleeping gas's range on the shipped mission 4, as a player walking in meets it: the table
// of distances (too far: no button; within range: the button, the gas works and the resident
// never catches afterwards; inside the catch zone: caught), the time a walker has between the
// button appearing and the catch, a wall that blocks the gas, and the ring on the floor that
// marks the range only where the gas reaches.
#include "game/mission/burglary/gas_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/fx/minimap.h"
#include "engine/render/shape.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/mission/hud/gas_hint.h"
#include "game/state/game_manager_utility.h"
#include "game/state/gear.h"
#include "game/state/progress.h"
#include "game/state/wallet.h"
#include "tests/game/mission/hud_pieces.h"
#include "tests/game/mission/shipped_scene_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// `p` in the frame of `object` (houses are turned, not scaled).
Vec3 Local(const SceneObject& object, Vec3 p) {
  return object.transform.rotation().Inverse().Rotate(p - object.transform.position());
}

// Walking speed of the shipped walker (its walkSpeed), metres a second.
constexpr float kWalk = 4.5f;

class GasRangeScene : public ShippedScene {
 protected:
  void SetUp() override {
    ShippedScene::SetUp();
    Wallet::GrantGear(Gear::kSleepingGas, 3);
    Arrive(4);
    resident = Obj("/Levels/L4/Resident2");
    ASSERT_NE(resident, nullptr);
  }
  // The other resident of the house out of the way, so distances are to this one alone.
  void Alone() {
    Obj("/Levels/L4/Resident1")->SetActive(false);
    Frames(1);
  }
  // Stands `d` metres across the floor from the resident, on the open side of the front room
  // (towards the hall), looking at its chest.
  void Stand(float d) {
    const Vec3 at = resident->transform.position();
    const Vec3 from{-15.5f, 0, 149.5f};
    Vec3 dir{from.x - at.x, 0, from.z - at.z};
    const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    player->Teleport({at.x + dir.x / len * d, 0.1f, at.z + dir.z / len * d}, engine::Quat{});
    Frames(2);
    LookAtChest();
  }
  void LookAtChest() {
    player->LookAt(resident->transform.position() + Vec3{0, 1.2f, 0});
    Frames(2);
  }
  float Distance() const {
    const Vec3 p = player->scene_object()->transform.position();
    const Vec3 at = resident->transform.position();
    return std::hypot(p.x - at.x, p.z - at.z);
  }
  bool ButtonShown() { return Active("/UI/Hud/Tools/GasButton"); }
  std::string Hint() {
    if (!Active("/UI/Hud/GasHint/Box")) return "";
    return Obj("/UI/Hud/GasHint/Box/Text")->GetComponent<engine::ui::TextLabel>()->text;
  }
  void Gas() {
    ASSERT_TRUE(ButtonShown());
    engine::CallOperation(*Obj("/UI/Hud/Tools/GasButton"), "Button.Click");
  }
  bool Lost() { return GameManager_Utility::Instance().IsLost(); }
  // Walks straight on for `seconds` (W held).
  void Walk(float seconds) {
    Key("W", true);
    Seconds(seconds);
    Key("W", false);
    Frames(1);
  }

  SceneObject* resident = nullptr;
};

TEST_F(GasRangeScene, TheGasReachesFromOutsideTheCatchZoneAndAGassedResidentNeverCatches) {
  const float range = resident->GetComponent<GasRange>()->range;
  struct Case {
    float d;
    bool button;
    bool caught;
    const char* hint;  // prefix of the hint, or "" for none
  } cases[] = {
      {range + 1.0f, false, false, "Too far to gas"},
      {range - 0.3f, true, false, "In gas range"},
      {4.0f, true, false, "In gas range"},
      {2.2f, true, false,
       "In gas range"},        // just outside the zone's 1.1 m half-width and the walker's 0.35 m
      {1.0f, true, true, ""},  // inside the zone: caught at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.d) + " m");
    GameManager_Utility::Instance().Reset();
    Load("Sablewick");
    SetUp();
    Alone();
    Stand(c.d);
    EXPECT_EQ(Lost(), c.caught);
    if (c.caught) {
      // Pressing the gas in the loss's delay sprays nothing: the can is kept, and the panel
      // speaks of the resident alone (no alarm in this house).
      const int cans = Progress::EnsureLoaded().Players[Gear::kSleepingGas].Amount;
      gc->UseGas();
      Seconds(6);
      EXPECT_EQ(Progress::EnsureLoaded().Players[Gear::kSleepingGas].Amount, cans);
      EXPECT_EQ(Obj("/UI/LevelFailed/Box/Reason")->GetComponent<engine::ui::TextLabel>()->text,
                "The job is off.");
      EXPECT_EQ(Obj("/UI/LevelFailed/Box/Cause")->GetComponent<engine::ui::TextLabel>()->text,
                "Seen by a resident");
      continue;
    }
    EXPECT_EQ(ButtonShown(), c.button);
    EXPECT_EQ(Hint().rfind(c.hint, 0), 0u) << Hint();
    if (!c.button) continue;
    const int objectives = GameManager_Utility::Instance().Objectives;
    Gas();
    Seconds(5.2f);
    EXPECT_FALSE(Lost());
    EXPECT_TRUE(resident->GetComponent<GasRange>()->asleep());
    EXPECT_EQ(GameManager_Utility::Instance().Objectives, objectives - 1);
    // Asleep: no button, no hint for it, and walking right into its zone catches no one. The
    // zone itself stays in the house.
    LookAtChest();
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(Active("/Levels/L4/Resident2/CatchZone"));
    Walk(c.d / kWalk + 0.3f);
    EXPECT_LT(Distance(), 1.4f);
    EXPECT_FALSE(Lost());
  }
}

TEST_F(GasRangeScene, AWalkerHasMoreThanASecondBetweenTheButtonAndTheCatch) {
  const float range = resident->GetComponent<GasRange>()->range;
  Alone();
  Stand(range + 0.8f);
  ASSERT_FALSE(ButtonShown());
  Key("W", true);
  int first = -1;
  int caught = -1;
  for (int f = 0; f < 6 * 60 && caught < 0; ++f) {
    Frames(1);
    if (first < 0 && ButtonShown()) first = f;
    if (Lost()) caught = f;
  }
  Key("W", false);
  ASSERT_GE(first, 0);
  ASSERT_GE(caught, 0);
  const float window = static_cast<float>(caught - first) / 60.0f;
  // The range less the catch distance (1.1 m half-width + 0.35 m walker), at walking speed.
  EXPECT_NEAR(window, (range - 1.45f) / kWalk, 0.1f);
  EXPECT_GT(window, 1.2f);
}

TEST_F(GasRangeScene, GasPressedWhileWalkingHoldsThePlayerUntilItTakesEffect) {
  const float range = resident->GetComponent<GasRange>()->range;
  Alone();
  Stand(range + 0.8f);
  Key("W", true);
  for (int f = 0; f < 4 * 60 && !ButtonShown(); ++f) Frames(1);
  const float pressed_at = Distance();
  Gas();
  // W stays held through the spraying: the player stands still, then walks on into a sleeper.
  Seconds(4.9f);
  EXPECT_NEAR(Distance(), pressed_at, 0.05f);
  EXPECT_FALSE(Lost());
  Seconds(2.8f);
  Key("W", false);
  Frames(1);
  EXPECT_LT(Distance(), 1.4f);
  EXPECT_FALSE(Lost());
}

TEST_F(GasRangeScene, ALossWhileSprayingLeavesThePlayerFreeToWalk) {
  Alone();
  Stand(5);
  Gas();
  Frames(30);
  // The clock runs out mid-spray: the gassing is dropped, the hold with it.
  gc->LevelTime = 1;
  gc->GameTimer();
  gc->GameTimer();
  ASSERT_TRUE(Lost());
  Seconds(gc->GameLooseDelay + 0.5f);
  const float before = Distance();
  Walk(0.5f);
  EXPECT_LT(Distance(), before - 1.5f);
}

TEST_F(GasRangeScene, AWallBlocksTheGas) {
  // Outside the house's side wall, 4 m from the resident, looking straight at it.
  const Vec3 at = resident->transform.position();
  player->Teleport({at.x, 0.1f, at.z - 4.0f}, engine::Quat{});
  Frames(2);
  LookAtChest();
  EXPECT_FALSE(ButtonShown());
  EXPECT_EQ(Hint(), "");
}

TEST_F(GasRangeScene, TheHintStandsClearOfTheRestOfTheHudAtEverySize) {
  // The hint shows with everything else a mission can show on foot.
  std::vector<std::string> others = MissionHudPieces();
  others.insert(others.end(), {"/UI/Hud/GateHint/Box", "/UI/Hud/PlateShopButton"});
  SceneObject* hint = Obj("/UI/Hud/GasHint/Box");
  ASSERT_NE(hint, nullptr);
  hint->SetActive(true);
  auto* minimap = Obj("/Minimap")->GetComponent<engine::fx::MinimapDisplay>();
  ASSERT_NE(minimap, nullptr);
  for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2560, 1440}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::ui::UiSystem::Current()->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    const engine::ui::Rect a = engine::ui::ComputeLayout(*hint).ScreenBox();
    EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= w && a.max.y <= h);
    // Above the crosshair, not on it.
    EXPECT_LT(a.max.y, h / 2.0f - 8);
    const auto m = minimap->RectIn(w, h);
    std::vector<std::pair<std::string, engine::ui::Rect>> boxes{
        {"minimap",
         {{static_cast<float>(m.x), static_cast<float>(m.y)},
          {static_cast<float>(m.x + m.width), static_cast<float>(m.y + m.height)}}}};
    for (const auto& p : others) {
      SceneObject* o = Obj(p);
      ASSERT_NE(o, nullptr) << p;
      boxes.emplace_back(p, engine::ui::ComputeLayout(*o).ScreenBox());
    }
    for (const auto& [name, b] : boxes)
      EXPECT_TRUE(a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y)
          << "overlaps " << name;
  }
}

TEST(GasHintFormat, WritesDistanceAndRange) {
  EXPECT_EQ(GasHint::Format("Too far: {d} m ({r} m)", 9.26f, 8), "Too far: 9.3 m (8.0 m)");
  EXPECT_EQ(GasHint::Format("{d", 1, 2), "{d");
  EXPECT_EQ(GasHint::Format("{d}", std::nanf(""), 2), "0.0");
}

TEST_F(GasRangeScene, EveryRingMarksTheRangeOnlyInsideItsHouse) {
  // Every level with residents: each awake resident's ring lies on the floor at its range,
  // and no dash of it is drawn outside the house (the gas does not reach through walls) but
  // one seen through the front doorway.
  for (int n = 1; n <= static_cast<int>(gc->Levels.size()); ++n) {
    const Level_Data& R = gc->Levels[n - 1];
    if (!R.haveperson) continue;
    SCOPED_TRACE("level " + std::to_string(n));
    GameManager_Utility::Instance().Reset();
    Load("Sablewick");
    ShippedScene::SetUp();
    const Level_Data& L = Arrive(n);
    Frames(2);
    for (const auto& person : L.PersonObject) {
      SceneObject* p = person.get();
      ASSERT_NE(p, nullptr);
      GasRange* gas = p->GetComponent<GasRange>();
      ASSERT_NE(gas, nullptr) << p->name;
      SceneObject* ring = p->FindChild("GasRing");
      ASSERT_NE(ring, nullptr) << p->name;
      // The house the resident stands in: the one whose floor is under it.
      SceneObject* house = nullptr;
      for (auto& h : Obj("/World/Houses")->children()) {
        const Vec3 local = Local(*h, p->transform.position());
        if (std::fabs(local.x) < 6 && local.z > 0 && local.z < 10) house = h.get();
      }
      ASSERT_NE(house, nullptr) << p->name;
      int dashes = 0;
      for (const auto& c : ring->components()) {
        auto* s = dynamic_cast<engine::render::Shape*>(c.get());
        if (!s) continue;
        ++dashes;
        const Vec3 at = s->WorldMatrix().TransformPoint({0, 0, 0});
        EXPECT_NEAR(gas->FloorDistance(at), gas->range, 0.01f);
        EXPECT_LT(at.y, 0.2f);
        const Vec3 local = Local(*house, at);
        if (std::fabs(local.x) < 6 && local.z > 0 && local.z < 10) continue;
        // Outside: the line from the resident must leave through the front door (1 m each side
        // of the house's middle, in its front wall).
        const Vec3 from = Local(*house, p->transform.position());
        ASSERT_LT(local.z, 0) << p->name << " dash at " << at.x << ", " << at.z;
        const float t = from.z / (from.z - local.z);
        EXPECT_LT(std::fabs(from.x + (local.x - from.x) * t), 1.0f)
            << p->name << " dash at " << at.x << ", " << at.z;
      }
      EXPECT_GT(dashes, 0) << p->name;  // some of it lies in view in the house
    }
  }
}

}  // namespace
