// The main of a Google Benchmark program that works in the run's scratch
// folder: runs the benchmarks the command line names, then removes the folder.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

#include "bench_scratch.h"

inline int BenchMainInScratch(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
