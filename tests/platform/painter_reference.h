// What the pixel tests of the device context share when they hold its
// drawing against QPainter's: a white clear of the context, the count of
// pixels that differ from the painter's picture, random point runs and a
// run's text for a failure message.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"

namespace painter_reference {

inline void ClearToWhite(HDC dc, int w, int h) {
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// The pixels where the context differs from the painter's picture (of the
// context's size), alpha aside.
inline int PixelsDiffering(HDC dc, const QImage& want) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  int n = 0;
  for (int y = 0; y < want.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(want.constScanLine(y));
    for (int x = 0; x < want.width(); ++x)
      n += (row[x] | 0xFF000000u) != (px[static_cast<size_t>(y) * want.width() + x] | 0xFF000000u);
  }
  return n;
}

// A run of 2 to 1 + counts points over a w x h bitmap: steps up to one of
// the seven reaches, starting anywhere up to 40 pixels outside it, one point
// in eight repeated, and closed again one run in closeOneIn.
inline std::vector<POINT> RandomRun(std::mt19937& rng, int w, int h, const int (&reaches)[7], int counts,
                                    int closeOneIn) {
  const int reach = reaches[rng() % 7];
  const int n = 2 + static_cast<int>(rng() % static_cast<unsigned>(counts));
  std::vector<POINT> v;
  POINT p{static_cast<int>(rng() % static_cast<unsigned>(w + 80)) - 40,
          static_cast<int>(rng() % static_cast<unsigned>(h + 80)) - 40};
  for (int k = 0; k < n; ++k) {
    v.push_back(p);
    if (rng() % 8 == 0) v.push_back(p);  // a repeated point
    p.x += static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)) - reach;
    p.y += static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)) - reach;
  }
  if (rng() % static_cast<unsigned>(closeOneIn) == 0) v.push_back(v.front());
  return v;
}

inline std::string PointsText(const std::vector<POINT>& v) {
  std::string s;
  for (const POINT& p : v) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

}  // namespace painter_reference
