// The lock game's loop: what activation shows, the outcomes of an ending and their end
// texts, the blinking end sequence and the single hand-back to the mission controller, the
// pick-break countdown, and the designer faults the loop must survive.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/lockpick/audio_manager.h"
#include "tests/game/lockpick/lock_fixture.h"

namespace {

// Games are played here in the tiny scene: a test opens the minigame, ends it or breaks a pick
// through the manager, or plays it with injected keys, and then reads the result from the canvas
// labels, the active flags and the controller's call count. Endings and countdowns run over later
// frames, so a test must step time before it looks for the hand-back. That hand-back switches off
// the manager and the canvas, which is why a loop can call Open again and get a new game.
class LockGame : public LockFixture {};

TEST_F(LockGame, ActivationShowsSkillPicksAndEasyInTheSameFrame) {
  data().totalExperience = 20;
  Open();
  EXPECT_EQ(Text("/Canvas/Skill"), "20");
  EXPECT_EQ(Text("/Canvas/Pins"), "3");
  EXPECT_EQ(Text("/Canvas/Level"), "EASY");
  EXPECT_TRUE(manager().isRunning);
  EXPECT_TRUE(input().isInputEnabled);
  EXPECT_TRUE(Active("/Manager/Lock"));
  EXPECT_TRUE(Active("/Canvas/Time"));
  EXPECT_FALSE(Active("/Canvas/Easy"));
  EXPECT_EQ(lock().gameManager.get(), &manager());
}

struct Ending {
  const char* name;
  bool won, outOfPins;
  int skillBefore, pinsBefore;
  const char* skill;
  const char* pins;
  const char* text;
};

TEST_F(LockGame, EndingsTable) {
  const std::vector<Ending> cases = {
      {"a win adds a pick and 10 skill", true, false, 0, 3, "10", "4", "Opened"},
      {"a win at 95 caps the skill at 100", true, false, 95, 3, "100", "4", "Opened"},
      {"a win at 100 stays at 100", true, false, 100, 5, "100", "6", "Opened"},
      {"out of picks resets picks and skill", false, true, 40, 0, "0", "3", "No picks left"},
      {"time up changes neither", false, false, 40, 2, "40", "2", "Too slow"},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller outlives the case, so its count starts again from zero to make "exactly one
    // hand-back" hold for this case alone.
    controller().calls = 0;
    Open();
    // Both values are written after Open, so the labels checked below can only be right if EndGame
    // refreshes them. At 95, a win gives 95 + 10 = 105, held to 100, and 3 picks become 4.
    data().totalExperience = c.skillBefore;
    manager().numberOfPins = c.pinsBefore;
    manager().EndGame(c.won, c.outOfPins);
    EXPECT_FALSE(manager().isRunning);
    EXPECT_FALSE(input().isInputEnabled);
    EXPECT_EQ(Text("/Canvas/Skill"), c.skill);
    EXPECT_EQ(Text("/Canvas/Pins"), c.pins);
    EXPECT_EQ(Text("/Canvas/Level"), "");
    EXPECT_EQ(Text("/Canvas/End"), c.text);
    EXPECT_TRUE(Active("/Canvas/End"));
    Seconds(1.2f);
    EXPECT_EQ(controller().calls, 1);
    EXPECT_FALSE(Active("/Manager"));
  }
}

TEST_F(LockGame, EndTextBlinksEveryFourthFrameThenHandsBackOnce) {
  Open();
  manager().EndGame(true, false);
  manager().EndGame(true, false);  // a second ending of the same game is ignored
  std::vector<bool> shown;
  for (int i = 0; i < 16; ++i) {
    // The flag is read before the frame is stepped, and EndGame already ran step one, so entry i
    // shows the state after step i + 1. Entry 3 is therefore the first hidden one.
    shown.push_back(Obj("/Canvas/End")->active_self());
    Frames(1);
  }
  // Toggled on the 4th, 8th, 12th and 16th frame of the sequence (the first ran inside EndGame).
  const std::vector<bool> want = {true, true, true, false, false, false, false, true,
                                  true, true, true, false, false, false, false, true};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(controller().calls, 0);
  Seconds(1.0f);
  EXPECT_EQ(controller().calls, 1);
  // The hand-back has switched off the parents, so active_self is used to read the flag that
  // belongs to the object itself.
  EXPECT_FALSE(Obj("/Canvas/End")->active_self());
  EXPECT_FALSE(Obj("/Manager/Lock")->active_self());
  EXPECT_FALSE(Obj("/Canvas/Time")->active_self());
  EXPECT_TRUE(Obj("/Canvas/Easy")->active_self());
  // An ending that arrives after the hand-back must not start a second sequence: the count stays
  // at 1 two seconds later.
  manager().EndGame(false, false);
  Seconds(2);
  EXPECT_EQ(controller().calls, 1);
}

TEST_F(LockGame, PlayingToAWinThroughTheKeys) {
  // The seed comes before Open because opening draws the sweet spot, and this test needs the same
  // one on each run.
  SharedRandom::Seed(5);
  Open();
  const float target = (lock().currentSweetSpotMin + lock().currentSweetSpotMax) / 2;
  const char* key = target > 0 ? "D" : "A";
  Key(key, true);
  // The pick moves 0.1 degrees a frame, so a tolerance of 0.1 cannot be stepped over. The longest
  // way, 90 degrees, takes about 900 frames; the bound of 2000 only stops a stuck pick from
  // looping forever.
  for (int i = 0; i < 2000 && std::fabs(pin().currentAngle - target) > 0.1f; ++i) Frames(1);
  Key(key, false);
  Key("W", true);
  // The lock gains a net half degree a frame, so the turn to -90 takes about 180 frames; the rest
  // of the time covers the end sequence.
  Seconds(5);
  Key("W", false);
  EXPECT_EQ(controller().calls, 1);
  EXPECT_EQ(manager().numberOfPins, 4);
  EXPECT_EQ(data().totalExperience, 10);
}

TEST_F(LockGame, BreakPinCountsDownThreeTwoOneThenReadiesANewPick) {
  Open();
  Frames(1);
  const double broke_at = engine.time().time;
  manager().BreakPin();  // counts this frame's time at once
  EXPECT_FALSE(input().isInputEnabled);
  EXPECT_TRUE(pin().isLaunching);
  EXPECT_EQ(Text("/Canvas/Pins"), "2");
  EXPECT_EQ(Text("/Canvas/Level"), "EASY");
  EXPECT_EQ(Text("/Canvas/Countdown"), "3");
  std::vector<std::string> seen{"3"};
  for (int i = 0; i < 240 && !input().isInputEnabled; ++i) {
    Frames(1);
    // A text is stored only when it differs from the last one, which reduces the frames to the
    // order of the numbers. Only the first three entries are compared later, so a further change
    // as the countdown closes does no harm.
    if (Text("/Canvas/Countdown") != seen.back()) seen.push_back(Text("/Canvas/Countdown"));
  }
  EXPECT_TRUE(input().isInputEnabled);
  EXPECT_FALSE(pin().isLaunching);
  EXPECT_FALSE(Active("/Canvas/Countdown"));
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{seen[0], seen[1], seen[2]}), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NEAR(engine.time().time - broke_at, 3.0, 0.1);
  EXPECT_TRUE(manager().isRunning);
}

