// The "ratio <ours> vs <peer>: x.xx" lines the benchmarks print after their runs, from the
// median (or only) time of each benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// Keeps the median (or only) time per benchmark name: CPU time, since the machine is
// shared and wall time carries other processes' load, except for the names `manual`
// accepts, whose manual time (set by the benchmark itself) is taken instead.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::function<bool(const std::string&)> manual = {})
      : manual_(std::move(manual)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!aggregate && times_.count(name + "#median")) continue;
      if (aggregate) name += "#median";
      const bool manual = manual_ && manual_(name);
      times_[name] = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median time of `name`, its single time without repetitions, or 0 when it did not run.
  double Time(const std::string& name) const {
    auto m = times_.find(name + "#median");
    if (m != times_.end()) return m->second;
    auto t = times_.find(name);
    return t != times_.end() ? t->second : 0.0;
  }

 private:
  std::function<bool(const std::string&)> manual_;
  std::map<std::string, double> times_;
};

struct RatioPair {
  const char* ours;
  const char* peer;
};

// Prints "ratio <ours> vs <peer>: ours/peer" for each pair where both benchmarks ran.
inline void PrintRatios(const RatioReporter& reporter, std::span<const RatioPair> pairs) {
  for (const RatioPair& p : pairs) {
    const double ours = reporter.Time(p.ours), peer = reporter.Time(p.peer);
    if (ours > 0 && peer > 0) std::printf("ratio %s vs %s: %.2f\n", p.ours, p.peer, ours / peer);
  }
}

}  // namespace benchsupport
