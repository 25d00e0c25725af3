// The token-based GeoJSON reader (GeoJsonImportZZ) at 10,000, 100,000 and
// 1,000,000 features beside the streaming reader (GeoJsonImport) on the
// same files in the same run, and the tokenizer's two passes alone. Goal:
// time per feature flat from one size to the next (a tokenizer that
// searched back through its tokens at every bracket and comma grew with the
// square of the count); us_per_feature and the ratio to the streaming
// reader are the counters to read.
//
// VELUNOR_BENCH_TOKEN_FEATURES caps the largest size (default 1000000
// times the benchmarks' scale).
#include <benchmark/benchmark.h>

#include "bench_geojson_features.h"
#include "bench_main.h"
#include "bench_scratch.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "exchange/geojson_import.h"
#include "exchange/geojson_token_import.h"
#include "exchange/json_token.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

// Survey-like features: points with five properties, every tenth a line.
const std::string& FeaturesPath(long count) {
  static std::map<long, std::string> paths;
  auto found = paths.find(count);
  if (found != paths.end()) return found->second;
  const std::string file = BenchFolder() + "/tokens_" + std::to_string(count) + ".geojson";
  std::ofstream out(file, std::ios::binary);
  std::mt19937 random(142);
  out << R"({"type":"FeatureCollection","name":"bench","features":[)";
  char buffer[512];
  for (long i = 0; i < count; ++i) out.write(buffer, BenchGeoJsonFeature(buffer, sizeof buffer, i, random));
  out << "]}\n";
  return paths.emplace(count, file).first->second;
}

// The streaming reader's seconds per size, for the ratio.
std::map<long, double>& StreamSeconds() {
  static std::map<long, double> seconds;
  return seconds;
}

template <class Reader>
double ReadOnce(const std::string& path, benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<OrvLayer> layer;
  {
    Reader reader;
    if (reader.ImportFile(plat::FromUtf8(path), nullptr) != 1) state.SkipWithError("import failed");
    layer.reset(reader.DetachLayer());
  }
  benchmark::DoNotOptimize(layer.get());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  layer.reset();
  return seconds;
}

void StreamingReader(benchmark::State& state) {
  const long count = state.range(0);
  const std::string& path = FeaturesPath(count);
  double seconds = 0;
  for (auto _ : state) seconds = ReadOnce<GeoJsonImport>(path, state);
  StreamSeconds()[count] = seconds;
  state.counters["features"] = static_cast<double>(count);
  state.counters["us_per_feature"] = seconds * 1e6 / static_cast<double>(count);
  BenchRecordTime(("geojson_stream_" + std::to_string(count)).c_str(), seconds, static_cast<double>(count));
}

void TokenReader(benchmark::State& state) {
  const long count = state.range(0);
  const std::string& path = FeaturesPath(count);
  double seconds = 0;
  for (auto _ : state) seconds = ReadOnce<GeoJsonImportZZ>(path, state);
  state.counters["features"] = static_cast<double>(count);
  state.counters["us_per_feature"] = seconds * 1e6 / static_cast<double>(count);
  const auto stream = StreamSeconds().find(count);
  if (stream != StreamSeconds().end() && stream->second > 0)
    state.counters["over_streaming"] = seconds / stream->second;
  BenchRecordTime(("geojson_tokens_" + std::to_string(count)).c_str(), seconds, static_cast<double>(count));
}

// Both passes of the tokenizer over the text in memory.
void TokenizerPasses(benchmark::State& state) {
  const long count = state.range(0);
  std::ifstream in(FeaturesPath(count), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<JsonToken> tokens;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    JsonTokenParser parser;
    JsonTokenInit(&parser);
    const int64_t needed = JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, nullptr);
    tokens.resize(static_cast<size_t>(needed) + 256);
    JsonTokenInit(&parser);
    const int64_t filled = JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()), tokens.data(),
                                          static_cast<uint32_t>(tokens.size()), nullptr);
    if (filled != needed) state.SkipWithError("the passes disagree");
    benchmark::DoNotOptimize(tokens.data());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["features"] = static_cast<double>(count);
  state.counters["us_per_feature"] = seconds * 1e6 / static_cast<double>(count);
  state.counters["MB_per_s"] = static_cast<double>(text.size()) / 1e6 / seconds;
}

void Sizes(benchmark::internal::Benchmark* b) {
  const long largest = BenchSize("VELUNOR_BENCH_TOKEN_FEATURES", 1000000);
  for (long count = 10000; count <= largest; count *= 10) b->Arg(count);
}

BENCHMARK(StreamingReader)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TokenReader)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizerPasses)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
