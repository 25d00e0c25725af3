// Manually timed benchmark runs that keep, by name, the seconds of their
// first iteration (the cold run) and of their fastest one (the warm run), for
// the summary lines a benchmark prints beside its peers.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace bench_timed {

// Seconds of the fastest iteration of the last run of each named benchmark,
// and of its first under "<name> first".
inline std::map<std::string, double>& Times() {
  static std::map<std::string, double> t;
  return t;
}

template <class F>
void Timed(benchmark::State& state, const char* name, F work) {
  bool first = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    if (!ok) {
      state.SkipWithError("the run failed");
      return;
    }
    // The fastest iteration of the run: the least disturbed by other work on
    // the machine; the first is kept apart (the cold paint).
    if (first) Times()[std::string(name) + " first"] = s;
    if (first || s < Times()[name]) Times()[name] = s;
    first = false;
  }
}

}  // namespace bench_timed
