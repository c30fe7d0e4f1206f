// The lock-pick screen as the gameplay scene shows it at its busiest (a timed mission's clock,
// the coins, the objective corner, a message and the minimap up): at 800x600, 1280x720 and
// 1920x1080 no box of the minigame covers another or any of those, and the lock with its pick
// stands clear of every box. Every text of the minigame reads at 4.5:1 or more on its box,
// whatever shows through the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/minimap.h"
#include "engine/render/camera.h"
#include "engine/render/shape.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/lockpick/lock_manager.h"
#include "game/mission/mission_debug.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Rect;

struct Box {
  std::string name;
  Rect r;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class LockpickScreen : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    Obj("/UI/Welcome")->SetActive(false);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  static Rect ScreenBox(SceneObject* o) { return o->GetComponent<engine::ui::UiRect>()->ScreenBox(); }

  // Every shown box (an image) under `root`, by its path.
  static void Boxes(SceneObject* root, std::vector<Box>& out) {
    if (!root->active_in_hierarchy()) return;
    if (root->GetComponent<engine::ui::Image>() && root->GetComponent<engine::ui::UiRect>())
      out.push_back({root->Path(), ScreenBox(root)});
    for (auto& c : root->children()) Boxes(c.get(), out);
  }

  // Where the lock and its pick land on the screen, through the minigame's camera.
  Rect LockFigure(Vec2 screen) {
    auto* camera = Obj("/LockPickManager/Camera")->GetComponent<engine::render::Camera>();
    std::vector<engine::render::Shape*> shapes;
    Obj("/LockPickManager/Lock")->GetComponentsInChildren(shapes, false);
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (engine::render::Shape* s : shapes)
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 h = s->size * 0.5f;
        const Vec3 local =
            s->offset + Vec3{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z};
        const Vec3 p = camera->WorldToScreenPoint(s->transform().TransformPoint(local), screen);
        r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
        r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
      }
    return r;
  }
};

TEST_F(LockpickScreen, NothingOverlapsAtThreeWindowSizes) {
  Obj("/Debug")->GetComponent<MissionDebug>()->ChooseLevel(3);  // a timed mission: its clock shows
  Seconds(1);
  Obj("/UI/Messages/InstructionPanel")->SetActive(true);
  Obj("/UI/ObjectiveCorner/Panel")->SetActive(true);
  ASSERT_TRUE(Active("/UI/Messages/Timer"));
  ASSERT_TRUE(Active("/UI/Hud/Coins"));
  Obj("/LockPickManager")->GetComponent<LockManager>()->OpenAt(Obj("/Player"));
  Frames(2);
  auto* minimap = engine.FindComponent<engine::fx::MinimapDisplay>();
  ASSERT_NE(minimap, nullptr);

  for (Vec2 size : {Vec2{800, 600}, Vec2{1280, 720}, Vec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    engine::ui::UiSystem::Current()->SetScreenSize(size);
    Frames(1);
    std::vector<Box> game;
    Boxes(Obj("/LockPick_Canvas"), game);
    ASSERT_GE(game.size(), 6u);
    std::vector<Box> hud;
    for (const char* path : {"/UI/Hud/Coins", "/UI/Messages/Timer", "/UI/Messages/InstructionPanel",
                             "/UI/ObjectiveCorner/Panel"})
      hud.push_back({path, ScreenBox(Obj(path))});
    const auto m = minimap->RectIn(static_cast<int>(size.x), static_cast<int>(size.y));
    hud.push_back({"minimap", {{float(m.x), float(m.y)}, {float(m.x + m.width), float(m.y + m.height)}}});
    const Rect figure = LockFigure(size);
    EXPECT_GT(figure.min.y, 0);
    EXPECT_LT(figure.max.y, size.y);

    for (size_t i = 0; i < game.size(); ++i) {
      // A box's own children (a key's face on the key) are part of it.
      for (size_t j = i + 1; j < game.size(); ++j) {
        if (game[j].name.rfind(game[i].name + "/", 0) == 0) continue;
        EXPECT_FALSE(Overlap(game[i].r, game[j].r)) << game[i].name << " and " << game[j].name;
      }
      for (const Box& h : hud) EXPECT_FALSE(Overlap(game[i].r, h.r)) << game[i].name << " covers " << h.name;
      EXPECT_FALSE(Overlap(game[i].r, figure)) << game[i].name << " covers the lock";
    }
    for (const Box& h : hud) EXPECT_FALSE(Overlap(h.r, figure)) << h.name << " covers the lock";
  }
}

double Luminance(engine::Color c) {
  const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
engine::Color Over(engine::Color top, engine::Color below) {
  const auto mix = [&](float a, float b) { return a * top.a + b * (1 - top.a); };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

// Each text over the nearest box under it, that box over black and over white (the night and a
// lit wall behind it).
void CheckTexts(SceneObject* o, const engine::ui::Image* box, int& texts) {
  if (auto* image = o->GetComponent<engine::ui::Image>()) box = image;
  if (auto* label = o->GetComponent<engine::ui::TextLabel>()) {
    ++texts;
    ASSERT_NE(box, nullptr) << o->Path() << " has no box under it";
    for (engine::Color behind : {engine::Color{0, 0, 0, 1}, engine::Color{1, 1, 1, 1}}) {
      const engine::Color bg = Over(box->color, behind);
      const double a = Luminance(Over(label->color, bg)), b = Luminance(bg);
      EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5) << o->Path();
    }
  }
  for (auto& c : o->children()) CheckTexts(c.get(), box, texts);
}

TEST_F(LockpickScreen, EveryTextReadsOnItsBox) {
  int texts = 0;
  CheckTexts(Obj("/LockPick_Canvas"), nullptr, texts);
  EXPECT_GE(texts, 20);
}

}  // namespace
