// The 104-byte text-box record as far as labels and chart boxes read it, and
// the geometry of a box around a text block or chart: its corners grown by a
// factor and by a margin, where its leader starts by the alignment, and the
// corners in the order the frame takes them. Corners run c0 lower left, c1
// upper left, c2 upper right, c3 lower right (device pixels, y down).
#pragma once
#include <array>
#include <cstdint>

#include "platform/plat_gdi.h"

struct TextBoxRecord {
  static constexpr int32_t kSize = 104;
  static constexpr int kMaxLeaderPoints = 4;
  int leaderCount = 0;  // a record naming more than four uses the four it holds
  std::array<float, kMaxLeaderPoints> dx{}, dy{};  // millimetres, y upward; 0 is the box's offset
  uint32_t penStyle = PS_NULL;  // low 4 bits a pen style
  uint32_t colour = 0;
  float lineWidth = 0;      // millimetres
  bool paperUnits = false;  // offsets, widths and margin are not scaled with the map
  bool fixed = false;
  float margin = 0;
  int decoration = 0;  // the leader's end symbol, 0 none
  bool decorationAtAnchor = false;
  int alignment = 0;
  float decorationSize = 0;
  float gap = 0;  // the leader stops this far short of the anchor
  // False unless the bytes begin with the size word 104.
  static bool Read(const uint8_t* bytes, TextBoxRecord* out);
  // Adds to the box's first offset (millimetres, y upward) in the bytes;
  // false unless they begin with the size word 104.
  static bool AddToFirstOffset(uint8_t* bytes, float addX, float addY);
  bool HasOffset() const { return leaderCount > 0 && (dx[0] != 0 || dy[0] != 0); }
  bool DrawsLeader() const { return HasOffset() && (penStyle & 15) != PS_NULL; }
};

// Each corner moved to factor times its distance from the corners' mean, rounded.
void ScaleBoxCorners(POINT c[4], double factor);
// Each corner moved by `pixels` along both of the box's axes away from it.
void GrowBoxCorners(POINT c[4], double pixels);
// The leader's start on the box by the alignment: 0 upper left,
// 1 top middle, 2 upper right, 4 left middle, 5 centre, 6 right middle,
// 8 lower left, 9 bottom middle, 10 lower right, any other lower left.
POINT BoxLeaderStart(const POINT c[4], int alignment);
// From the upper left corner along the top edge, round to the lower left.
std::array<POINT, 4> BoxFrameCorners(const POINT c[4]);
