// Copying a project folder of many small files through QyCopyFolder against
// `cp -a` of the same tree, both timed in the same run, alternately, the
// target removed before each copy (outside the timing). The tree (100,000
// files of 200 to 4,000 bytes in folders of 1,000, Japanese names among
// them) is generated in the temporary folder first and removed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_scratch.h"
#include "foundation/qy_folder_tree.h"
#include "platform/plat_utf8.h"

// POSIX has programs declare environ themselves. It is handed to posix_spawnp so that cp runs with
// this process's own environment.
extern char** environ;

namespace {

const long kFiles = BenchSize("VELUNOR_BENCH_COPY_FILES", 100000);
constexpr long kFilesPerFolder = 1000;

// Both paths are set in main before the benchmarks run; the benchmark functions only read them.
std::string source, target;
// Zero stands for no timing yet: Record takes the first time whatever it is, and main prints a
// ratio only when both are above zero.
double bestOurs = 0, bestCp = 0;

void GenerateTree() {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> size(200, 4000);
  std::string bytes(4000, 'x');
  for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
  for (long i = 0; i < kFiles; ++i) {
    const std::string folder = source + "/区画" + std::to_string(i / kFilesPerFolder);
    // The folder is made when its first file comes up: file 2,500 goes into folder 2, which was
    // created at file 2,000.
    if (i % kFilesPerFolder == 0) std::filesystem::create_directories(folder);
    const std::string name = folder + (i % 3 == 0 ? "/測点" : "/p") + std::to_string(i) + ".csv";
    if (FILE* out = std::fopen(name.c_str(), "wb")) {
      // Each file is a prefix of the same 4,000 random letters, so the upper bound of the size
      // distribution must not exceed the buffer's length.
      std::fwrite(bytes.data(), 1, static_cast<size_t>(size(random)), out);
      std::fclose(out);
    }
  }
}

void Record(double seconds, double& best) {
  if (best == 0 || seconds < best) best = seconds;
}

void BM_QyCopyFolder(benchmark::State& state) {
  for (auto _ : state) {
    // The target has to be gone, not just empty: cp -a into an existing folder would put the tree
    // at target/source instead of at target.
    std::filesystem::remove_all(target);
    const auto start = std::chrono::steady_clock::now();
    const int copied = QyCopyFolder(plat::FromUtf8(source), plat::FromUtf8(target), nullptr, nullptr, 9999);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (copied != 1) state.SkipWithError("the copy failed");
    state.SetIterationTime(seconds);
    Record(seconds, bestOurs);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_CpArchive(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove_all(target);
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>("-a"), source.data(), target.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    // posix_spawnp returns an error number instead of setting errno, and a status of 0 means that
    // cp exited normally with code 0. Starting the process and waiting for it are both inside the
    // timing.
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        status != 0)
      state.SkipWithError("cp -a failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    Record(seconds, bestCp);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// Manual time makes the report use the value given to SetIterationTime, which keeps the removal of
// the target out of it. Each iteration must therefore set one.
BENCHMARK(BM_CpArchive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QyCopyFolder)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  source = BenchFolder() + "/source";
  target = BenchFolder() + "/target";
  GenerateTree();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  // A benchmark filter on the command line can leave one side without a run; its best is then 0,
  // and nothing is printed or recorded.
  if (bestOurs > 0 && bestCp > 0) {
    std::printf("QyCopyFolder %.3f s, cp -a %.3f s (best of 3, %ld files): ours / cp = %.2f\n", bestOurs, bestCp,
                kFiles, bestOurs / bestCp);
    BenchRecordTime("folder_copy_ours", bestOurs, static_cast<double>(kFiles));
    BenchRecordTime("folder_copy_cp", bestCp, static_cast<double>(kFiles));
  }
  return 0;
}
