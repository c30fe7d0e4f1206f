// Cost of saving and loading the progress record, next to the floor of any durable save: the
// same bytes written with a plain write, fsync, rename and folder fsync.
// Usage: bench_save_load [--data-dir=DIR] [benchmark flags]; DIR defaults to a new folder in /tmp.
#include "game/state/save_load.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
void BM_DurableWriteFloor(benchmark::State& state) {
  UseRecord();
  const std::string content = SaveData::Instance->ToJson();
  const std::string path = SaveLoad::GetSavePath();
  const std::string temp = path + ".floor";
  const std::string folder = engine::platform::PersistentDataPath();
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
      state.SkipWithError(std::strerror(errno));
      break;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_DurableWriteFloor)->UseRealTime();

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
