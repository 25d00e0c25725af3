// DOM parse and pull reading of a large layer-like XML file, each beside
// xmllint on the same file (DOM: --noout; streaming: --stream --noout), run
// as a process and timed in the same run. The file (100 MB, or the size in
// MB given by VELUNOR_XML_BENCH_MB) is generated in the temporary folder,
// once per size.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_scratch.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_utf8.h"

namespace {

std::string BenchFile() {
  static std::string path;
  if (!path.empty()) return path;
  const long mb = BenchEnvNumber("VELUNOR_XML_BENCH_MB", 0);
  long long target = mb > 0 ? mb * 1000000LL : BenchSize("VELUNOR_XML_BENCH_KB", 100000) * 1000LL;
  // One file per size, kept for later runs: the scaled runs of the table
  // each find their own, and a run of another size never rewrites it.
  path = (std::filesystem::temp_directory_path() / ("velunor_bench_layer_" + std::to_string(target) + ".xml"))
             .string();
  if (std::filesystem::exists(path) &&
      std::llabs(static_cast<long long>(std::filesystem::file_size(path)) - target) <= target / 100 + 1000)
    return path;
  // Written under a name of this process and renamed when whole, so that a
  // run beside this one never reads a half-written file.
  const std::string part = path + "." + std::to_string(getpid());
  std::ofstream out(part, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ORV>\r\n"
         "\t<OrvLayer Title=\"道路と建物\" Id=\"1\" Kind=\"survey\">\r\n";
  std::string buffer;
  long long written = 0;
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFF; };
  char line[512];
  // The file ends at the first element past the target, not at the first
  // whole buffer past it (a buffer is a megabyte: small targets would all
  // come out a megabyte long).
  for (long long id = 1; written + static_cast<long long>(buffer.size()) < target; ++id) {
    int n = std::snprintf(line, sizeof line,
                          "\t\t<Point Id=\"%lld\" X=\"%.3f\" Y=\"%.3f\" Code=\"%u\" Name=\"点%lld\" "
                          "Flags=\"%u\"/>\r\n",
                          id, -50000.0 + next() / 10.0, 30000.0 + next() / 10.0, 1000 + next() % 9000,
                          id, next() % 16);
    buffer.append(line, n);
    if (id % 4 == 0) {
      buffer += "\t\t<Arc Id=\"" + std::to_string(id) + "\" Pen=\"3\">\r\n\t\t\t<Coords>";
      for (int k = 0; k < 10; ++k) {
        n = std::snprintf(line, sizeof line, "%s%.3f,%.3f", k ? ", " : "", next() / 100.0,
                          next() / 100.0);
        buffer.append(line, n);
      }
      buffer += "</Coords>\r\n\t\t\t<Memo>区間 &amp; 備考 " + std::to_string(id) +
                "</Memo>\r\n\t\t</Arc>\r\n";
    }
    if (buffer.size() > (1 << 20)) {
      out << buffer;
      written += static_cast<long long>(buffer.size());
      buffer.clear();
    }
  }
  out << buffer << "\t</OrvLayer>\r\n</ORV>\r\n";
  out.close();
  std::filesystem::rename(part, path);
  return path;
}

long ReadStatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

int RunProcess(const char* const argv[]) {
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_DomParse(benchmark::State& state) {
  std::string path = BenchFile();
  double size = static_cast<double>(std::filesystem::file_size(path));
  double peak_ratio = 0;
  for (auto _ : state) {
    long before = ReadStatusKb("VmRSS:");
    ResetPeak();
    {
      QyXmlParserEx parser;
      if (!parser.ParseFile(plat::FromUtf8(path))) state.SkipWithError("parse failed");
      benchmark::DoNotOptimize(parser.GetRoot());
      long peak = ReadStatusKb("VmHWM:");
      peak_ratio = (peak - before) * 1024.0 / size;
    }
  }
  state.counters["peak_x_file"] = peak_ratio;
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
  state.counters["work"] = size;
}

class CountingReader : public QyXmlReader {
 public:
  long long elements = 0;
  int OnElement() override { return ++elements, 0; }
};

void BM_PullRead(benchmark::State& state) {
  std::string path = BenchFile();
  double size = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    CountingReader reader;
    reader.Init();
    if (!reader.Open(plat::FromUtf8(path)) || reader.Parse() != 1)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(reader.elements);
  }
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
  state.counters["work"] = size;
}

void RunXmllint(benchmark::State& state, bool stream) {
  std::string path = BenchFile();
  double size = static_cast<double>(std::filesystem::file_size(path));
  const char* dom[] = {"xmllint", "--noout", path.c_str(), nullptr};
  const char* streamed[] = {"xmllint", "--stream", "--noout", path.c_str(), nullptr};
  for (auto _ : state)
    if (RunProcess(stream ? streamed : dom) != 0) state.SkipWithError("xmllint failed or missing");
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
  state.counters["work"] = size;
}

void BM_XmllintDom(benchmark::State& state) { RunXmllint(state, false); }
void BM_XmllintStream(benchmark::State& state) { RunXmllint(state, true); }

BENCHMARK(BM_DomParse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_XmllintDom)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PullRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
