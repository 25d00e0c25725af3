// Reading a large Shift_JIS CSV file line by line through QyTextFile into
// UTF-16, against iconv converting the same file to UTF-16LE, both timed in
// the same run. The file (200 MB of mixed kanji, kana and ASCII with quoted
// fields) is generated in the temporary folder first and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_text_file.h"
#include "platform/plat_utf8.h"

// Handed to posix_spawnp so that iconv runs with this program's environment.
extern char** environ;

namespace {

// The setting is in units of 1,024 bytes: the default 204,800 gives 209,715,200 bytes. The
// generator stops after the row that reaches this size, so the file may be longer by part of a
// row.
const size_t kFileBytes = static_cast<size_t>(BenchSize("VELUNOR_BENCH_TEXT_KB", 200 << 10)) << 10;

std::string benchFile;
// Zero means that no run has been timed yet.
double bestReader = 0;
double bestIconv = 0;

std::string ShiftJis(const std::u16string& text) {
  // A UTF-16 unit takes at most two bytes in code page 932, so the buffer is large enough: seven
  // kanji give 14 bytes, four half-width kana give 4. The string is then cut to the count
  // returned.
  std::string out(text.size() * 2 + 2, '\0');
  out.resize(static_cast<size_t>(
      QyWideToMultiByte(text.c_str(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), 932)));
  return out;
}

// Writes the CSV: numbers, place names, kana, free text in quotes with commas,
// doubled quotes and now and then a line break inside the quotes.
void GenerateFile(const std::string& path) {
  // Several words (表示, 能力, ソフト, 予定, 十) contain a character whose second byte is 0x5C, the ASCII
  // backslash, so the bytes can't be read correctly one at a time.
  const std::u16string words[] = {u"東京都千代田区", u"大阪府", u"北海道札幌市", u"測量点", u"ひらがな",
                                  u"カタカナ", u"ｶﾀｶﾅ", u"表示", u"能力", u"ソフト", u"予定", u"十",
                                  u"survey", u"point", u"JGD2011", u"No.11", u"備考", u"確認済み"};
  std::vector<std::string> pool;
  for (const auto& w : words) pool.push_back(ShiftJis(w));
  std::mt19937 random(20261215);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    std::exit(1);
  }
  std::string line;
  size_t written = 0;
  for (unsigned row = 1; written < kFileBytes; ++row) {
    line.clear();
    line += std::to_string(row);
    line += ',';
    line += std::to_string(random() % 100000) + "." + std::to_string(random() % 1000);
    for (int field = 0; field < 6; ++field) {
      line += ',';
      const bool quoted = random() % 3 == 0;
      if (quoted) line += '"';
      const int count = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < count; ++k) {
        line += pool[random() % pool.size()];
        // Commas and quote marks are added only inside quotes, where they don't end the field.
        if (quoted && random() % 5 == 0) line += ", ";
        if (quoted && random() % 17 == 0) line += "\"\"";
      }
      // About one row in 25 gets such a break: six fields, each quoted one time in three and then
      // broken one time in fifty.
      if (quoted && random() % 50 == 0) line += "\r\n";
      if (quoted) line += '"';
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    written += line.size();
  }
  std::fclose(out);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_QyTextFileReadLines(benchmark::State& state) {
  // A generated row stays under 320 units, so the buffer holds any line whole.
  std::vector<char16_t> buffer(65536);
  for (auto _ : state) {
    // The clock takes in opening the file but stops before the reader is destroyed.
    const auto start = std::chrono::steady_clock::now();
    QyTextFile text(QyOpenFile(plat::FromUtf8(benchFile)));
    if (!text.GetFile()) {
      state.SkipWithError("cannot open the file");
      return;
    }
    size_t lines = 0;
    while (text.ReadLine(buffer.data(), static_cast<int>(buffer.size()))) {
      ++lines;
      benchmark::DoNotOptimize(buffer[0]);
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    bestReader = bestReader == 0 ? seconds : std::min(bestReader, seconds);
    state.counters["lines"] = static_cast<double>(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_IconvProcess(benchmark::State& state) {
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The converted text is discarded, so no disk writing is timed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable characters, which these local strings provide until the
    // child has been started.
    std::string a0 = "iconv", a1 = "-f", a2 = "CP932", a3 = "-t", a4 = "UTF-16LE";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), benchFile.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawnp(&pid, "iconv", &actions, nullptr, argv, environ);
    if (spawned == 0) waitpid(pid, &status, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    // The status is examined only if the child was started. A conversion that iconv reports as
    // failed is not recorded as a time.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("iconv failed");
      return;
    }
    state.SetIterationTime(seconds);
    bestIconv = bestIconv == 0 ? seconds : std::min(bestIconv, seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// Manual time makes the harness use the seconds passed to SetIterationTime. The three iterations
// are the "best of 3" in the closing line.
BENCHMARK(BM_QyTextFileReadLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and the process number keeps runs at the same
  // time apart.
  benchFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/velunor-bench-text-" + std::to_string(getpid()) + ".csv";
  GenerateFile(benchFile);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(benchFile.c_str());
  // A filter or a failure can leave one time at 0, and then there is no ratio to print. A ratio
  // below 1 means the reader was faster.
  if (bestReader > 0 && bestIconv > 0) {
    std::printf("QyTextFile %.3f s, iconv %.3f s (best of 3): reader / iconv = %.2f\n", bestReader, bestIconv,
                bestReader / bestIconv);
  }
  return 0;
}
