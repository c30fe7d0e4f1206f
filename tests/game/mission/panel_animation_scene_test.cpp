// The gameplay scene's panels animate when they are shown and end as the designer laid them out.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/game_fixture.h"
#include "ui_toolkit/panel_animation.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::ui::TextLabel;
using engine::ui::UiRect;

// Plays panel animations in the shipped scene and samples positions, scales and colours part-way
// and after they end. The fixture points the loaders at the shipped content before loading, and
// puts the test fixtures back afterwards so later tests don't inherit that choice. Both tests
// count frames to land mid-animation, so changing a panel's timing can break them.
class PanelAnimationScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
  UiRect* Rect(const std::string& path) { return Obj(path)->GetComponent<UiRect>(); }
  TextLabel* Text(const std::string& path) { return Obj(path)->GetComponent<TextLabel>(); }
};

TEST_F(PanelAnimationScene, TheWelcomeSlidesInThenItsTextsFadeIn) {
  Frames(1);
  ASSERT_TRUE(Active("/UI/Welcome"));  // shown on the first start
  Frames(9);
  // Ten frames in, the box must still be travelling: between -460 and -100, short of its resting
  // 0.
  const float y = Rect("/UI/Welcome/Box")->anchored_position.y;
  EXPECT_LT(y, -100);
  EXPECT_GT(y, -460);
  EXPECT_FLOAT_EQ(Text("/UI/Welcome/Box/Title")->color.a, 0);  // waits for the box
  EXPECT_LT(Rect("/UI/Welcome/Box/OkButton")->local_scale.x, 1);
  Seconds(2);
  // The extra parentheses stop the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Rect("/UI/Welcome/Box")->anchored_position, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(Text("/UI/Welcome/Box/Title")->color.a, 1);
  EXPECT_FLOAT_EQ(Text("/UI/Welcome/Box/Body")->color.a, 1);
  EXPECT_EQ(Rect("/UI/Welcome/Box/OkButton")->local_scale, (Vec3{1, 1, 1}));
}

// Each panel is shown, caught mid-way, left to finish, then hidden mid-way and shown again.
TEST_F(PanelAnimationScene, ResultAndPlatePanelsAnimateEachTimeTheyAreShown) {
  struct Look {
    Vec2 position;
    Vec3 scale;
    Color title;
  };
  for (const char* panel :
       {"/UI/LevelComplete", "/UI/LevelFailed", "/UI/LootNotComplete", "/UI/PlatePanel"}) {
    SCOPED_TRACE(panel);
    const std::string box = std::string(panel) + "/Box";
    auto look = [&] {
      return Look{Rect(box)->anchored_position, Rect(box)->local_scale, Text(box + "/Title")->color};
    };
    // Exact comparison, with no tolerance: a finished animation must land on the laid-out values
    // themselves.
    auto same = [](const Look& a, const Look& b) {
      return a.position == b.position && a.scale == b.scale && a.title == b.title;
    };
    // Taken before this test shows the panel, as the baseline for the later checks.
    const Look laid_out = look();
    ASSERT_NE(Obj(panel)->GetComponent<PanelAnimation>(), nullptr);
    Obj(panel)->SetActive(true);
    Frames(3);
    // One differing value out of position, scale and title colour is enough.
    EXPECT_FALSE(same(look(), laid_out));
    Seconds(2);
    EXPECT_TRUE(same(look(), laid_out));
    Obj(panel)->SetActive(false);
    Obj(panel)->SetActive(true);
    Frames(2);
    Obj(panel)->SetActive(false);  // hidden mid-way: left as laid out
    // No frame runs after hiding, so the layout must be restored within SetActive(false) itself.
    EXPECT_TRUE(same(look(), laid_out));
  }
}

}  // namespace
