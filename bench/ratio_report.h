// Benchmarks that hold one case against its floor in the same run: runs the registered
// benchmarks as BENCHMARK_MAIN would, then prints one line per pair, "RATIO case / floor",
// from the median real time of each (a benchmark registered more than once counts each run).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
  const char* name;   // the case benchmark (its function name, or its full name with arguments)
  const char* floor;  // the floor benchmark, named the same way
  double goal;        // the most the ratio may be; 0 for none
};

namespace ratio_detail {

class Collecting : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // Under its function name, and under its full name when that has arguments
      // ("BM_Load/25000"), so a ratio may pair single sizes.
      const std::string full = r.benchmark_name();
      const std::string name = full.substr(0, full.find('/'));
      times[name].push_back(r.GetAdjustedRealTime());
      if (full != name) times[full].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace ratio_detail

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_detail::Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) {
    auto a = reporter.times.find(r.name), b = reporter.times.find(r.floor);
    if (a == reporter.times.end() || b == reporter.times.end()) continue;
    const double x = ratio_detail::Median(a->second), y = ratio_detail::Median(b->second);
    std::printf("RATIO %s / %s: %.2fx", r.name, r.floor, x / y);
    if (r.goal > 0) std::printf("  goal <= %.2fx: %s", r.goal, x <= r.goal * y ? "met" : "MISSED");
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