TEST_F(LockGame, BreakingTheLastPickEndsTheGameWithoutACountdown) {
  Open();
  // With one pick left, the break ends the game as out of picks, and that ending refills the
  // count, hence the "3" on the label below.
  manager().numberOfPins = 1;
  manager().BreakPin();
  EXPECT_FALSE(manager().isRunning);
  EXPECT_FALSE(Active("/Canvas/Countdown"));
  EXPECT_EQ(Text("/Canvas/End"), "No picks left");
  EXPECT_EQ(Text("/Canvas/Pins"), "3");
  Seconds(1.2f);
  EXPECT_EQ(controller().calls, 1);
}

TEST_F(LockGame, DifficultiesAndTheirNames) {
  struct Case {
    int value;
    const char* shown;
    float halfWidth;  // the list entry used
  };
  // A value outside 0 to 2 gets the odd name but plays with the nearest list entry: 7 uses entry 2
  // (width 4) and -1 uses entry 0 (width 20).
  for (Case c : {Case{0, "EASY", 10}, Case{1, "MEDIUM", 5}, Case{2, "HARD", 2}, Case{7, "WTF M8", 2},
                 Case{-1, "WTF M8", 10}}) {
    SCOPED_TRACE(c.value);
    Open();
    log.Clear();
    manager().StartGame(c.value);
    EXPECT_EQ(Text("/Canvas/Level"), c.shown);
    EXPECT_NEAR(lock().currentSweetSpotMax - lock().currentSweetSpotMin, 2 * c.halfWidth, 1e-4);
    EXPECT_EQ(log.Contains("is not 0, 1 or 2", engine::LogLevel::Warning), c.value < 0 || c.value > 2);
    Frames(1);
    // The per-difficulty force time is read with the same nearest entry: no reading past the end.
    lock().currentSweetSpotMin = -1;
    lock().currentSweetSpotMax = 1;
    // The pick at 80 will be 79 degrees from the spot, beyond the bands, so the limit stays at
    // -20. The lock already stands there, and one pressure step starts the forcing.
    lock().currentAngle = -20;
    lock().currentMaxAngle = -20;
    pin().SetPinAngle(80);
    lock().RotateLock();
    ASSERT_TRUE(lock().isForcing);
    Seconds(2.1f);
    EXPECT_FLOAT_EQ(pin().currentAngle, 0);
  }
}

