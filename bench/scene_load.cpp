// Cost of loading a scene file with many root objects, next to its floor: parsing the same
// text as JSON. Loading grows with the object count as the parse does (the ratio of the two
// stays flat from 25,000 to 100,000 roots); a step that scans every root per root shows as a
// ratio that doubles with each doubling of the count. Goal: each load at most 2 times the parse
// of the same text; the RATIO lines give them, and the gameplay scene's beside its files' parse.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/headless_scene.h"
#include "bench/ratio_report.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/platform/files.h"
#include "engine/scene_file/loader.h"

namespace {

// `n` roots, each with a position.
std::string ManyRoots(int n) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < n; ++i) {
    if (i) text += ",";
    text += R"({"name": "R)" + std::to_string(i) + R"(", "transform": {"position": [1, 2, 3]}})";
  }
  return text + "]}";
}

void BM_ParseFloor(benchmark::State& state) {
  const std::string text = ManyRoots(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseFloor)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadScene(benchmark::State& state) {
  engine::SetLogEcho(false);
  const std::string text = ManyRoots(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::Scene scene("Many");
    std::string error;
    if (!engine::scene_file::BuildScene(text, "many.json", scene, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(scene.roots().size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadScene)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

// The shipped gameplay scene as a start reads it: every template read and parsed afresh, beside
// the floor of parsing the scene file and every template file once.
void BM_LoadGameplayScene(benchmark::State& state) {
  std::unique_ptr<engine::Engine> engine = bench::LoadHeadlessScene("Sablewick");
  if (!engine) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (auto _ : state) {
    engine::scene_file::ClearTemplateCache();
    if (!engine->LoadSceneNow("Sablewick")) state.SkipWithError("the gameplay scene did not load");
  }
}
BENCHMARK(BM_LoadGameplayScene)->Unit(benchmark::kMillisecond);

void BM_ParseGameplayFiles(benchmark::State& state) {
  const std::string content = engine::platform::ContentPath();
  std::vector<std::string> texts;
  for (const char* file : {"/scenes/Sablewick.json", "/templates/Computer.json", "/templates/House.json",
                           "/templates/LockPickCanvas.json", "/templates/LockPickRig.json"})
    if (auto text = engine::platform::ReadTextFile(content + file)) texts.push_back(*text);
  for (auto _ : state)
    for (const std::string& text : texts) benchmark::DoNotOptimize(nlohmann::json::parse(text).size());
}
BENCHMARK(BM_ParseGameplayFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_LoadScene/25000", "BM_ParseFloor/25000", 2.0},
                               {"BM_LoadScene/50000", "BM_ParseFloor/50000", 2.0},
                               {"BM_LoadScene/100000", "BM_ParseFloor/100000", 2.0},
                               {"BM_LoadGameplayScene", "BM_ParseGameplayFiles", 0}});
}
