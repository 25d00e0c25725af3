// Parsing 1,000,000 NMEA sentences of a receiver's bursts (GGA, RMC, VTG,
// ZDA, GSV) with checksums checked, as the GPS window does line by line.
// Goal: under one second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "gps/gps_fix_record.h"
#include "../tests/support/nmea_sentence.h"

namespace {

std::string WithChecksum(const std::string& body) { return NmeaSentence(body, false, "\r\n"); }

// The sentences one after another in one block, each ended by a zero, as a
// receiver's log is read into memory: the parse walks the block from front
// to back. (A heap string per line spread a million lines over some 100 MB
// of blocks and pointers besides the text; the parse's own work is the same
// per line at every size.)
struct Sentences {
  std::string bytes;
  std::vector<size_t> starts;
};

Sentences MakeSentences(int count) {
  Sentences out;
  out.starts.reserve(static_cast<size_t>(count));
  auto add = [&](const std::string& body) {
    if (static_cast<int>(out.starts.size()) >= count) return;
    out.starts.push_back(out.bytes.size());
    out.bytes += WithChecksum(body);
    out.bytes += '\0';
  };
  for (int i = 0; static_cast<int>(out.starts.size()) < count; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d%02d%02d.00", i / 3600 % 24, i / 60 % 60, i % 60);
    const std::string lat = std::to_string(3540 + i % 100) + ".1234", lon = std::to_string(13945 + i % 50) + ".5678";
    add("GPZDA," + std::string(t) + ",15,12,2026,00,00");
    add("GPGGA," + std::string(t) + "," + lat + ",N," + lon + ",E,1,08,0.9,45.4,M,36.9,M,,");
    add("GPRMC," + std::string(t) + ",A," + lat + ",N," + lon + ",E,001.2,084.4,151226,,,A");
    add("GPVTG,084.4,T,,M,001.2,N,002.2,K,A");
    add("GPGSV,2,1,08,03,03,111,40,04,15,270,38,06,01,010,35,13,06,292,41");
  }
  return out;
}

void BM_ParseNmea(benchmark::State& state) {
  const Sentences lines = MakeSentences(static_cast<int>(state.range(0)));
  const char* block = lines.bytes.data();
  for (auto _ : state) {
    GpsFixRecord fix;
    long long taken = 0;
    for (const size_t start : lines.starts) {
      const int result = fix.ParseNmea(block + start, 1);
      if (result > 0) ++taken;
      if (result == 1) fix.ClearEpoch();
    }
    benchmark::DoNotOptimize(taken);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ParseNmea)->Arg(BenchSize("VELUNOR_BENCH_NMEA_LINES", 1000000))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