TEST_F(LockGame, AnEmptyEndTextListShowsAnEmptyTextWithAWarning) {
  manager().winnerTextList.clear();
  Open();
  // The planted text proves that the ending overwrites the label with an empty string and does not
  // just leave it alone.
  Obj("/Canvas/End")->GetComponent<engine::ui::TextLabel>()->SetText("stale");
  manager().EndGame(true, false);
  EXPECT_EQ(Text("/Canvas/End"), "");
  EXPECT_TRUE(log.Contains("winnerTextList is empty", engine::LogLevel::Warning));
  Seconds(1.2f);
  EXPECT_EQ(controller().calls, 1);
}

TEST_F(LockGame, WithoutAMissionControllerTheEndingLogsOneLine) {
  engine.Destroy(Obj("/Controller"));
  Frames(1);
  Open();
  manager().EndGame(true, false);
  Seconds(1.2f);
  // The manager stays active for the whole wait, so a count of 1 also shows that the hand-back is
  // not tried again frame after frame.
  EXPECT_EQ(log.Count("no mission controller"), 1);
  EXPECT_TRUE(Active("/Manager"));  // nobody closed it
}

TEST_F(LockGame, EndTextsFollowTheSeed) {
  manager().winnerTextList = {"a", "b", "c", "d", "e", "f", "g", "h"};
  auto ending = [&](uint32_t seed) {
    Open();
    // Seeding after Open keeps the draws made while opening from using up the seeded sequence
    // before the text is picked.
    SharedRandom::Seed(seed);
    manager().EndGame(true, false);
    std::string t = Text("/Canvas/End");
    // The wait lets the hand-back close this game; a second EndGame on the same game would be
    // ignored.
    Seconds(1.2f);
    return t;
  };
  EXPECT_EQ(ending(11), ending(11));
  std::vector<std::string> seen;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    std::string t = ending(seed);
    if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
  }
  // Forty seeds must reach the eight texts, the first and last of the list included.
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(LockGame, CanvasButtonsAndTheSoundSwitch) {
  Open();
  auto& canvas = *Obj("/Canvas")->GetComponent<LockCanvasManager>();
  canvas.OnHowToPlayClick(true);
  EXPECT_TRUE(Active("/Canvas/HowTo"));
  canvas.OnHowToPlayClick(false);
  EXPECT_FALSE(Active("/Canvas/HowTo"));
  // The fraction is cut, not rounded, and a NaN leaves the previous text standing.
  canvas.SetTimeText(12.9f);
  EXPECT_EQ(Text("/Canvas/Time"), "12");
  canvas.SetTimeText(std::nanf(""));
  EXPECT_EQ(Text("/Canvas/Time"), "12");
  // No AudioManager placed: the created one has no source; the switch logs instead of failing.
  canvas.OnVolumeClick();
  AudioManager* audio = AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->IsAudioMuted());
  EXPECT_TRUE(log.Contains("no audio source to mute"));
  audio->audioSource = Obj("/Manager/Lock")->GetComponent<engine::audio::AudioSource>();
  canvas.OnVolumeClick();
  EXPECT_TRUE(audio->IsAudioMuted());
  canvas.OnVolumeClick();
  EXPECT_FALSE(audio->IsAudioMuted());
}

}  // namespace
