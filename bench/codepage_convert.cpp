// Line-by-line decoding of a Japanese CSV text through our code-page layer,
// against iconv(3) converting the whole buffer in one call (what the iconv
// program does). Compare the bytes/second of the pairs:
//   LinesThroughPlat/932 vs WholeBufferThroughIconv/932, and so on.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "bench_scratch.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_codepage.h"

namespace {

const char* IconvName(int cp) { return cp == 932 ? "CP932" : cp == 20932 ? "EUC-JP" : "UTF-8"; }

// About 16 MB of lines like a survey attribute export.
const std::string& Sample(int cp) {
  static std::string texts[3];
  std::string& text = texts[cp == 932 ? 0 : cp == 20932 ? 1 : 2];
  if (!text.empty()) return text;
  const std::u16string rows[] = {
      u"12-3,東京都千代田区丸の内一丁目,山田太郎,120.55,宅地,ｶﾅ ﾒﾓ\n",
      u"1024,神奈川県横浜市中区,測点No.12,35.681236,139.767125,標高=12.3m\n",
      u"7,北海道,ほっかいどう,ホッカイドウ,①②③,plain ascii field value\n"};
  std::string line;
  while (text.size() < static_cast<size_t>(BenchSize("VELUNOR_BENCH_CODEPAGE_KB", 16 << 10)) << 10) {
    for (const auto& row : rows) text += QyWideToMultiByteStr(row, cp);
  }
  return text;
}

void LinesThroughPlat(benchmark::State& state) {
  int cp = static_cast<int>(state.range(0));
  const std::string& text = Sample(cp);
  std::vector<char16_t> out(4096);
  for (auto _ : state) {
    size_t pos = 0, units = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      end = end == std::string::npos ? text.size() : end + 1;
      units += plat::MultiByteToWide(cp, 0, text.data() + pos, static_cast<int>(end - pos),
                                     out.data(), static_cast<int>(out.size()));
      pos = end;
    }
    benchmark::DoNotOptimize(units);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void WholeBufferThroughIconv(benchmark::State& state) {
  int cp = static_cast<int>(state.range(0));
  const std::string& text = Sample(cp);
  std::vector<char16_t> out(text.size() + 16);
  iconv_t cd = iconv_open("UTF-16LE", IconvName(cp));
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* op = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * 2;
    iconv(cd, &in, &inLeft, &op, &outLeft);
    benchmark::DoNotOptimize(op);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void LinesToCodePage(benchmark::State& state) {
  int cp = static_cast<int>(state.range(0));
  const std::u16string wide = QyMultiByteToWideStr(Sample(cp), cp);
  std::vector<char> out(8192);
  for (auto _ : state) {
    size_t pos = 0, bytes = 0;
    while (pos < wide.size()) {
      size_t end = wide.find(u'\n', pos);
      end = end == std::u16string::npos ? wide.size() : end + 1;
      bytes += plat::WideToMultiByte(cp, 0, wide.data() + pos, static_cast<int>(end - pos),
                                     out.data(), static_cast<int>(out.size()));
      pos = end;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wide.size() * 2));
}

void WholeBufferToCodePageThroughIconv(benchmark::State& state) {
  int cp = static_cast<int>(state.range(0));
  const std::u16string wide = QyMultiByteToWideStr(Sample(cp), cp);
  std::vector<char> out(wide.size() * 4 + 16);
  iconv_t cd = iconv_open(IconvName(cp), "UTF-16LE");
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(wide.data()));
    size_t inLeft = wide.size() * 2;
    char* op = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &op, &outLeft);
    benchmark::DoNotOptimize(op);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wide.size() * 2));
}

BENCHMARK(LinesThroughPlat)->Arg(932)->Arg(20932)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBufferThroughIconv)->Arg(932)->Arg(20932)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesToCodePage)->Arg(932)->Arg(20932)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBufferToCodePageThroughIconv)->Arg(932)->Arg(20932)->Arg(65001)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
