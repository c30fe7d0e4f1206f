// Every text of the gameplay scene's HUD is readable wherever the player is: in the hideout by
// day, on foot at a house at night, inside it, and driving. Each text shown is judged against
// what the UI draws behind its middle (every image under it, in draw order, with its tint and
// its canvas groups' fading), over any picture of the world: black to white and the sky's and the
// night's colours. Its contrast ratio (relative luminance) is at least 4.5:1 against each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/mission/hud/mission_hud.h"
#include "game/state/game_manager_utility.h"
#include "game/state/wallet.h"
#include "tests/game/mission/shipped_scene_fixture.h"

namespace {

using engine::Color;
using engine::SceneObject;

constexpr float kMinContrast = 4.5f;

float Linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
Color Over(Color top, Color under) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
float Contrast(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// What the world behind the HUD can look like: every grey, the day sky, the hideout's walls, the
// lawn and the night.
std::vector<Color> Worlds() {
  std::vector<Color> out;
  for (int i = 0; i <= 20; ++i) out.push_back({i / 20.0f, i / 20.0f, i / 20.0f, 1});
  for (Color c : {Color{0.56f, 0.74f, 0.92f, 1}, Color{0.3f, 0.55f, 0.25f, 1}, Color{0.05f, 0.07f, 0.16f, 1},
                  Color{0.8f, 0.65f, 0.45f, 1}})
    out.push_back(c);
  return out;
}

std::string PathOf(const SceneObject* o) { return o ? PathOf(o->parent()) + "/" + o->name : ""; }

class HudContrast : public ShippedScene {
 protected:
  // Checks every text drawn now; returns how many were judged.
  int CheckShownTexts(const std::string& where) {
    std::vector<engine::ui::VisibleElement> drawn;
    engine::ui::UiSystem::Current()->ForEachVisible(
        [&](const engine::ui::VisibleElement& e) { drawn.push_back(e); });
    static const std::vector<Color> worlds = Worlds();
    int judged = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const engine::ui::VisibleElement& text = drawn[i];
      if (!text.text || text.text->text.empty()) continue;
      const engine::Vec2 middle = text.box.centre();
      float worst = 1e9f;
      Color worst_under{};
      // The images under the middle; one filled part-way (a meter) may or may not reach it.
      std::vector<const engine::ui::VisibleElement*> under_middle;
      for (size_t j = 0; j < i; ++j) {
        const engine::ui::VisibleElement& e = drawn[j];
        if (!e.image || e.canvas != text.canvas || e.image->fill_amount <= 0) continue;
        if (middle.x < e.box.min.x || middle.x > e.box.max.x || middle.y < e.box.min.y ||
            middle.y > e.box.max.y)
          continue;
        under_middle.push_back(&e);
      }
      std::vector<size_t> partly;
      for (size_t k = 0; k < under_middle.size(); ++k)
        if (under_middle[k]->image->fill_amount < 1) partly.push_back(k);
      for (Color world : worlds)
        for (unsigned reach = 0; reach < (1u << partly.size()); ++reach) {
          Color under = world;
          for (size_t k = 0; k < under_middle.size(); ++k) {
            const auto p = std::find(partly.begin(), partly.end(), k);
            if (p != partly.end() && !(reach & (1u << (p - partly.begin())))) continue;
            under = Over(under_middle[k]->color, under);
          }
          const float ratio = Contrast(Over(text.color, under), under);
          if (ratio < worst) {
            worst = ratio;
            worst_under = world;
          }
        }
      ++judged;
      if (getenv("SW_CONTRAST_PRINT"))
        printf("%s: %.2f %s \"%s\"\n", where.c_str(), worst, PathOf(text.graphic->scene_object()).c_str(),
               text.text->text.c_str());
      EXPECT_GE(worst, kMinContrast) << where << ": " << PathOf(text.graphic->scene_object()) << " \""
                                     << text.text->text << "\" over a world of (" << worst_under.r << ", "
                                     << worst_under.g << ", " << worst_under.b << ")";
    }
    return judged;
  }
  void Show(const std::string& path, bool on = true) {
    SceneObject* o = Obj(path);
    ASSERT_NE(o, nullptr) << path;
    o->SetActive(on);
  }
};

TEST_F(HudContrast, EveryHudTextIsReadableOverAnyWorldInTheHideoutAtAHouseInsideAndDriving) {
  // The hideout by day: the coins, the gear line, the objective, the computer's and the kiosk's
  // buttons (one of them dimmed while the other takes the use key).
  Wallet::GrantGear(0, 1);
  Show("/UI/Hud/ComputerButton");
  Show("/UI/Hud/PlateShopButton");
  Frames(30);
  EXPECT_GE(CheckShownTexts("hideout"), 5);
  // Both dimmed while the light switch's button takes the use key.
  AimFrom(Obj("/Hideout/LightSwitch"), Obj("/Hideout/CeilingLamp")->transform.position(), 1.5f);
  ASSERT_TRUE(Active("/UI/Hud/Tools/SwitchButton"));
  Frames(30);
  EXPECT_GE(CheckShownTexts("hideout, at the light switch"), 6);

  // At a house at night, on foot: the tool buttons, one left shown and dimmed, a tool's missing
  // gear, the gate's hint, a message and the countdown.
  Show("/UI/Hud/ComputerButton", false);
  Show("/UI/Hud/PlateShopButton", false);
  const Level_Data& R = Arrive(5);
  SceneObject* gate = R.GateObject.get();
  AimFrom(Obj(gate->Path() + "/GateBody"), gate->parent()->transform.TransformPoint({0, 0, -8}), 2);
  ASSERT_TRUE(Active("/UI/Hud/Tools/LockPickButton"));
  Show("/UI/Hud/Tools/DoorButton");
  Show("/UI/Hud/Tools/PickItemButton");
  gc->ShowInstructionHouse();
  Show("/UI/Messages/Timer");
  Frames(60);
  EXPECT_GE(CheckShownTexts("at the house"), 8);

  // The other tools in the same place: the crowbar and the gas.
  for (const char* tool : {"CrowBarButton", "GasButton"}) {
    Show("/UI/Hud/Tools/LockPickButton", false);
    Show(std::string("/UI/Hud/Tools/") + tool);
    Frames(1);
    EXPECT_GE(CheckShownTexts(std::string("at the house, ") + tool), 8);
  }

  // Inside, near a resident: the warning with its meter, the arrows, a caption, the footsteps.
  Show("/UI/Hud/FlashLightButton");
  for (const char* piece : {"Warning", "ArrowLeft", "ArrowRight", "Caption", "Footsteps"})
    Show(std::string("/UI/Hud/Stealth/") + piece);
  Obj("/UI/Hud/Stealth/Warning/Text")->GetComponent<engine::ui::TextLabel>()->SetText("Resident near");
  Obj("/UI/Hud/Stealth/Warning/Fill")->GetComponent<engine::ui::Image>()->SetFillAmount(0.6f);
  Obj("/UI/Hud/Stealth/Caption/Text")->GetComponent<engine::ui::TextLabel>()->SetText("[Snoring nearby]");
  CheckShownTexts("inside");

  // Beside the car on foot: its door button.
  player->Teleport(Obj("/Car")->transform.position() + engine::Vec3{2.5f, -0.5f, 0}, engine::Quat{});
  Frames(30);

  Show("/UI/Hud/CarDoorButton");
  CheckShownTexts("beside the car");

  // Driving: the dashboard, the get-out button and the help line.
  gc->GetinCar();
  Frames(60);
  ASSERT_TRUE(Active("/UI/Drive"));
  EXPECT_GE(CheckShownTexts("driving"), 3);
}

}  // namespace
