// The thread-count answers, the failed-math test and the plug-in raster
// entry points, without a decoder and with stand-ins installed by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/qy_omp.h"
#include "geometry/qy_plugin_raster.h"

TEST(QyOmp, ALoopSplitByThreadCountRunsWhollyOnTheCallingThread) {
  EXPECT_EQ(QyOmp::ThreadNumber(), 0);
  EXPECT_EQ(QyOmp::InParallel(), 0);
  EXPECT_EQ(QyOmp::MaxThreads(), 1);
  const int n = 1001;
  std::vector<int> done(n, 0);
  const int share = (n + QyOmp::ThreadCount() - 1) / QyOmp::ThreadCount();
  const int first = QyOmp::ThreadNumber() * share;
  for (int i = first; i < std::min(n, first + share); ++i) ++done[i];
  for (int d : done) EXPECT_EQ(d, 1);
}

TEST(QyOmp, FailedMathFunctionsAreTakenAsZero) {
  EXPECT_EQ(QyMathResultOrZero(std::sqrt(-1.0)), 0.0);
  EXPECT_EQ(QyMathResultOrZero(std::log(0.0)), 0.0);
  EXPECT_EQ(QyMathResultOrZero(std::exp(1e6)), 0.0);
  EXPECT_EQ(QyMathResultOrZero(std::sqrt(2.25)), 1.5);
}

TEST(QyPluginRaster, EveryEntryPointReportsNoDecoder) {
  QyDRect georef(1, 2, 3, 4);
  std::u16string name = u"unchanged";
  EXPECT_EQ(0, QyPluginRasterQuery(u"photo.ecw", nullptr, &georef));
  EXPECT_EQ(0, QyPluginRasterReadHeader(u"photo.jp2", nullptr, &georef, &name));
  int code = 0;
  EXPECT_EQ(nullptr, QyPluginRasterLoad(u"photo.ecw", &georef, &code, nullptr));
  EXPECT_EQ(code, kQyPluginNoDecoder);
  tagRECT window{10, 20, 30, 40};
  code = 0;
  EXPECT_EQ(nullptr, QyPluginRasterLoadWindow(u"photo.jp2", &window, 4, &code, nullptr));
  EXPECT_EQ(code, -1);
  EXPECT_EQ(nullptr, QyPluginRasterLoad(u"photo.ecw", nullptr, nullptr, nullptr));
  EXPECT_EQ(georef.x1, 1);
  EXPECT_EQ(georef.y2, 4);
  EXPECT_EQ(window.left, 10);
  EXPECT_EQ(window.bottom, 40);
  EXPECT_EQ(name, u"unchanged");
}

namespace {

// A stand-in decoder that names the slot it was called through.
int g_called = 0;
int ReadHeaderOf(int slot, QyPluginRasterInfo* info, QyDRect* georef, std::u16string* name) {
  g_called = slot;
  info->Width = 7;
  *georef = QyDRect(0, 0, 7, 5);
  *name = slot == 1 ? u"jp2" : u"other";
  return 1;
}
int ReadJp2(const std::u16string&, QyPluginRasterInfo* i, QyDRect* g, std::u16string* n) { return ReadHeaderOf(1, i, g, n); }
int ReadOther(const std::u16string&, QyPluginRasterInfo* i, QyDRect* g, std::u16string* n) { return ReadHeaderOf(2, i, g, n); }
QyPluginRasterImage* DecodeJp2(const std::u16string&, tagRECT*, int reduction, QyDRect*, int* code, QyProgress*) {
  g_called = reduction;
  if (reduction > 8) {
    *code = -7;
    return nullptr;
  }
  return new QyPluginRasterImage{1, 1, {1, 2, 3}};
}

}  // namespace

TEST(QyPluginRaster, TheDecoderOfTheNameAnswersAndItsOutputsAreCopied) {
  QyPluginRasterSetDecoders({&ReadJp2, &DecodeJp2}, {&ReadOther, nullptr});
  struct Case {
    const char16_t* name;
    int slot;
    const char16_t* text;
  } cases[] = {{u"a.jp2", 1, u"jp2"}, {u"B.JP2", 1, u"jp2"}, {u"c.ecw", 2, u"other"}, {u"jp2", 2, u"other"}};
  for (const Case& c : cases) {
    QyPluginRasterInfo info;
    QyDRect georef;
    std::u16string name;
    EXPECT_EQ(QyPluginRasterReadHeader(c.name, &info, &georef, &name), 1);
    EXPECT_EQ(g_called, c.slot);
    EXPECT_EQ(name, c.text);
    EXPECT_EQ(info.Width, 7u);
    EXPECT_EQ(georef.x2, 7);
    EXPECT_EQ(QyPluginRasterQuery(c.name, nullptr, nullptr), 1);
  }
  // Reductions below 1 are taken as 1; a decoder's own code is handed on;
  // the other names have no decoder.
  int code = 5;
  std::unique_ptr<QyPluginRasterImage> image(QyPluginRasterLoadWindow(u"a.jp2", nullptr, 0, &code, nullptr));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(g_called, 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(QyPluginRasterLoadWindow(u"a.jp2", nullptr, 16, &code, nullptr), nullptr);
  EXPECT_EQ(code, -7);
  EXPECT_EQ(QyPluginRasterLoad(u"c.ecw", nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyPluginNoDecoder);
  QyPluginRasterSetDecoders({}, {});
  EXPECT_EQ(QyPluginRasterQuery(u"a.jp2", nullptr, nullptr), 0);
}
