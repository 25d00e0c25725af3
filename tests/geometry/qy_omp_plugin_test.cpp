// The thread-count answers, the failed-math test and the plug-in raster
// entry points, which have no decoder behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
