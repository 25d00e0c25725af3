/*
 * Reads and edits the packed text-box record in raw bytes, and works out the corner points of a
 * box around a block. Numbers are copied in and out at fixed byte places, so the bytes need no
 * particular alignment. The corner functions share one corner order and take the corners as plain
 * points rather than an upright rectangle, so a turned box works as well.
 */
#include "render/labels/text_box_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/labels/text_block_layout.h"

namespace {

// Places in the record (the frame reads its own style from it).
constexpr int kLeaderCountAt = 28, kOffsetXAt = 32, kOffsetYAt = 48;
constexpr int kPenStyleAt = 64, kColourAt = 68, kLineWidthAt = 72, kPaperUnitsAt = 76, kFixedAt = 77;
constexpr int kMarginAt = 80, kDecorationAt = 85, kDecorationAtAnchorAt = 86, kAlignmentAt = 87;
constexpr int kDecorationSizeAt = 88, kGapAt = 92;

template <typename T>
T Get(const uint8_t* b, int at) {
  T value;
  std::memcpy(&value, b + at, sizeof value);
  return value;
}

template <typename T>
void Put(uint8_t* b, int at, T value) {
  std::memcpy(b + at, &value, sizeof value);
}

// Each coordinate is halved in integers and truncated towards zero: 3 and 4 give 3, -3 and -4 give
// -3.
POINT Middle(const POINT& a, const POINT& b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

// Once the size word matches, the bytes must run to the full 104. The fields gather in a local
// record, so a false return leaves *out as it was.
bool TextBoxRecord::Read(const uint8_t* b, TextBoxRecord* out) {
  if (b == nullptr || Get<int32_t>(b, 0) != kSize) return false;
  TextBoxRecord box;
  box.leaderCount = std::clamp(Get<int32_t>(b, kLeaderCountAt), 0, kMaxLeaderPoints);
  for (int i = 0; i < kMaxLeaderPoints; ++i) {
    box.dx[i] = Get<float>(b, kOffsetXAt + 4 * i);
    box.dy[i] = Get<float>(b, kOffsetYAt + 4 * i);
  }
  box.penStyle = Get<uint32_t>(b, kPenStyleAt);
  box.colour = Get<uint32_t>(b, kColourAt);
  box.lineWidth = Get<float>(b, kLineWidthAt);
  box.paperUnits = b[kPaperUnitsAt] != 0;
  box.fixed = b[kFixedAt] != 0;
  box.margin = Get<float>(b, kMarginAt);
  box.decoration = b[kDecorationAt];
  box.decorationAtAnchor = b[kDecorationAtAnchorAt] != 0;
  box.alignment = b[kAlignmentAt];
  box.decorationSize = Get<float>(b, kDecorationSizeAt);
  box.gap = Get<float>(b, kGapAt);
  *out = box;
  return true;
}

// The leader count is left alone, so a record with count 0 still reports no offset afterwards.
bool TextBoxRecord::AddToFirstOffset(uint8_t* b, float addX, float addY) {
  if (b == nullptr || Get<int32_t>(b, 0) != kSize) return false;
  Put<float>(b, kOffsetXAt, Get<float>(b, kOffsetXAt) + addX);
  Put<float>(b, kOffsetYAt, Get<float>(b, kOffsetYAt) + addY);
  return true;
}

void ScaleBoxCorners(POINT c[4], double factor) {
  const double mx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, my = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
  for (int i = 0; i < 4; ++i)
    c[i] = POINT{RoundHalfAway(mx + factor * (c[i].x - mx)), RoundHalfAway(my + factor * (c[i].y - my))};
}

void GrowBoxCorners(POINT c[4], double m) {
  const double ex = c[3].x - c[0].x, ey = c[3].y - c[0].y, el = std::hypot(ex, ey);
  // Without a lower edge there is no direction to grow in, so the corners stay as they are.
  if (el <= 0) return;
  const double ux = ex / el, uy = ey / el;  // along the lower edge, c0 to c3
  // For c0 (0, 10) and c3 (20, 10), u is (1, 0) and v is (0, -1); a margin of 2 moves c0 to (-2,
  // 12).
  const double vx = uy, vy = -ux;           // towards the upper edge
  const int along[4] = {-1, -1, 1, 1}, across[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; ++i)
    c[i] = POINT{RoundHalfAway(c[i].x + m * (along[i] * ux + across[i] * vx)),
                 RoundHalfAway(c[i].y + m * (along[i] * uy + across[i] * vy))};
}

// The cases are sums of the label alignment bits; 3, which holds both horizontal bits, falls to
// the default.
POINT BoxLeaderStart(const POINT c[4], int alignment) {
  switch (alignment) {
    case 0: return c[1];
    case 1: return Middle(c[1], c[2]);
    case 2: return c[2];
    case 4: return Middle(c[0], c[1]);
    case 5: return Middle(c[0], c[2]);
    case 6: return Middle(c[2], c[3]);
    case 8: return c[0];
    case 9: return Middle(c[0], c[3]);
    case 10: return c[3];
    default: return c[0];
  }
}

std::array<POINT, 4> BoxFrameCorners(const POINT c[4]) { return {c[1], c[2], c[3], c[0]}; }
