// Cost of saving and loading the progress record, next to the floor of any durable save: the
// same bytes written with a plain write, fsync, rename and folder fsync.
// BM_SaveVsFloor alternates the two in one loop and reports the ratio of their medians (goal: at
// most 1.1 on ext4, 1.3 on tmpfs: run it once with a folder on each).
// Usage: bench_save_load [--data-dir=DIR] [benchmark flags]; DIR defaults to a new folder in /tmp.
#include "game/state/save_load.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "game/state/save_data.h"

namespace {

// A record the size a player has after some missions: seven gears, a week of daily cards.
SaveData PlayedRecord() {
  SaveData s;
  s.IsFirstTime = false;
  s.NoPlateTxt = "NGT-2217";
  s.GotCar = true;
  s.GotFlash = true;
  s.Level = 7;
  s.Coins = 48250;
  for (const char* name : {"Flashlight", "Crowbar", "Gas", "LockPick", "QuietShoes", "Gloves", "Bag"}) {
    s.Players.push_back(PlayerStats{name, false, 3});
  }
  for (int i = 0; i < SaveData::kStealItemCount; ++i) s.StealItemsAmount[i] = i % 4;
  for (int i = 0; i < 6; ++i) s.Tasks_Unlock[i] = true;
  DailyRewardsSaveableData daily;
  for (int d = 1; d <= 7; ++d) daily.rewards.push_back({"Day " + std::to_string(d), d < 4});
  daily.lastRewardClaimTime = "12/18/2026 3:04:05 AM";
  s.dailyRewardsData = daily;
  return s;
}

// Loads the folder first, as a run does: a save before the load is refused.
void UseRecord() {
  SaveData::Instance = std::make_unique<SaveData>();
  SaveLoad::LoadProgress();
  *SaveData::Instance = PlayedRecord();
  SaveLoad::SaveProgress();
}

void BM_SaveProgress(benchmark::State& state) {
  UseRecord();
  for (auto _ : state) {
    SaveData::Instance->Coins += 1;
    SaveLoad::SaveProgress();
  }
}
BENCHMARK(BM_SaveProgress)->UseRealTime();

void BM_LoadProgress(benchmark::State& state) {
  UseRecord();
  for (auto _ : state) {
    SaveData::Instance = std::make_unique<SaveData>();
    SaveLoad::LoadProgress();
    benchmark::DoNotOptimize(SaveData::Instance->Coins);
  }
}
BENCHMARK(BM_LoadProgress)->UseRealTime();

// The CPU part of a save alone: two serialisations and one hash.
void BM_SerialiseAndHash(benchmark::State& state) {
  UseRecord();
  for (auto _ : state) {
    std::string text = SaveData::Instance->StampHash(&SaveLoad::HashGenerator);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SerialiseAndHash)->UseRealTime();

void BM_ToJson(benchmark::State& state) {
  UseRecord();
  for (auto _ : state) {
    std::string text = SaveData::Instance->ToJson();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ToJson)->UseRealTime();

void BM_HashGenerator(benchmark::State& state) {
  UseRecord();
  const std::string text = SaveData::Instance->ToJson();
  for (auto _ : state) {
    std::string hash = SaveLoad::HashGenerator(text);
    benchmark::DoNotOptimize(hash.data());
  }
}
BENCHMARK(BM_HashGenerator)->UseRealTime();

void BM_WriteFileAtomic(benchmark::State& state) {
  UseRecord();
  const std::string content = SaveData::Instance->ToJson();
  const std::string path = SaveLoad::GetSavePath();
  for (auto _ : state) engine::platform::WriteFileAtomic(path, content);
}
BENCHMARK(BM_WriteFileAtomic)->UseRealTime();

// The floor: what any crash-safe replacement of the file costs on this file system.
bool DurableWrite(const std::string& content, const std::string& temp, const std::string& path,
                  const std::string& folder) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
    return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
  return true;
}

void BM_DurableWriteFloor(benchmark::State& state) {
  UseRecord();
  const std::string content = SaveData::Instance->ToJson();
  const std::string path = SaveLoad::GetSavePath();
  const std::string temp = path + ".floor";
  const std::string folder = engine::platform::PersistentDataPath();
  for (auto _ : state) {
    if (!DurableWrite(content, temp, path, folder)) {
      state.SkipWithError(std::strerror(errno));
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_DurableWriteFloor)->UseRealTime();

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A save and the floor's write of the same bytes, in turns, so both see the same disk and load:
// the ratio of the medians is the save's cost over the floor.
void BM_SaveVsFloor(benchmark::State& state) {
  UseRecord();
  const std::string path = SaveLoad::GetSavePath();
  const std::string temp = path + ".floor";
  const std::string folder = engine::platform::PersistentDataPath();
  std::vector<double> save_us, floor_us;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    SaveData::Instance->Coins += 1;
    const auto t0 = Clock::now();
    SaveLoad::SaveProgress();
    const auto t1 = Clock::now();
    // The floor writes what the save just wrote, taken outside the timing.
    state.PauseTiming();
    const std::string content = SaveData::Instance->StampHash(&SaveLoad::HashGenerator);
    state.ResumeTiming();
    const auto t2 = Clock::now();
    if (!DurableWrite(content, temp, path, folder)) {
      state.SkipWithError(std::strerror(errno));
      break;
    }
    const auto t3 = Clock::now();
    save_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    floor_us.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
  }
  const double save = Median(save_us), floor = Median(floor_us);
  state.counters["save_us"] = save;
  state.counters["floor_us"] = floor;
  state.counters["ratio"] = floor > 0 ? save / floor : 0;
}
BENCHMARK(BM_SaveVsFloor)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data-dir=", 11) == 0) {
      dir = argv[i] + 11;
    } else {
      rest.push_back(argv[i]);
    }
  }
  bool made_dir = false;
  if (dir.empty()) {
    std::string pattern = "/tmp/sw_bench_save_XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    dir = pattern;
    made_dir = true;
  }
  engine::SetLogEcho(false);
  engine::platform::SetPersistentDataPath(dir);
  benchmark::AddCustomContext("data_dir", dir);

  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  SaveData::Instance.reset();
  std::error_code ignored;
  if (made_dir) {
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::filesystem::remove(SaveLoad::GetSavePath(), ignored);
  }
  return 0;
}
