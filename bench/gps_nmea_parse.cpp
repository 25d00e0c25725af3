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

std::vector<std::string> Sentences(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; static_cast<int>(lines.size()) < count; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d%02d%02d.00", i / 3600 % 24, i / 60 % 60, i % 60);
    const std::string lat = std::to_string(3540 + i % 100) + ".1234", lon = std::to_string(13945 + i % 50) + ".5678";
    lines.push_back(WithChecksum("GPZDA," + std::string(t) + ",15,12,2026,00,00"));
    lines.push_back(WithChecksum("GPGGA," + std::string(t) + "," + lat + ",N," + lon + ",E,1,08,0.9,45.4,M,36.9,M,,"));
    lines.push_back(WithChecksum("GPRMC," + std::string(t) + ",A," + lat + ",N," + lon + ",E,001.2,084.4,151226,,,A"));
    lines.push_back(WithChecksum("GPVTG,084.4,T,,M,001.2,N,002.2,K,A"));
    lines.push_back(WithChecksum("GPGSV,2,1,08,03,03,111,40,04,15,270,38,06,01,010,35,13,06,292,41"));
  }
  lines.resize(static_cast<size_t>(count));
  return lines;
}

void BM_ParseNmea(benchmark::State& state) {
  const std::vector<std::string> lines = Sentences(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GpsFixRecord fix;
    long long taken = 0;
    for (const std::string& line : lines) {
      const int result = fix.ParseNmea(line.c_str(), 1);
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
