// Command-line parsing and script parsing: what is accepted and the errors for the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/options.h"
#include "app/script.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

// Hands argument lists to ParseOptions and short script texts to a ScriptRunner, then checks the
// parsed fields, the wording of errors and the moment a script waits, finishes or fails. The
// option tests need no engine. The script tests own one and play the main loop themselves, calling
// Tick and then Step with a sixtieth of a second, so the test decides what happens on which frame.
// Malformed lines are refused by LoadText, while failed expectations and missing targets show only
// once Tick reaches them.
TEST(Options, ParsesEveryFlag) {
  std::string err;
  auto o = ParseOptions({"--headless", "--scene", "Home", "--data-dir", "/tmp/d", "--frames", "5", "--script",
                         "s.txt", "--screenshot", "a.png", "--log", "l.txt", "--size", "800x600"},
                        &err);
  // The lines below dereference the result, so a failed parse has to end the test here.
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->scene, "Home");
  EXPECT_EQ(o->data_dir, "/tmp/d");
  EXPECT_EQ(o->frames, 5);
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->screenshot, "a.png");
  EXPECT_EQ(o->log_file, "l.txt");
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
}

TEST(Options, RejectsBadInputWithAClearMessage) {
  // Each expected text is searched for inside the message, so a row may pin just its beginning.
  // The two long numbers cover overflow: 1e19 is above the signed 64-bit maximum of about 9.2e18,
  // and the twenty-digit one does not fit an unsigned 64-bit integer either.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames takes a whole number"},
      {{"--frames", "-3"}, "--frames takes a whole number"},
      {{"--size", "800"}, "--size takes WIDTHxHEIGHT"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--scene", ""}, "--scene needs a value"},
      {{"--frames", "1e19"}, "--frames takes a whole number of frames, not \"1e19\""},
      {{"--frames", "99999999999999999999"}, "--frames takes a whole number"},
      {{"--frames", "inf"}, "--frames takes a whole number"},
      {{"--size", "99999999999999999999x600"}, "--size takes WIDTHxHEIGHT"},
  };
  for (auto& [args, expected] : cases) {
    std::string err;
    EXPECT_FALSE(ParseOptions(args, &err));
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

class ScriptParse : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, so echo goes off only after the engine
  // exists.
  ScriptParse() { engine::SetLogEcho(false); }
  engine::Engine engine;
};

TEST_F(ScriptParse, ReportsTheLineOfAMalformedAction) {
  const std::pair<const char*, const char*> cases[] = {
      {"frames 2\nfly away\n", "s.txt:2: unknown action \"fly\""},
      {"# comment\n\nframes x\n", "s.txt:3: frames takes one number"},
      {"wait -1\n", "s.txt:1: wait takes one number"},
      {"press\n", "s.txt:1: press takes a target"},
      {"call /A\n", "s.txt:1: call takes a target, an operation"},
      {"expect-active /A maybe\n", "s.txt:1: expect-active takes a target and true or false"},
      {"quit now\n", "s.txt:1: quit takes nothing"},
      // Numbers out of range are errors, not cut to another count or a wait without end.
      {"frames 1e19\n",
       "s.txt:1: frames takes one number: a whole number of frames from 0 to 100000000, not \"1e19\""},
      {"frames inf\n", "s.txt:1: frames takes one number: a whole number"},
      {"frames 99999999999999999999\n", "s.txt:1: frames takes one number: a whole number"},
      {"frames 2.5\n", "s.txt:1: frames takes one number: a whole number"},
      {"wait inf\n", "s.txt:1: wait takes one number: seconds from 0 to 86400, not \"inf\""},
      {"wait nan\n", "s.txt:1: wait takes one number: seconds"},
      {"wait 1e300\n", "s.txt:1: wait takes one number: seconds"},
      {"frames 1\nwait-real 1E400\n", "s.txt:2: wait-real takes one number: seconds"},
  };
  for (auto& [text, expected] : cases) {
    ScriptRunner runner(engine);
    std::string err;
    EXPECT_FALSE(runner.LoadText(text, "s.txt", &err));
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

TEST_F(ScriptParse, AScriptPathThatIsNoRegularFileIsAnError) {
  const test_support::TempDir temp("script");
  const std::string& dir = temp.path();
  std::filesystem::create_directories(dir + "/folder");
  // Opening a FIFO for reading normally blocks until a writer appears, and this one has none, so a
  // loader that simply opened it would hang the test. /dev/zero would open but never reach an end.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
  const std::pair<std::string, const char*> cases[] = {
      {dir + "/folder", "/folder: cannot read the script: Is a directory"},
      {dir + "/fifo", "/fifo: cannot read the script: not a regular file"},  // not waited on
      {"/dev/zero", "/dev/zero: cannot read the script: not a regular file"},
      {dir + "/missing", "/missing: cannot read the script: No such file or directory"},
  };
  for (const auto& [path, expected] : cases) {
    ScriptRunner runner(engine);
    std::string err;
    EXPECT_FALSE(runner.Load(path, &err));
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

TEST_F(ScriptParse, RunsWaitsAndStopsAtAFailedExpectation) {
  ScriptRunner runner(engine);
  std::string err;
  // Created inactive so that "expect-active /Panel false" holds when the script gets there.
  engine.active_scene().CreateRoot("Panel")->SetActive(false);
  ASSERT_TRUE(
      runner.LoadText("frames 3\nwait 0.5\nexpect-active /Panel false\nexpect-log hello\n", "s.txt", &err));
  int frames = 0;
  // The cap ends the loop if the script never finishes; the expected run is far shorter than 200
  // frames.
  while (!runner.finished() && frames < 200) {
    runner.Tick();
    // Logged while the script is still waiting, well before expect-log is reached, so that action
    // has to accept a line that arrived earlier.
    if (frames == 10) engine::Log("hello there");
    engine.Step(1 / 60.f);
    ++frames;
  }
  EXPECT_FALSE(runner.failed()) << runner.error();
  // Three frames plus 0.5 s at 60 steps a second, which is 30 more, give the lower bound of 33.
  EXPECT_GE(frames, 33);

  // This script and the next are well formed, so loading succeeds and the error appears on the
  // first Tick, still with file name and line.
  ScriptRunner second(engine);
  ASSERT_TRUE(second.LoadText("expect-active /Panel true\n", "t.txt", &err));
  second.Tick();
  EXPECT_TRUE(second.failed());
  EXPECT_EQ(second.error(), "t.txt:1: /Panel is not active");
  ScriptRunner third(engine);
  ASSERT_TRUE(third.LoadText("press /Nowhere\n", "u.txt", &err));
  third.Tick();
  EXPECT_EQ(third.error(), "u.txt:1: no object /Nowhere");
}

TEST_F(ScriptParse, WaitLogHoldsTheScriptUntilTheLineArrivesFromAnotherThread) {
  ScriptRunner runner(engine);
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait-log answer came\nexpect-active /Late true\n", "w.txt", &err));
  // The sleep is real time while the loop steps simulated frames as fast as it can, so the frame
  // on which the line arrives varies by machine. That is why the cap below is so high.
  std::thread answer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine::Log("the answer came");
  });
  int frames = 0;
  while (!runner.finished() && frames < 100000) {
    runner.Tick();
    // /Late appears only after the first Tick. Had wait-log let the script through at once,
    // expect-active would have looked for an object that did not exist yet.
    if (frames == 0) engine.active_scene().CreateRoot("Late");
    engine.Step(1 / 60.f);
    ++frames;
  }
  // A std::thread still joinable when destroyed terminates the program, so the join comes before
  // the checks.
  answer.join();
  EXPECT_FALSE(runner.failed()) << runner.error();
  EXPECT_GT(frames, 1);
  ScriptRunner bad(engine);
  EXPECT_FALSE(bad.LoadText("wait-log\n", "x.txt", &err));
  EXPECT_NE(err.find("wait-log takes a text"), std::string::npos) << err;
}

TEST_F(ScriptParse, WaitActiveHoldsTheScriptUntilTheTargetIsActive) {
  engine::SceneObject* later = engine.active_scene().CreateRoot("Later");
  later->SetActive(false);
  ScriptRunner runner(engine);
  std::string err;
  ASSERT_TRUE(runner.LoadText("wait-active /Later\nexpect-active /Later true\n", "a.txt", &err));
  for (int frame = 0; frame < 5; ++frame) {
    runner.Tick();
    engine.Step(1 / 60.f);
  }
  EXPECT_FALSE(runner.finished()) << "still waiting while /Later is inactive";
  later->SetActive(true);
  // One Tick is enough to end the wait and also run the expect-active after it; a runner that took
  // one action per Tick would fail the next check.
  runner.Tick();
  EXPECT_TRUE(runner.finished());
  EXPECT_FALSE(runner.failed()) << runner.error();
  ScriptRunner bad(engine);
  EXPECT_FALSE(bad.LoadText("wait-active\n", "x.txt", &err));
  EXPECT_NE(err.find("wait-active takes a target"), std::string::npos) << err;
}

TEST_F(ScriptParse, MarkLogsItsTextWhenTheScriptReachesIt) {
  // The capture starts before the script runs so that it can see the mark line.
  engine::LogCapture log;
  ScriptRunner runner(engine);
  std::string err;
  ASSERT_TRUE(runner.LoadText("frames 2\nmark menu shown\n", "a.txt", &err)) << err;
  runner.Tick();
  engine.Step(1 / 60.f);
  EXPECT_FALSE(log.Contains("Script mark:")) << "not before the frames have passed";
  // Three ticks in all: the first two belong to "frames 2", and by the third the mark has been
  // reached. The count of exactly one also catches a mark logged again on a later Tick.
  for (int frame = 0; frame < 2; ++frame) {
    runner.Tick();
    engine.Step(1 / 60.f);
  }
  EXPECT_TRUE(runner.finished());
  EXPECT_EQ(log.Count("Script mark: menu shown"), 1);
  ScriptRunner bad(engine);
  EXPECT_FALSE(bad.LoadText("mark\n", "x.txt", &err));
  EXPECT_NE(err.find("mark takes a text"), std::string::npos) << err;
}

}  // namespace
}  // namespace app
