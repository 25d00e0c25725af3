/*
 * Converts colours between RGB, HSV and CMYK, and equalizes the histogram of a bitmap in memory.
 * The conversions work on doubles from 0 to 1, hue included, and the wrappers around them round to
 * bytes or whole percentages. The equalizer stands apart from these and rewrites the pixels in
 * place.
 */
#include "ui/qy_color_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/plat_bitmap_info.h"

double QyMin3(double a, double b, double c) { return std::min(a, std::min(b, c)); }
double QyMax3(double a, double b, double c) { return std::max(a, std::max(b, c)); }

// Rounds to the nearest step and then clamps, so slight overshoot from the conversions is
// harmless: 0.5 gives 128 and 1.01 gives 255.
int QyUnitToByte(double x) {
  const double v = std::trunc(255.0 * x + 0.5);
  return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
}

int QyUnitToPercent(double x) {
  const double v = std::trunc(100.0 * x + 0.5);
  return v < 0 ? 0 : v > 100 ? 100 : static_cast<int>(v);
}

void QyRgbToHsv(double r, double g, double b, double& outH, double& outS, double& outV) {
  const double max = QyMax3(r, g, b);
  const double min = QyMin3(r, g, b);
  outS = max > 0 ? (max - min) / max : 0.0;
  outV = max;
  // Greys and black have no hue and report 0; returning here also avoids dividing by a zero d.
  if (outS == 0) {
    outH = 0;
    return;
  }
  const double d = max - min;
  const double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
  // The largest channel picks the sector. For (1, 0, 0.5), h is 0.5 - 1 = -0.5, or -30 degrees,
  // which wraps to 330 and is returned as about 0.917.
  double h = r == max ? bc - gc : g == max ? 2 + rc - bc : 4 + gc - rc;
  h *= 60;
  if (h < 0) h += 360;
  outH = h / 360;
}

void QyHsvToRgb(double h, double s, double v, double& outR, double& outG, double& outB) {
  const int i = static_cast<int>(std::trunc(6 * h));
  const double f = 6 * h - i;
  const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // The remainder sends h = 1 back to sector 0, the same red as h = 0. For h = 1/12 with s = v =
  // 1, f and t are 0.5, giving (1, 0.5, 0).
  switch (i % 6) {
    case 0: outR = v, outG = t, outB = p; break;
    case 1: outR = q, outG = v, outB = p; break;
    case 2: outR = p, outG = v, outB = t; break;
    case 3: outR = p, outG = q, outB = v; break;
    case 4: outR = t, outG = p, outB = v; break;
    case 5: outR = v, outG = p, outB = q; break;
    // A negative sector leaves the outputs unchanged; QyHsvToColor starts them at 0 and so returns
    // black.
    default: break;
  }
}

uint32_t QyHsvToColor(double h, double s, double v) {
  double r = 0, g = 0, b = 0;
  QyHsvToRgb(h, s, v, r, g, b);
  return static_cast<uint32_t>(QyUnitToByte(r) | QyUnitToByte(g) << 8 | QyUnitToByte(b) << 16);
}

void QyRgbToCmyk(double r, double g, double b, double& outC, double& outM, double& outY, double& outK) {
  // Black takes the share common to the three inks: (0.8, 0.4, 0.2) gives k = 0.2, c = 0, m = 0.5
  // and y = 0.75.
  double k = QyMin3(1 - r, 1 - g, 1 - b);
  if (k < 0) k = 0;
  // Pure black is handled apart because 1 - k would be a zero divisor below.
  if (k >= 1) {
    outK = 1;
    outC = outM = outY = 0;
    return;
  }
  outK = k;
  outC = ((1 - r) - k) / (1 - k);
  outM = ((1 - g) - k) / (1 - k);
  outY = ((1 - b) - k) / (1 - k);
}

void QyCmykToRgb(double c, double m, double y, double k, double& outR, double& outG, double& outB) {
  outR = 1 - std::min(1.0, c * (1 - k) + k);
  outG = 1 - std::min(1.0, m * (1 - k) + k);
  outB = 1 - std::min(1.0, y * (1 - k) + k);
}

void QyRgbToCmykPercent(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outC, uint8_t& outM, uint8_t& outY,
                        uint8_t& outK) {
  double c = 0, m = 0, y = 0, k = 0;
  QyRgbToCmyk(red / 255.0, green / 255.0, blue / 255.0, c, m, y, k);
  outC = static_cast<uint8_t>(QyUnitToPercent(c));
  outM = static_cast<uint8_t>(QyUnitToPercent(m));
  outY = static_cast<uint8_t>(QyUnitToPercent(y));
  outK = static_cast<uint8_t>(QyUnitToPercent(k));
}

// The block must hold the header, colour table and pixel rows in sequence; its length is not
// passed in. Returns 0 with the pixels unchanged for other header sizes or depths.
int QyEqualizeDib(void* dib) {
  if (dib == nullptr) return 0;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  if (header.biSize != 40 || (header.biBitCount != 8 && header.biBitCount != 24)) return 0;
  const int64_t width = std::abs(static_cast<int64_t>(header.biWidth));
  // A top-down bitmap holds as many rows as its height's size.
  const int64_t height = std::abs(static_cast<int64_t>(header.biHeight));
  // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and occupy 16.
  const int64_t stride = ((header.biBitCount * width + 31) >> 5) * 4;
  uint32_t tableEntries = header.biClrUsed;
  if (header.biBitCount == 8 && tableEntries == 0) tableEntries = 256;
  uint8_t* pixels = static_cast<uint8_t*>(dib) + 40 + static_cast<size_t>(tableEntries) * 4;
  const int channels = header.biBitCount / 8;
  // The added 1 keeps the divisor above zero for small images. With 100 by 100 pixels it is 39 + 1
  // = 40, so the brightest level maps to 10000 / 40 = 250.
  const uint64_t perLevel = (static_cast<uint64_t>(width * height) >> 8) + 1;
  for (int channel = 0; channel < channels; ++channel) {
    uint64_t histogram[256] = {};
    for (int64_t row = 0; row < height; ++row) {
      const uint8_t* p = pixels + row * stride + channel;
      for (int64_t x = 0; x < width; ++x) ++histogram[p[x * channels]];
    }
    // floor(C(v) / N), the quotient and remainder carried level by level.
    uint8_t map[256];
    uint64_t quotient = 0, remainder = 0;
    for (int v = 0; v < 256; ++v) {
      remainder += histogram[v];
      quotient += remainder / perLevel;
      remainder %= perLevel;
      map[v] = static_cast<uint8_t>(std::min<uint64_t>(quotient, 255));
    }
    // Rewriting waits until the channel is fully counted, since it overwrites the values the
    // histogram is built from.
    for (int64_t row = 0; row < height; ++row) {
      uint8_t* p = pixels + row * stride + channel;
      for (int64_t x = 0; x < width; ++x) p[x * channels] = map[p[x * channels]];
    }
  }
  return 1;
}
