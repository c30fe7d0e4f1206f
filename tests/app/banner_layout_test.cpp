// The banners of the gameplay scene never cover what a panel gives the player to read: with a
// mission's result panel or the pause panel up, no text and no control on screen lies under the
// big banner (its painted frame included, which is larger than the view), at the common window
// sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/ad_constants.h"
#include "ads/ad_controller.h"
#include "ads/banner_bg_manager.h"
#include "ads/cross_promo_manager.h"
#include "app/game_app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "engine/platform/preference_store.h"
#include "engine/scene_file/loader.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/state/ad_link.h"
#include "services/ads_network.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset.h"

namespace {

// The scene is loaded once and the four panels are opened on it one after another, each measured
// at three window sizes and closed before the next. The banner's area is calculated and compared
// with the layout boxes, so the check does not depend on an advertisement being loaded or drawn.
TEST(BannerLayout, TheBigBannerNeverCoversAResultOrPausePanelsTextOrControlsAtThreeSizes) {
  const test_support::DataDir data("bannerlayout");
  const std::string& dir = data.path();
  test_support::ResetProcessState();
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/WebsiteSettingsData.json", R"({"websitesToPing": []})"));
  {
    // The engine lives in this inner block so that it is destroyed before the process state is
    // reset and the pending callbacks are run at the end of the test.
    engine::Engine engine;
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Sablewick", &error)) << error;
    // A few frames let the scene's objects start before the controller is asked for. Both it and
    // its banner script are used in every pass below, so the test stops here if either is absent.
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
    AdController* c = AdController::instance();
    ASSERT_TRUE(c && c->bannerBGScript);
    // Texts are later collected from the whole of /UI, so a welcome screen left open would be
    // measured along with the panel under test. A scene without one needs no change.
    engine::SceneObject* welcome = engine.Find("/UI/Welcome");
    if (welcome) welcome->SetActive(false);
    struct Size {
      int w, h;
    };
    for (const char* panel : {"/UI/LevelFailed", "/UI/LevelComplete", "/UI/Pause", "/UI/PauseMenu/Panel"}) {
      engine::SceneObject* p = engine.Find(panel);
      ASSERT_NE(p, nullptr) << panel;
      p->SetActive(true);
      for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);  // past the panel's opening animation
      // No frame is stepped between sizes: ComputeLayout is called afresh after each resize, so
      // the boxes are measured for the size just set.
      for (Size s : {Size{1280, 720}, Size{800, 600}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::string(panel) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
        engine::ui::UiSystem::Current()->SetScreenSize({static_cast<float>(s.w), static_cast<float>(s.h)});
        // The density the window uses for banners at this size.
        engine::platform::SetScreenDpi(160.0f * std::min(s.w / 1280.0f, s.h / 720.0f));
        const services::AdSize size = services::AdSize::MediumRectangle();
        // Converts banner units to pixels, with 160 dpi as one to one. 1280x720 gives 160 dpi and
        // a factor of 1; 800x600 takes the smaller ratio, 0.625, for 100 dpi; 1920x1080 gives 1.5
        // and 240 dpi.
        const float dp = engine::platform::ScreenDpi() / 160.0f;
        BannerBgManager::BannerImage frame;
        // The view is scaled and cut to whole pixels first, then the painted border is added at a
        // fixed pixel size. A 100 unit side at factor 0.625 becomes 62, and 92 with the 30 pixel
        // border. Scaling the border too would give a different area from the one checked here.
        frame.width = static_cast<int>(size.width * dp) + 30;
        frame.height = static_cast<int>(size.height * dp) + 20;
        // The position is asked for with the framed size, not the bare view, so the placement
        // takes the border into account. The result is used as the rectangle's minimum corner, and
        // the frame's size is added to reach the opposite one.
        const auto at = c->bannerBGScript->GetBannerPosition(
            c->nativebannerPosition, frame, false, static_cast<int>(AdController::BannerAdTypes::NATIVE));
        const engine::ui::Rect banner{{at.posX, at.posY}, {at.posX + frame.width, at.posY + frame.height}};
        // Every text and every control shown, and the panel's box itself.
        std::vector<engine::SceneObject*> shown;
        // The box is checked as a whole because its background may reach further than the texts
        // and controls in it. A panel with no such child simply adds nothing here.
        if (engine::SceneObject* box = p->FindChild("Box")) shown.push_back(box);
        std::vector<engine::ui::TextLabel*> labels;
        std::vector<engine::ui::Selectable*> controls;
        // The search starts at /UI rather than at the panel, so anything of the HUD still visible
        // beside the panel must keep clear of the banner as well.
        engine.Find("/UI")->GetComponentsInChildren(labels);
        engine.Find("/UI")->GetComponentsInChildren(controls);
        // An object can be active itself and still be hidden by a parent, hence the hierarchy
        // test; a disabled component is left out too. An object with both a label and a control
        // enters the list twice, so the count below is of entries, not of distinct objects.
        for (engine::ui::TextLabel* label : labels)
          if (label->scene_object()->active_in_hierarchy() && label->enabled())
            shown.push_back(label->scene_object());
        for (engine::ui::Selectable* control : controls)
          if (control->scene_object()->active_in_hierarchy() && control->enabled())
            shown.push_back(control->scene_object());
        int checked = 0;
        for (engine::SceneObject* o : shown) {
          const engine::ui::Rect box = engine::ui::ComputeLayout(*o).ScreenBox();
          // A box without area shows nothing, yet one inside the banner, such as (100, 100)-(100,
          // 120), would fail the separation test. Skipping it before the count also keeps it from
          // helping to reach the minimum.
          if (box.max.x <= box.min.x || box.max.y <= box.min.y) continue;
          ++checked;
          // Two rectangles are apart when one ends before the other begins on at least one axis.
          // Touching edges count as apart: a box ending at x = 300 clears a banner starting at
          // 300, while one ending at 301 overlaps it if their vertical ranges also meet.
          const bool apart = box.max.x <= banner.min.x || banner.max.x <= box.min.x ||
                             box.max.y <= banner.min.y || banner.max.y <= box.min.y;
          EXPECT_TRUE(apart) << (o->parent() ? o->parent()->name + "/" : "") << o->name
                             << " lies under the banner: (" << box.min.x << ", " << box.min.y << ")-("
                             << box.max.x << ", " << box.max.y << ") against (" << banner.min.x << ", "
                             << banner.min.y << ")-(" << banner.max.x << ", " << banner.max.y << ")";
        }
        // Without a minimum the loop would pass even if it had found nothing to compare.
        EXPECT_GE(checked, 2);  // the title and body at least
        // Laid out around the banner, the panel's own buttons still stand apart.
        std::vector<engine::ui::Selectable*> buttons;
        p->GetComponentsInChildren(buttons);
        // Only hidden buttons are dropped. One whose component is disabled but whose object is
        // active still takes up room, so it stays in the comparison.
        std::erase_if(buttons,
                      [](engine::ui::Selectable* b) { return !b->scene_object()->active_in_hierarchy(); });
        // Starting at i + 1 compares each pair once and no button with itself, which would count
        // as an overlap. Four buttons make six comparisons.
        for (size_t i = 0; i < buttons.size(); ++i)
          for (size_t j = i + 1; j < buttons.size(); ++j) {
            const engine::ui::Rect a = engine::ui::ComputeLayout(*buttons[i]->scene_object()).ScreenBox();
            const engine::ui::Rect b = engine::ui::ComputeLayout(*buttons[j]->scene_object()).ScreenBox();
            EXPECT_TRUE(a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y)
                << buttons[i]->scene_object()->name << " overlaps " << buttons[j]->scene_object()->name;
          }
      }
      p->SetActive(false);
      // The frame after closing lets the HUD react before its help entry is checked, and leaves
      // the next panel to open on an ordinary play screen.
      engine.Step(1.0f / 60.0f);
      EXPECT_TRUE(engine.Find("/UI/Hud/Help")->active_self());  // back for play
    }
  }
  test_support::ResetProcessState();
  engine::platform::Dispatcher().RunPending();
}

// The menu's promotion tile stays hidden while a modal screen is open (the first start's
// brightness screen here) and comes back when it closes.
TEST(BannerLayout, ThePromotionTileNeverShowsAboveAModalScreen) {
  const test_support::DataDir data("promotile");
  const std::string& dir = data.path();
  test_support::ResetProcessState();
  ASSERT_TRUE(
      engine::platform::WriteFileAtomic(dir + "/WebsiteSettingsData.json", R"({"websitesToPing": []})"));
  {
    // The content path belongs to the process, not to the engine, so the old value is kept and put
    // back at the end for the tests that follow.
    const std::string previous_content = engine::platform::ContentPath();
    engine::platform::SetContentPath(std::string(SW_SOURCE_DIR) + "/content");  // the promotion cards
    engine::Engine engine;
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Home", &error)) << error;
    // Real seconds: the tile's cycle waits on the wall clock.
    auto run = [&](double seconds, const std::function<bool()>& until) {
      // The deadline uses the steady clock, which changes to the system time do not move. Each
      // pass also advances the engine by 1/60 s whatever the real time spent, so engine time and
      // wall time need not agree.
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      while (std::chrono::steady_clock::now() < end) {
        engine::platform::Dispatcher().RunPending();
        engine.Step(1.0f / 60.0f);
        // The condition is tested after every frame, so a state that lasts a single frame is
        // caught. With no condition the loop runs its full time and returns false; with one, false
        // means it was not met in time.
        if (until && until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return false;
    };
    engine::SceneObject* brightness = engine.Find("/UI/Brightness");
    engine::SceneObject* tile = engine.Find("/CrossPromoWidget/Tile");
    ASSERT_TRUE(brightness && tile);
    // If no modal screen were open at this point, the tile staying hidden would prove nothing.
    ASSERT_TRUE(brightness->active_in_hierarchy());  // a first start
    // Success here is the wait running out: the tile must not appear after any frame in 2.5
    // seconds.
    EXPECT_FALSE(run(2.5, [&] { return tile->active_self(); }));
    brightness->SetActive(false);
    // The first start's daily reward opens beside it; the tile waits for that one too.
    run(0.5, nullptr);
    EXPECT_FALSE(tile->active_self());
    if (engine::SceneObject* daily = engine.Find("/UI/DailyRewardsPanel")) daily->SetActive(false);
    // With both screens closed the tile has up to three seconds to appear, and the wait ends as
    // soon as it does. This also sets up the next step, where an already visible tile must be
    // hidden by the settings.
    EXPECT_TRUE(run(3, [&] { return tile->active_self(); }));
    engine.Find("/UI/Settings")->SetActive(true);
    run(0.1, nullptr);
    EXPECT_FALSE(tile->active_self());
    engine::platform::SetContentPath(previous_content);
  }
  test_support::ResetProcessState();
  engine::platform::Dispatcher().RunPending();
}

// The menu's screens are laid out around the big banner: with the settings, their "More..."
// page or the exit question up, no control and no text lies under the banner's painted frame;
// on the main panel the promotion tile covers no button; a promotion stands in the middle of
// the screen. At the common window sizes.
TEST(BannerLayout, TheMenusScreensLeaveTheBannersAreaFreeAndThePromotionsStandApart) {
  const test_support::DataDir data("menulayout");
  test_support::ResetProcessState();
  ASSERT_TRUE(engine::platform::WriteFileAtomic(data.path() + "/WebsiteSettingsData.json",
                                                R"({"websitesToPing": []})"));
  {
    const std::string previous_content = engine::platform::ContentPath();
    engine::platform::SetContentPath(std::string(SW_SOURCE_DIR) + "/content");  // the promotion cards
    engine::Engine engine;
    app::RegisterAllTypes();
    engine::scene_file::InstallLoaders(engine, std::string(SW_SOURCE_DIR) + "/content");
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Home", &error)) << error;
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
    AdController* c = AdController::instance();
    ASSERT_TRUE(c && c->bannerBGScript);
    // The previous test shows that these screens keep the promotion tile hidden, so they are
    // closed before the tile is measured further down.
    for (const char* first_start : {"/UI/Brightness", "/UI/DailyRewardsPanel"})
      if (engine::SceneObject* o = engine.Find(first_start)) o->SetActive(false);
    struct Size {
      int w, h;
    };
    // Boxes are taken in screen coordinates, so objects under different roots, such as the tile
    // and the main panel's buttons, can be compared directly.
    auto box_of = [](engine::SceneObject* o) { return engine::ui::ComputeLayout(*o).ScreenBox(); };
    auto apart = [](const engine::ui::Rect& a, const engine::ui::Rect& b) {
      return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
    };
    auto at_size = [&](Size s) {
      // Size and density change together because the banner's pixel size follows the density.
      // Changing only the first would measure the new layout against a banner scaled for the old
      // window.
      engine::ui::UiSystem::Current()->SetScreenSize({static_cast<float>(s.w), static_cast<float>(s.h)});
      engine::platform::SetScreenDpi(160.0f * std::min(s.w / 1280.0f, s.h / 720.0f));
    };
    // Every control and text shown under `root`.
    auto shown = [&](const char* root) {
      std::vector<engine::SceneObject*> out;
      std::vector<engine::ui::TextLabel*> labels;
      std::vector<engine::ui::Selectable*> controls;
      engine.Find(root)->GetComponentsInChildren(labels);
      engine.Find(root)->GetComponentsInChildren(controls);
      for (auto* l : labels)
        if (l->scene_object()->active_in_hierarchy() && l->enabled()) out.push_back(l->scene_object());
      for (auto* k : controls)
        if (k->scene_object()->active_in_hierarchy() && k->enabled()) out.push_back(k->scene_object());
      return out;
    };
    const Size sizes[] = {{1280, 720}, {800, 600}, {1920, 1080}};

    engine.Find("/UI/Main")->SetActive(false);
    engine::SceneObject* more = engine.Find("/UI/Settings/Box/More");
    ASSERT_NE(more, nullptr);
    struct Screen {
      const char* panel;
      bool more_page;
    };
    // The settings are measured twice, without and with their further page, since that page brings
    // its own texts and controls. The flag is set on each pass, so the page is closed again before
    // the exit question is measured.
    for (Screen screen :
         {Screen{"/UI/Settings", false}, Screen{"/UI/Settings", true}, Screen{"/UI/ExitPanel", false}}) {
      engine.Find(screen.panel)->SetActive(true);
      more->SetActive(screen.more_page);
      engine.Step(1.0f / 60.0f);
      for (Size s : sizes) {
        SCOPED_TRACE(std::string(screen.panel) + (screen.more_page ? " (More)" : "") + " " +
                     std::to_string(s.w) + "x" + std::to_string(s.h));
        at_size(s);
        const float dp = engine::platform::ScreenDpi() / 160.0f;
        const services::AdSize size = services::AdSize::MediumRectangle();
        BannerBgManager::BannerImage frame;
        frame.width = static_cast<int>(size.width * dp) + 30;
        frame.height = static_cast<int>(size.height * dp) + 20;
        const auto pos = c->bannerBGScript->GetBannerPosition(
            c->nativebannerPosition, frame, false, static_cast<int>(AdController::BannerAdTypes::NATIVE));
        const engine::ui::Rect banner{{pos.posX, pos.posY},
                                      {pos.posX + frame.width, pos.posY + frame.height}};
        int checked = 0;
        for (engine::SceneObject* o : shown(screen.panel)) {
          const engine::ui::Rect box = box_of(o);
          if (box.max.x <= box.min.x || box.max.y <= box.min.y) continue;
          ++checked;
          EXPECT_TRUE(apart(box, banner))
              << (o->parent() ? o->parent()->name + "/" : "") << o->name << " lies under the banner";
        }
        EXPECT_GE(checked, 3);
      }
      // Each screen is closed before the next opens, so that just one is up at a time.
      engine.Find(screen.panel)->SetActive(false);
    }
    more->SetActive(false);
    engine.Find("/UI/Main")->SetActive(true);

    // The promotion tile, once shown, covers no button of the main panel.
    engine::SceneObject* tile = engine.Find("/CrossPromoWidget/Tile");
    ASSERT_NE(tile, nullptr);
    // The tile is switched on directly instead of waiting for its own cycle, which runs on real
    // time; one frame follows before it is measured.
    tile->SetActive(true);
    engine.Step(1.0f / 60.0f);
    for (Size s : sizes) {
      SCOPED_TRACE("tile " + std::to_string(s.w) + "x" + std::to_string(s.h));
      at_size(s);
      std::vector<engine::ui::Button*> buttons;
      engine.Find("/UI/Main")->GetComponentsInChildren(buttons);
      // The minimum guards against a search that finds few or no buttons and so passes with little
      // compared.
      ASSERT_GE(buttons.size(), 7u);
      for (engine::ui::Button* b : buttons)
        EXPECT_TRUE(apart(box_of(b->scene_object()), box_of(tile)))
            << b->scene_object()->name << " under the tile";
    }

    // A promotion stands in the middle of the screen, the big banner hidden under it.
    c->showNativeBannerAd();
    CrossPromoManager* promos = CrossPromoManager::instance();
    ASSERT_NE(promos, nullptr);
    // The big banner is requested first, so that opening the promotion has something to hide; the
    // zero width checked at the end depends on this order.
    promos->ShowCrossPromotion(false);
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(promos->CPObbject);
    auto* dialog = promos->CPObbject->GetComponentInChildren<CrossPromotionDialog>(true);
    ASSERT_TRUE(dialog && dialog->crossPromoObj);
    for (Size s : sizes) {
      SCOPED_TRACE("promotion " + std::to_string(s.w) + "x" + std::to_string(s.h));
      at_size(s);
      const engine::ui::Rect box = box_of(dialog->crossPromoObj.get());
      // The midpoint of the box is compared with that of the window, within one pixel for
      // rounding. At 1280 wide, a box from 340 to 940 has its middle at 640, exactly half.
      EXPECT_NEAR((box.min.x + box.max.x) / 2, s.w / 2.0f, 1.0f);
      EXPECT_NEAR((box.min.y + box.max.y) / 2, s.h / 2.0f, 1.0f);
    }
    EXPECT_EQ(c->bannerBGScript->nativeWidht, 0);
    engine::platform::SetContentPath(previous_content);
  }
  test_support::ResetProcessState();
  engine::platform::Dispatcher().RunPending();
}

}  // namespace
