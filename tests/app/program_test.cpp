// The sablewick program run for real, as a player or CI would start it: save file on first
// start and tamper detection, clear errors and exit codes for bad input, a headless script
// through the first panels, and a windowed drive whose screenshots must show the town.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/state/save_data.h"
#include "game/state/save_load.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct RunResult {
  bool exited = false;  // false: killed by a signal (a crash) or could not start
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` in the folder `cwd`, its output kept in files of `scratch`.
RunResult RunProgram(const std::vector<std::string>& args, const TempDir& scratch,
                     const std::string& cwd = "") {
  const std::string out_path = scratch / "stdout.txt";
  const std::string err_path = scratch / "stderr.txt";
  std::vector<std::string> argv_text = {SW_SABLEWICK_BIN};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  RunResult run;
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return run;
  }
  run.exited = WIFEXITED(status);
  run.code = run.exited ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

// The line of `text` that holds `needle`, or "" when none does.
std::string LineWith(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) return line;
  return "";
}

// The save file as the game reads it; fails the test when it cannot be understood.
SaveData LoadSaveFile(const std::string& path) {
  SaveData data;
  std::string problem;
  EXPECT_TRUE(data.OverwriteFromJson(ReadFile(path), &problem)) << path << ": " << problem;
  return data;
}

// ---- save file

TEST(Program, FirstStartWritesTheBonusAndAnEditedFileResetsProgress) {
  TempDir dir;
  const std::string data = dir / "data";
  const std::vector<std::string> args = {"--headless", "--scene",  "Sablewick", "--data-dir",
                                         data,         "--frames", "5"};
  RunResult first = RunProgram(args, dir);
  ASSERT_TRUE(first.exited) << first.err;
  ASSERT_EQ(first.code, 0) << first.err;

  const std::string save_path = data + "/SavedGame.json";
  const std::string text = ReadFile(save_path);
  EXPECT_NE(text.find("\"Coins\": 5000"), std::string::npos) << text;
  EXPECT_NE(text.find("\"IsFirstTime\": false"), std::string::npos) << text;
  SaveData saved = LoadSaveFile(save_path);
  EXPECT_EQ(saved.Coins, 5000);
  EXPECT_FALSE(saved.IsFirstTime);
  EXPECT_EQ(saved.hashOfSaveData.size(), 64u);
  EXPECT_EQ(saved.hashOfSaveData, SaveLoad::HashGenerator(saved.HashCopy().ToJson()));

  // A player giving themselves money: the hash no longer matches the coins.
  std::string edited = text;
  const std::string coins = "\"Coins\": 5000";
  edited.replace(edited.find(coins), coins.size(), "\"Coins\": 987654");
  WriteFile(save_path, edited);

  const std::string log = dir / "second.log";
  std::vector<std::string> again = args;
  again.insert(again.end(), {"--log", log});
  RunResult second = RunProgram(again, dir);
  ASSERT_TRUE(second.exited) << second.err;
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_NE(ReadFile(log).find("Save file modification detected, Resetting your progress !"),
            std::string::npos)
      << ReadFile(log);
  SaveData after = LoadSaveFile(save_path);
  EXPECT_NE(after.Coins, 987654);
  EXPECT_EQ(after.hashOfSaveData, SaveLoad::HashGenerator(after.HashCopy().ToJson()));
}

// Operations a script calls before the controller's first frame: each runs the shared load of
// the save first, so the program neither crashes on a fresh folder nor writes defaults over
// a played save.
TEST(Program, OperationsCalledBeforeTheFirstFrameKeepTheSavedProgress) {
  for (const char* op : {"UpdateCurrency", "UpdateLevel", "NumberPlateSet"}) {
    SCOPED_TRACE(op);
    TempDir dir;
    const std::string data = dir / "data";
    WriteFile(dir / "early.txt", std::string("call #GameController GameController.") + op + "\nquit\n");
    const std::vector<std::string> early = {"--headless", "--scene",  "Sablewick",      "--data-dir",
                                            data,         "--script", dir / "early.txt"};
    RunResult fresh = RunProgram(early, dir);
    ASSERT_TRUE(fresh.exited) << "killed by a signal: " << fresh.err;
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    // The run quit before the controller's start: the bonus is still to come.
    const SaveData first = LoadSaveFile(data + "/SavedGame.json");
    EXPECT_EQ(first.Coins, 0);
    EXPECT_TRUE(first.IsFirstTime);

    // A played save: more coins, a bought plate, a later level.
    SaveData played;
    played.IsFirstTime = false;
    played.Coins = 4500;
    played.Level = 3;
    played.NoPlateTxt = "SWK-0042";
    played.hashOfSaveData = SaveLoad::HashGenerator(played.HashCopy().ToJson());
    WriteFile(data + "/SavedGame.json", played.ToJson());
    RunResult again = RunProgram(early, dir);
    ASSERT_TRUE(again.exited) << "killed by a signal: " << again.err;
    EXPECT_EQ(again.code, 0) << again.err;
    const SaveData kept = LoadSaveFile(data + "/SavedGame.json");
    EXPECT_EQ(kept.Coins, 4500);
    EXPECT_EQ(kept.Level, 3);
    EXPECT_EQ(kept.NoPlateTxt, "SWK-0042");
    EXPECT_FALSE(kept.IsFirstTime);
  }
}

// ---- bad input

struct BadInputCase {
  const char* name;
  std::vector<std::string> args;  // "{dir}" stands for the case's temporary folder
  int code;
  const char* message;  // on one line of stderr (stdout for --help and --version), "{dir}" as above
  bool on_stdout = false;
};

std::string Expand(std::string s, const std::string& dir) {
  for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
  return s;
}

TEST(Program, BadInputGetsOneClearLineAndTheRightExitCode) {
  const std::vector<BadInputCase> cases = {
      {"unknown option", {"--bogus"}, 2, "sablewick: unknown option --bogus"},
      {"frames not a number",
       {"--frames", "abc"},
       2,
       "sablewick: --frames takes a whole number of frames, not \"abc\""},
      {"unknown script action",
       {"--headless", "--scene", "Sablewick", "--data-dir", "{dir}/data", "--script", "{dir}/fly.txt"},
       3,
       "sablewick: {dir}/fly.txt:3: unknown action \"fly\""},
      {"failed expectation",
       {"--headless", "--scene", "Sablewick", "--data-dir", "{dir}/data", "--script", "{dir}/expect.txt"},
       3,
       "sablewick: {dir}/expect.txt:2: /UI/Welcome is active"},
      {"missing scene",
       {"--headless", "--scene", "Nowhere", "--data-dir", "{dir}/data"},
       1,
       "sablewick: cannot start scene Nowhere: " SW_CONTENT_DIR "/scenes/Nowhere.json: scene file not found"},
      {"malformed scene file",
       {"--headless", "--scene", "Bad", "--content-dir", "{dir}/content", "--data-dir", "{dir}/data"},
       1,
       "sablewick: cannot start scene Bad: {dir}/content/scenes/Bad.json: not valid JSON"},
      {"help", {"--help"}, 0, "  --headless ", true},
      {"version", {"--version"}, 0, "Sablewick " SW_VERSION, true},
  };
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "fly.txt", "frames 2\n# then something the game cannot do\nfly away\n");
    WriteFile(dir / "expect.txt", "frames 5\nexpect-active /UI/Welcome false\nquit\n");
    WriteFile(dir / "content/scenes/Bad.json", "{\"objects\": [ {\"name\": \"Sun\",\n");
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Expand(a, dir.path()));

    RunResult run = RunProgram(args, dir);
    ASSERT_TRUE(run.exited) << "the program did not exit by itself:\n" << run.err;
    EXPECT_EQ(run.code, c.code) << run.err;
    const std::string& where = c.on_stdout ? run.out : run.err;
    const std::string line = LineWith(where, Expand(c.message, dir.path()));
    EXPECT_FALSE(line.empty()) << "no line with \"" << Expand(c.message, dir.path()) << "\" in:\n" << where;
    if (!c.on_stdout) {
      EXPECT_EQ(line.rfind("sablewick: ", 0), 0u) << line;
    }
  }
  // The usage text leads with how to call the program.
  TempDir dir;
  EXPECT_EQ(RunProgram({"--help"}, dir).out.rfind("Usage: sablewick [options]\n", 0), 0u);
}

// ---- headless script

TEST(Program, HeadlessScriptPassesTheWelcomeAndShowsTheHouseInstruction) {
  TempDir dir;
  WriteFile(dir / "first.txt",
            "frames 5\n"
            "expect-active /UI/Welcome true\n"
            "press /UI/Welcome/Box/OkButton\n"
            "expect-active /UI/Welcome false\n"
            "expect-text /UI/Hud/Coins/Text 5000$\n"
            "call #GameController GameController.ShowInstructionHouse\n"
            "expect-text /UI/Messages/InstructionPanel/Text Get your car and go to house to sell items\n"
            "quit\n");
  RunResult run = RunProgram(
      {"--headless", "--scene", "Sablewick", "--data-dir", dir / "data", "--script", dir / "first.txt"}, dir);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(LineWith(run.err, "sablewick: "), "") << run.err;
}

// ---- windowed

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

Picture Decode(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (!pixels) return p;
  p.rgb.assign(pixels, pixels + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(pixels);
  return p;
}

// The mean red, green and blue over rows [first, first + count).
std::vector<double> RowMean(const Picture& p, int first, int count) {
  std::vector<double> mean(3, 0.0);
  for (int y = first; y < first + count; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) mean[c] += p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c];
  for (double& m : mean) m /= static_cast<double>(count) * p.width;
  return mean;
}

TEST(Program, WindowedDriveScreenshotsShowTheTown) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the windowed run needs an X display (xvfb-run)";
  TempDir dir;
  RunResult run = RunProgram(
      {"--scene", "Sablewick", "--script", SW_TEST_FIXTURES "/scripts/drive.txt", "--data-dir", dir / "data"},
      dir, dir.path());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.code, 0) << run.err;

  for (const char* name : {"drive.png", "walk.png"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir / name)) << run.err;
    Picture p = Decode(dir / name);
    ASSERT_FALSE(p.rgb.empty()) << "not a PNG that decodes: " << stbi_failure_reason();
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    std::unordered_set<uint32_t> colours;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
      colours.insert(uint32_t{p.rgb[i]} << 16 | uint32_t{p.rgb[i + 1]} << 8 | p.rgb[i + 2]);
    EXPECT_GE(colours.size(), 50u);
    // Sky above, ground and road below: the top and the bottom of a drawn scene differ.
    const int band = p.height / 10;
    std::vector<double> top = RowMean(p, 0, band);
    std::vector<double> bottom = RowMean(p, p.height - band, band);
    double diff = 0;
    for (int c = 0; c < 3; ++c) diff += std::abs(top[c] - bottom[c]);
    EXPECT_GT(diff, 30.0) << "top and bottom rows look alike";
  }
}

}  // namespace
