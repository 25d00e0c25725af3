// Enciphering and deflating a 256 MB buffer through the foundation's cipher
// and compression helpers, against nettle's ARCFOUR and zlib's compress2 on
// the same buffer in the same run. Prints both times and their ratios.
#include <benchmark/benchmark.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "foundation/qy_crypt.h"
#include "foundation/qy_zlib_stream.h"

namespace {

const std::size_t kSize = static_cast<std::size_t>(BenchSize("VELUNOR_BENCH_CIPHER_KB", 256 << 10)) << 10;

const std::vector<std::uint8_t>& Input() {
  // Survey records as CSV lines: compresses to about a fifth, like real data.
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> v;
    v.reserve(kSize + 256);
    std::mt19937 rng(2026);
    const char* kinds[] = {"電柱", "マンホール", "街灯", "消火栓", "標識"};
    char line[256];
    for (unsigned id = 1; v.size() < kSize; ++id) {
      const int n = std::snprintf(line, sizeof line, "%u,%.6f,%.6f,%.2f,%s,2026/12/%02u\r\n", id,
                                  35.0 + (rng() % 1000000) / 1e6, 139.0 + (rng() % 1000000) / 1e6,
                                  (rng() % 10000) / 100.0, kinds[rng() % 5], 1 + id % 28);
      v.insert(v.end(), line, line + n);
    }
    v.resize(kSize);
    return v;
  }();
  return data;
}

std::vector<std::uint8_t>& Output() {
  static std::vector<std::uint8_t> out(compressBound(kSize));
  return out;
}

const std::u16string kKeyText = u"ベンチマーク用の鍵";

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

template <typename Work>
void Measure(benchmark::State& state, const char* name, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    Seconds()[name] = elapsed.count();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_QyCryptRc4(benchmark::State& state) {
  const auto& in = Input();
  auto& out = Output();
  std::vector<std::uint8_t> key;
  for (char16_t c : kKeyText) {
    key.push_back(static_cast<std::uint8_t>(c));
    key.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  Measure(state, "QyCrypt", [&] {
    QyCrypt crypt(key.data(), static_cast<int>(key.size()));
    const int n = crypt.EncryptBuffer(in.data(), static_cast<int>(kSize), out.data(),
                                      static_cast<int>(kSize), nullptr);
    if (n != static_cast<int>(kSize)) state.SkipWithError("EncryptBuffer failed");
    benchmark::DoNotOptimize(crypt.digest);
  });
}

void BM_NettleArcfour(benchmark::State& state) {
  const auto& in = Input();
  auto& out = Output();
  Measure(state, "nettle", [&] {
    std::uint8_t digest[SHA1_DIGEST_SIZE] = {1, 2, 3};
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, 16, digest);
    arcfour_crypt(&rc4, kSize, out.data(), in.data());
    benchmark::DoNotOptimize(out.data());
  });
}

void BM_QyDeflateBuffer(benchmark::State& state) {
  const auto& in = Input();
  auto& out = Output();
  Measure(state, "QyDeflateBuffer", [&] {
    int status = 0;
    const auto n = QyDeflateBuffer(in.data(), static_cast<std::int64_t>(kSize), out.data(),
                                   static_cast<std::int64_t>(out.size()), nullptr, &status);
    if (status != Z_OK || n <= 0) state.SkipWithError("QyDeflateBuffer failed");
    state.counters["ratio"] = static_cast<double>(n) / kSize;
  });
}

void BM_ZlibCompress2(benchmark::State& state) {
  const auto& in = Input();
  auto& out = Output();
  Measure(state, "compress2", [&] {
    uLongf n = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &n, in.data(), kSize, Z_DEFAULT_COMPRESSION) != Z_OK)
      state.SkipWithError("compress2 failed");
    state.counters["ratio"] = static_cast<double>(n) / kSize;
  });
}

BENCHMARK(BM_NettleArcfour)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QyCryptRc4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QyDeflateBuffer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* ours, const char* reference, const char* goal) {
  const double a = Seconds()[ours], b = Seconds()[reference];
  std::printf("%-16s %8.1f ms   %-10s %8.1f ms   ratio %.3f (goal %s)\n", ours, a * 1000,
              reference, b * 1000, b > 0 ? a / b : 0.0, goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Input();  // build the input before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Seconds().count("QyCrypt") && Seconds().count("nettle")) PrintRatio("QyCrypt", "nettle", "at most 1.05");
  if (Seconds().count("QyDeflateBuffer") && Seconds().count("compress2"))
    PrintRatio("QyDeflateBuffer", "compress2", "at most 1.2");
  return 0;
}
