// Every text of the menu is readable: its colour against the panel drawn behind it (the nearest
// coloured image up its parents, blended over what lies under that) has a contrast ratio of at
// least 4.5:1 in the sense of relative luminance. The day cards of the daily rewards are
// re-tinted as days are claimed, so their texts are checked against every tint too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/graphic.h"
#include "game/menus/daily_rewards.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

constexpr float kMinContrast = 4.5f;

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(engine::Color c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

engine::Color Over(engine::Color top, engine::Color under) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

float Contrast(engine::Color a, engine::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// What is drawn behind `o`'s own components: its parents' images, outermost first, over black
// (the menu's clear colour). `o`'s own image counts too, since it is drawn under its text.
engine::Color Behind(const engine::SceneObject* o) {
  if (!o) return engine::Color::Black();
  const engine::Color under = Behind(o->parent());
  const auto* image = o->GetComponent<engine::ui::Image>();
  return image ? Over(image->color, under) : under;
}

std::string PathOf(const engine::SceneObject* o) { return o ? PathOf(o->parent()) + "/" + o->name : ""; }

class MenuTextContrast : public MenuFixture {
 protected:
  MenuTextContrast() { engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR); }
  ~MenuTextContrast() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }

  // Checks every text under `o` against `behind(label object)`.
  template <class BehindFn>
  void CheckTexts(const engine::SceneObject& o, BehindFn behind, const std::string& what) {
    if (const auto* label = o.GetComponent<engine::ui::TextLabel>()) {
      const engine::Color bg = behind(&o);
      const float ratio = Contrast(Over(label->color, bg), bg);
      EXPECT_GE(ratio, kMinContrast) << PathOf(&o) << " \"" << label->text << "\"" << what;
      ++checked;
    }
    for (const auto& child : o.children()) CheckTexts(*child, behind, what);
  }

  int checked = 0;
};

TEST_F(MenuTextContrast, EveryHomeTextStandsOutFromItsPanel) {
  Load("Home");
  for (const auto& root : engine.active_scene().roots()) CheckTexts(*root, Behind, "");
  EXPECT_GT(checked, 50);  // the walk reached the menu's panels

  // The day cards in each of their tints.
  auto* daily = Obj("/DailyRewards") ? Obj("/DailyRewards")->GetComponent<DailyRewards>() : nullptr;
  ASSERT_NE(daily, nullptr);
  ASSERT_FALSE(daily->rewards.empty());
  for (const RewardItem& reward : daily->rewards) {
    engine::SceneObject* card = reward.rewardUiObject.get();
    ASSERT_NE(card, nullptr) << reward.day;
    for (engine::Color tint : {daily->claimedColor, daily->unclaimedAvailableColor}) {
      const auto tinted = [&](const engine::SceneObject* o) {
        // A text on an image of its own inside the card (the coin) does not see the tint.
        for (const engine::SceneObject* p = o; p != card; p = p->parent())
          if (p->GetComponent<engine::ui::Image>()) return Behind(o);
        return Over(tint, Behind(card->parent()));
      };
      CheckTexts(*card, tinted, " on a tinted card");
    }
  }
}

}  // namespace
