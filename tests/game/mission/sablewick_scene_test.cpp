// The shipped gameplay scene: it loads cleanly and every level record starts and can be won.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "game/mission/game_controller.h"
#include "tests/support/game_fixture.h"

namespace {

// Checks the shipped scene's starting state, then wins its level records one after another on a
// single controller. SetUp points the loaders at the shipped content before loading, and TearDown
// puts the test fixtures back for whatever runs next. Because the session and the scene persist
// between levels, the loop has to clear the previous result before InIt and hide the panels and
// level objects after each win.
class SablewickScene : public GameFixture {
 protected:
  void SetUp() override {
    engine::scene_file::InstallLoaders(engine, SW_CONTENT_DIR);
    Load("Sablewick");
    Frames(2);
    gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
  }
  void TearDown() override { engine::scene_file::InstallLoaders(engine, SW_TEST_FIXTURES); }
  GameController* gc = nullptr;
};

TEST_F(SablewickScene, LoadsWithoutWarningsAndShowsTheWelcome) {
  // A line at a level other than plain Log fails the test, and its text is printed to show the
  // cause.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Log) << line.text;
  EXPECT_TRUE(Active("/UI/Welcome"));
  EXPECT_EQ(Obj("/UI/Hud/Coins/Text")->GetComponent<engine::ui::TextLabel>()->text, "5000$");
  EXPECT_EQ(gc->PlayableLevels, 6);
  EXPECT_EQ(gc->Levels.size(), 11u);
  // The sound-effect source made at start sits at the scene's SFXController.
  engine::SceneObject* fx = gc->fx_audio_source();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->parent(), Obj("/SFXController"));
  // The difference of world positions must be nearly zero, so being parented to SFXController with
  // an offset would not pass.
  const engine::Vec3 d = fx->transform.position() - Obj("/SFXController")->transform.position();
  EXPECT_LT(d.Length(), 1e-4f);
}

TEST_F(SablewickScene, EveryLevelStartsFromItsRecordAndIsWonByItsObjectives) {
  auto& session = GameManager_Utility::Instance();
  for (int n = 1; n <= static_cast<int>(gc->Levels.size()); ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const Level_Data& R = gc->Levels[n - 1];
    session.GameStatus.clear();
    session.CurrentLevel = n;
    session.GameState = GamePhase::OnMission;
    session.incar = false;
    // Emptied just before InIt so that a missing-instruction message belongs to this level.
    log.Clear();
    gc->InIt();
    EXPECT_FALSE(log.Contains("inspector")) << "every objective has an instruction";
    ASSERT_TRUE(R.LevelObject);
    EXPECT_TRUE(R.LevelObject->active_in_hierarchy());
    // A record with 3 objectives and 2 additional ones must start at 5; without HaveAdditional the
    // extra number is ignored and it starts at 3.
    EXPECT_EQ(session.Objectives,
              static_cast<int>(R.Objectives.size()) + (R.HaveAdditional ? R.AdditionalObjectives : 0));
    EXPECT_EQ(Active("/UI/Messages/Timer"), R.isTimeBased);
    for (auto& a : R.alarmTrigers) EXPECT_EQ(a->active_in_hierarchy(), R.UsingSoundAlarm);
    for (auto& p : R.PersonObject) EXPECT_EQ(p->active_in_hierarchy(), R.haveperson);
    while (session.Objectives > 0) gc->TaskComplete();
    Seconds(gc->GameWinDelay + 0.1f);
    EXPECT_TRUE(Active("/UI/LevelComplete") || Active("/UI/LootNotComplete"));
    EXPECT_FALSE(Active("/UI/LevelFailed"));
    // A panel left open would satisfy the next level's check without a win.
    Obj("/UI/LevelComplete")->SetActive(false);
    Obj("/UI/LootNotComplete")->SetActive(false);
    R.LevelObject->SetActive(false);
  }
  // Winning level 11 saves 12, one past the last record, so the saved level is not held to the 6
  // playable ones.
  EXPECT_EQ(SaveData::Instance->Level, 12);
}

}  // namespace
